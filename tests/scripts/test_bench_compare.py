"""The speed comparison runs its engines and tests and refuses bad settings.

The engine is its own baseline here, so every count must agree and every
ratio of it against itself is printed; Stockfish takes part where it is
installed (as in CI) and is left out, with a word, where it is not.
"""

import os
import re
import subprocess
import unittest

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
SCRIPT = os.path.join(ROOT, "bench", "bench_compare.sh")
ENGINE = os.environ.get("SKARVEL_ENGINE", os.path.join(ROOT, "build", "release", "skarvel"))


def run(**settings):
    env = dict(os.environ, BIN_DIR=os.path.dirname(ENGINE), BASE_BIN=ENGINE, ROUNDS="1",
               QUICK="1")
    env.update(settings)
    return subprocess.run(["bash", SCRIPT], env=env, capture_output=True, text=True,
                          timeout=600)


class BenchCompare(unittest.TestCase):
    def test_a_quick_round_gives_every_rate_and_ratio(self):
        tests = ["pos3", "kiwi", "bench"]
        result = run(TESTS=" ".join(tests))
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertNotIn("counted", result.stderr)  # no count differs
        # The table's rows, before the lines of the rounds' spread.
        table = result.stdout.split("rounds' ratios")[0]
        rows = {line.split()[0]: line for line in table.splitlines()
                if line.split() and line.split()[0] in tests}
        self.assertEqual(sorted(rows), sorted(tests), result.stdout)
        self.assertIn("pos3 d5", rows["pos3"])  # two plies below the full depth
        for row in rows.values():
            rates = re.findall(r" (\d+\.\d\d)(?= |$)", row)
            ratios = re.findall(r" (\d+\.\d\d)x", row)
            self.assertTrue(all(float(r) > 0 for r in rates), row)
            self.assertGreaterEqual(len(ratios), 2, row)
        self.assertIn("rounds' ratios, lowest-highest:", result.stdout)

    def test_bad_settings_are_refused(self):
        cases = [
            ({"MODE": "sideways"}, 2, "MODE is together or apart"),
            ({"ROUNDS": "0"}, 2, "ROUNDS is a whole number"),
            ({"ROUNDS": "two"}, 2, "ROUNDS is a whole number"),
            ({"TESTS": "pos3 pos9"}, 2, "unknown test pos9"),
            ({"BASE_BIN": "/nonexistent/skarvel"}, 1, "is no program"),
            ({"BIN_DIR": "/"}, 1, "no //skarvel"),
        ]
        for settings, status, message in cases:
            with self.subTest(settings=settings):
                result = run(**{"TESTS": "pos3", **settings})
                self.assertEqual(result.returncode, status, result.stderr)
                self.assertIn(message, result.stderr)


if __name__ == "__main__":
    unittest.main()
