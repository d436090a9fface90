"""The mating-games referee and its CI wrapper: refused arguments, a game the
engine mates in, and an engine whose games it must fail."""

import os
import stat
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.join(os.path.dirname(__file__), "..", "..")
SCRIPT = os.path.join(ROOT, "tests", "match", "mate_match.py")
WRAPPER = os.path.join(ROOT, ".ci", "mate_matches.sh")
ENGINE = os.environ.get("SKARVEL_ENGINE", "")
STOCKFISH = "/usr/games/stockfish"

# A UCI engine that announces a mate in one and then only walks its king
# between e1 and d1: its games end in a draw or an illegal move.
SHUFFLER = r'''#!/usr/bin/env python3
import sys
for line in sys.stdin:
    words = line.split()
    if not words:
        continue
    if words[0] == "uci":
        print("id name shuffler\nuciok", flush=True)
    elif words[0] == "isready":
        print("readyok", flush=True)
    elif words[0] == "position":
        moves = words[words.index("moves") + 1:] if "moves" in words else []
        move = "e1d1" if len(moves) // 2 % 2 == 0 else "d1e1"
    elif words[0] == "go":
        print("info depth 1 score mate 1 nodes 1 pv " + move, flush=True)
        print("bestmove " + move, flush=True)
    elif words[0] == "quit":
        break
'''


def run(args, timeout=300):
    return subprocess.run([sys.executable, SCRIPT] + args, capture_output=True, text=True,
                          timeout=timeout)


class MateMatch(unittest.TestCase):
    def test_bad_arguments_are_refused(self):
        with tempfile.NamedTemporaryFile() as plain:
            for args in ([], ["--engine", "/no/such/engine"], ["--engine", plain.name],
                         ["--engine", sys.executable, "--movetime", "0"],
                         ["--engine", sys.executable, "--jobs", "0"],
                         ["--engine", sys.executable, "--positions", "0"],
                         ["--engine", sys.executable, "--stockfish", "/no/such/stockfish"],
                         ["--engine", sys.executable, "--movetime", "fast"]):
                with self.subTest(args=args):
                    result = run(args)
                    self.assertEqual(result.returncode, 2, result.stderr)
                    self.assertIn("usage:", result.stderr)

    def test_the_wrapper_refuses_a_bad_number_of_jobs(self):
        for args in (["0"], ["four"], ["2", "3"]):
            with self.subTest(args=args):
                result = subprocess.run(["bash", WRAPPER] + args, capture_output=True, text=True,
                                        timeout=30)
                self.assertEqual(result.returncode, 2, result.stderr)
                self.assertIn("usage:", result.stderr)

    @unittest.skipUnless(os.access(STOCKFISH, os.X_OK), "no Stockfish")
    @unittest.skipUnless(ENGINE, "SKARVEL_ENGINE is not set")
    def test_the_engine_mates_from_the_first_position(self):
        with tempfile.TemporaryDirectory() as tmp:
            log = os.path.join(tmp, "games.txt")
            result = run(["--engine", ENGINE, "--positions", "1", "--log", log])
            self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
            self.assertIn("1 games, 0 failed", result.stdout)
            with open(log) as f:
                self.assertRegex(f.read(), r"1Q2K3 w - - 0 1: mate in \d+ ")

    @unittest.skipUnless(os.access(STOCKFISH, os.X_OK), "no Stockfish")
    def test_an_engine_that_does_not_mate_fails(self):
        with tempfile.TemporaryDirectory() as tmp:
            shuffler = os.path.join(tmp, "shuffler")
            with open(shuffler, "w") as f:
                f.write(SHUFFLER)
            os.chmod(shuffler, os.stat(shuffler).st_mode | stat.S_IXUSR)
            result = run(["--engine", shuffler, "--positions", "1"])
            self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
            self.assertIn("FAILED", result.stdout)
            self.assertIn("1 games, 1 failed", result.stdout)


if __name__ == "__main__":
    unittest.main()
