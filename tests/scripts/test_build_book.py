"""scripts/build_book.sh rebuilds the shipped book from the games beside it.

The move lines are the games' first 30 plies, sorted: rebuilt from
book/games.pgn they equal the shipped book's lines byte for byte. The scores
in front of them come from searches of 0.4 seconds, which reach further on a
faster or quieter machine, so those are checked for their form only, on a
small build searched to a fixed depth.
"""

import os
import shutil
import subprocess
import tempfile
import unittest

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
ENGINE = os.environ.get("SKARVEL_ENGINE", os.path.join(ROOT, "build", "ship", "skarvel"))
SCRIPT = os.path.join(ROOT, "scripts", "build_book.sh")
SHIPPED = os.path.join(ROOT, "book", "skarvel_book.txt")
GAMES = os.path.join(ROOT, "book", "games.pgn")


class BuildBook(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="skarvel-book-")

    def tearDown(self):
        shutil.rmtree(self.dir)

    def build(self, games, *options):
        out = os.path.join(self.dir, "book.txt")
        run = subprocess.run(["bash", SCRIPT, games, out, "--engine", ENGINE, *options],
                             cwd=self.dir, capture_output=True, text=True, timeout=600)
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        with open(out) as f:
            return f.read(), run.stdout

    def test_move_lines_rebuilt_from_the_games_are_the_shipped_ones(self):
        lines, _ = self.build(GAMES, "--lines-only")
        with open(SHIPPED) as f:
            shipped = "".join(line[7:] for line in f)
        self.assertEqual(lines, shipped)

    def test_a_small_book_is_scored_in_two_processes(self):
        # Three games, one of them twice and one that stops after 20 plies.
        with open(GAMES) as f:
            games = f.read().split("\n[Event ")[:3]
        short = "[Event \"short\"]\n\n" + " ".join(games[2].split("\n\n")[1].split()[:30]) + " *\n"
        with open(os.path.join(self.dir, "g.pgn"), "w") as f:
            f.write("\n[Event ".join(games + games[:1]) + "\n\n" + short)
        book, stdout = self.build("g.pgn", "-j", "2", "--depth", "2")
        self.assertIn("4 games gave 30-ply lines; 3 distinct lines kept", stdout)
        lines = book.splitlines()
        self.assertEqual(len(lines), 3)
        self.assertEqual(lines, sorted(lines, key=lambda line: line[7:]))
        for line in lines:
            self.assertEqual(len(line), 127)
            int(line[:7])
        with open(SHIPPED) as f:
            shipped = {line[7:].rstrip("\n") for line in f}
        self.assertTrue({line[7:] for line in lines} <= shipped)


if __name__ == "__main__":
    unittest.main()
