"""The solved count of an EPD run, read against the answers in the suite."""

import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(__file__), "..", "..", "scripts", "epd_solved.py")

START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -"
MULTI = "1R2rq1k/2p3p1/Q2p1pPp/8/4P3/8/P1r3PP/1R4K1 w - - 0 1"
KNIGHTS = "4k3/8/8/8/8/5N2/8/1N2K3 w - -"
PAWNS = "4k3/4P3/8/3p4/4P3/8/8/4K2R w K -"

# (record, depth, move played, verdict): the result line of each record is made
# from its depth and move; depth None writes the error line of a record that
# could not be set up, "lost" the line a parallel run writes for a record of a
# part that failed.
CASES = [
    (MULTI + ' bm Qb5 Rxe8; id "first of two";', 9, "a6b5", "solved"),
    (MULTI + ' bm Qb5 Rxe8; id "second of two";', 9, "b8e8", "solved"),
    (MULTI + ' bm Qb5 Rxe8; id "neither";', 9, "b1b2", "missed"),
    (START + ' am e4; id "avoided";', 5, "d2d4", "solved"),
    (START + ' am e2e4; id "not avoided";', 5, "e2e4", "missed"),
    (START + ' bm Nf3; am Nc3; id "bm and am";', 5, "g1f3", "solved"),
    (START + ' bm g1f3; id "coordinates";', 5, "g1f3", "solved"),
    (KNIGHTS + ' bm Nbd2; id "disambiguated";', 5, "b1d2", "solved"),
    (KNIGHTS + ' bm Nbd2; id "other knight";', 5, "f3d2", "missed"),
    (PAWNS + ' bm exd5; id "pawn takes";', 5, "e4d5", "solved"),
    (PAWNS + ' bm e5; id "pawn push";', 5, "e4e5", "solved"),
    (PAWNS + ' bm O-O; id "castles";', 5, "e1g1", "solved"),
    (PAWNS + ' bm e8=Q+; id "promotes";', 5, "e7e8q", "solved"),
    (PAWNS + ' bm e8=N; id "wrong piece";', 5, "e7e8q", "missed"),
    (START + ' id "no answer";', 5, "e2e4", "missed"),
    (START + ' bm e4; id "game over";', 0, "", "unsearched"),
    ('8/8/8/8/8/8/8/8 w - - bm e4; id "no kings";', None, "", "unsearched"),
    (START + ' bm e4; id "lost part";', "lost", "", "unsearched"),
    (START + ' am Qh4; id "after a lost part";', 5, "e2e4", "solved"),
]


def result_line(record, depth, move):
    # The runner prints the first word of the id, opening quote included, and
    # the first bm move, or blanks and NONE for a record without one.
    record_id = record.split('id "')[1].split('"')[0]
    best = record.split(" bm ")[1].split(";")[0].split()[0] if " bm " in record else ""
    if depth is None:
        return "Error (illegal position): no white king\n"
    if depth == "lost":
        return "Error (not searched): part0002.epd did not finish\n"
    return "%s %8s %8s %2d %6d %10.2f %10d ebf=%5.1f %s\n" % (
        '"' + record_id.split()[0], best, "x" if best else "NONE", depth, 12, 0.5, 1000, 3.0,
        move + " " if move else "")


class EpdSolved(unittest.TestCase):
    def run_script(self, cases, results=None):
        with tempfile.TemporaryDirectory() as tmp:
            suite = os.path.join(tmp, "s.epd")
            with open(suite, "w") as f:
                f.write("".join(record + "\n\n" for record, _, _, _ in cases))
            with open(suite + ".ban", "w") as f:
                f.write("analysis file: s.epd.ban   time:  1.00 sec\n")
                for record, depth, move, _ in cases[:results]:
                    f.write(result_line(record, depth, move))
            return subprocess.run([sys.executable, SCRIPT, suite + ".ban", suite, "-v"],
                                  capture_output=True, text=True)

    def test_every_answer_of_the_suite_counts(self):
        run = self.run_script(CASES)
        lines = run.stdout.splitlines()
        for (record, _, _, verdict), line in zip(CASES, lines):
            with self.subTest(record):
                self.assertEqual(line.split()[0], verdict, line)
        count = {v: sum(1 for c in CASES if c[3] == v) for v in ("solved", "missed", "unsearched")}
        summary = "solved %d of %d searched, %d unsearched, %d total" % (
            count["solved"], count["solved"] + count["missed"], count["unsearched"], len(CASES))
        self.assertIn(summary, run.stdout)
        self.assertIn("\nunsolved: neither not avoided other knight wrong piece no answer\n",
                      run.stdout)
        self.assertIn("\nunsearched: game over no kings lost part\n", run.stdout)
        self.assertEqual(run.returncode, 1)

    def test_records_beyond_an_interrupted_run_are_unsearched(self):
        cases = CASES[:3]
        run = self.run_script(cases, results=2)
        self.assertIn("solved 2 of 2 searched, 1 unsearched, 3 total", run.stdout)
        self.assertEqual(run.returncode, 1)
        self.assertEqual(self.run_script(cases).returncode, 0)

    def test_unreadable_files(self):
        run = subprocess.run([sys.executable, SCRIPT, "absent.ban", "absent.epd"],
                             capture_output=True, text=True)
        self.assertEqual(run.returncode, 2)
        self.assertIn("absent.epd", run.stderr)


if __name__ == "__main__":
    unittest.main()
