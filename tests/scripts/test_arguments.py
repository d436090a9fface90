"""Every script a user runs answers --help and refuses arguments it cannot use.

A refused call ends with status 2 and its usage line before it installs,
builds or starts anything, so none of these cases waits for a build.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
ENGINE = os.environ.get("SKARVEL_ENGINE", os.path.join(ROOT, "build", "ship", "skarvel"))

# script, arguments, extra environment, what the refusal says. The folder the
# scripts run in holds s.epd (two records), b.txt (a two-line book), g.pgn,
# and the empty files empty.epd and empty.txt.
REFUSED = [
    ("scripts/run.sh", ["--bogus"], {}, "the only option is --prepare"),
    ("scripts/run.sh", ["--prepare", "more"], {}, "the only option is --prepare"),
    ("scripts/xboard.sh", ["-lpf", "absent.fen"], {}, "-lpf needs a readable file"),
    ("scripts/xboard.sh", ["-initialMode", "Analysis", "-lgf"], {}, "-lgf needs a readable file"),
    ("scripts/test.sh", ["nosuch"], {}, "one preset is wanted"),
    ("scripts/test.sh", ["ship", "release"], {}, "one preset is wanted"),
    ("scripts/test_debug.sh", ["release"], {}, "no arguments are wanted"),
    ("scripts/test_sanitize.sh", ["-j4"], {}, "unknown option -j4"),
    ("scripts/test_sanitize.sh", ["a", "b"], {}, "at most a build folder"),
    ("scripts/build_release.sh", ["--fast"], {}, "unknown option --fast"),
    ("scripts/build_release.sh", [], {"JOBS": "abc"}, "JOBS takes a whole number"),
    ("scripts/build_release.sh", [], {"JOBS": "0"}, "JOBS takes a whole number"),
    ("scripts/build_book.sh", [], {}, "a games file and at most an output"),
    ("scripts/build_book.sh", ["absent.pgn"], {}, "cannot read the games file absent.pgn"),
    ("scripts/build_book.sh", ["g.pgn", "no/such/book.txt"], {}, "no folder for the output"),
    ("scripts/build_book.sh", ["g.pgn", "-j", "0"], {}, "-j takes a whole number from 1"),
    ("scripts/build_book.sh", ["g.pgn", "--depth", "x"], {}, "--depth takes a whole number"),
    ("scripts/build_book.sh", ["g.pgn", "--engine"], {}, "--engine needs a path"),
    ("scripts/build_book.sh", ["g.pgn", "--engine", "absent"], {}, "no engine at"),
    ("scripts/build_book.sh", ["g.pgn", "--sort"], {}, "unknown option --sort"),
    ("scripts/epd_parallel.sh", ["s.epd"], {}, "a suite and the seconds per record"),
    ("scripts/epd_parallel.sh", ["s.epd", "1", "-j", "0"], {}, "-j takes a number of parts"),
    ("scripts/epd_parallel.sh", ["s.epd", "1", "-j", "-3"], {}, "-j takes a number of parts"),
    ("scripts/epd_parallel.sh", ["s.epd", "1", "-j", "abc"], {}, "-j takes a number of parts"),
    ("scripts/epd_parallel.sh", ["s.epd", "1", "-j"], {}, "-j needs a value"),
    ("scripts/epd_parallel.sh", ["s.epd", "abc"], {}, "the seconds per record are a number"),
    ("scripts/epd_parallel.sh", ["s.epd", "0.01"], {}, "the seconds per record are a number"),
    ("scripts/epd_parallel.sh", ["s.epd", "1", "--depth", "3"], {}, "unknown option --depth"),
    ("scripts/epd_parallel.sh", ["absent.epd", "1"], {}, "cannot read absent.epd"),
    ("scripts/epd_parallel.sh", ["empty.epd", "1", "--engine", ENGINE], {}, "no records in empty.epd"),
    ("scripts/epd_parallel.sh", ["s.epd", "1", "--engine", "absent"], {}, "no engine at absent"),
    ("scripts/book_parallel.sh", [], {}, "one book is wanted"),
    ("scripts/book_parallel.sh", ["b.txt", "--depth", "0"], {}, "--depth takes a depth"),
    ("scripts/book_parallel.sh", ["b.txt", "--depth"], {}, "--depth needs a value"),
    ("scripts/book_parallel.sh", ["b.txt", "-j", "x"], {}, "-j takes a number of parts"),
    ("scripts/book_parallel.sh", ["empty.txt", "--engine", ENGINE], {}, "no book lines in empty.txt"),
    ("scripts/epd_solved.py", ["s.epd.ban"], {}, "a result file and a suite are wanted"),
    ("scripts/epd_solved.py", ["s.epd.ban", "s.epd", "-x"], {}, "unknown option -x"),
    ("scripts/fuzz.sh", ["abc"], {}, "the seconds per target takes a whole number"),
    ("scripts/fuzz.sh", ["0"], {}, "the seconds per target takes a whole number"),
    ("scripts/fuzz.sh", ["10", "--dir"], {}, "unknown option --dir"),
    ("scripts/check_format.sh", ["src"], {}, "no arguments are wanted"),
    ("scripts/install_deps.sh", ["a;b"], {}, "is not a Debian package name"),
    ("scripts/install_uci_client.sh", ["node-uci"], {}, "no arguments are wanted"),
    ("tests/match/match.sh", ["--games"], {}, "--games needs a value"),
    ("tests/match/match.sh", ["--games", "abc"], {}, "--games takes a whole number"),
    ("tests/match/match.sh", ["--tc", "1:75"], {}, "--tc takes minutes or minutes:seconds"),
    ("tests/match/match.sh", ["--inc", "-1"], {}, "--inc takes seconds"),
    ("tests/match/match.sh", ["--colour", "white"], {}, "unknown option --colour"),
    ("tests/match/xboard_analysis.sh", ["absent"], {}, "no engine at"),
    ("tests/match/st_timing.py", ["--moves", "0"], {}, "--moves a number from 1"),
    ("tests/match/st_timing.py", ["--seconds", "abc"], {}, "invalid float value"),
    ("tests/match/st_timing.py", ["--engine", "absent"], {}, "no engine at absent"),
    ("tests/match/uci_match.py", ["--engine1", "absent", "--engine2", "absent"], {}, "no engine at"),
    ("tests/match/uci_match.py", ["--engine1", ENGINE, "--engine2", ENGINE, "--games", "0"], {},
     "--games and --max-plies take a number from 1"),
    (".ci/run", ["quick"], {}, "no arguments are wanted"),
    (".ci/xboard_matches.sh", ["abc"], {}, "games takes a whole number"),
    (".ci/uci_matches.sh", ["0"], {}, "games takes a whole number"),
    (".ci/scripts.sh", ["x"], {}, "no arguments are wanted"),
    ("bench/bench_compare.sh", ["5"], {}, "settings go in ROUNDS"),
    ("bench/bench_perft.sh", ["kiwi"], {}, "not a benchmark option: kiwi"),
]
HELPED = sorted({script for script, _, _, _ in REFUSED})


class Arguments(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="skarvel-arguments-")
        files = {"s.epd": "8/8/8/8/8/8/8/k1K5 w - - id \"a\";\n8/8/8/8/8/8/8/k1K5 b - -\n",
                 "b.txt": "e2e4e7e5\nd2d4d7d5\n", "g.pgn": "[Event \"x\"]\n\n1. e4 e5 *\n",
                 "empty.epd": "", "empty.txt": ""}
        for name, text in files.items():
            with open(os.path.join(self.dir, name), "w") as f:
                f.write(text)

    def tearDown(self):
        shutil.rmtree(self.dir)

    def run_script(self, script, args, env=()):
        path = os.path.join(ROOT, script)
        command = [sys.executable, path] if script.endswith(".py") else ["bash", path]
        return subprocess.run(command + args, cwd=self.dir, env={**os.environ, **dict(env)},
                              capture_output=True, text=True, timeout=60)

    def test_bad_arguments_are_refused_with_the_usage(self):
        for script, args, env, reason in REFUSED:
            with self.subTest(script=script, args=args, env=env):
                run = self.run_script(script, args, env)
                self.assertEqual(run.returncode, 2, run.stdout + run.stderr)
                self.assertIn(reason, run.stderr)
                self.assertIn("usage: ", run.stderr)
                self.assertIn(os.path.basename(script), run.stderr)
        # Nothing was written beside the inputs.
        self.assertEqual(sorted(os.listdir(self.dir)),
                         ["b.txt", "empty.epd", "empty.txt", "g.pgn", "s.epd"])

    def test_help_describes_the_script(self):
        for script in HELPED:
            with self.subTest(script=script):
                # The README runs them by their paths.
                self.assertTrue(os.access(os.path.join(ROOT, script), os.X_OK), "not executable")
                run = self.run_script(script, ["--help"])
                self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
                self.assertIn(os.path.basename(script), run.stdout)
                self.assertGreater(len(run.stdout.splitlines()), 2)


if __name__ == "__main__":
    unittest.main()
