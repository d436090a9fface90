"""Parallel EPD runs and book upgrades give what one engine process gives.

At a fixed depth every record and book line is searched alike in any process,
so the joined result must equal one process's result line for line (only the
seconds of an EPD result line differ from run to run).
"""

import glob
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
ENGINE = os.environ.get("SKARVEL_ENGINE", os.path.join(ROOT, "build", "release", "skarvel"))
CONFIG = "book off\nhash 1\n"

TACTICS = [
    '2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - - bm Qg6; id "t01";',
    '8/7p/5k2/5p2/p1p2P2/Pr1pPK2/1P1R3P/8 b - - bm Rxb2; id "t02";',
    '5rk1/1ppb3p/p1pb4/6q1/3P1p1r/2P1R2P/PP1BQ1P1/5RKN w - - bm Rg3; id "t03";',
    'r1bq2rk/pp3pbp/2p1p1pQ/7P/3P4/2PB1N2/PP3PPR/2KR4 w - - bm Qxh7+; id "t04";',
    '5k2/6pp/p1qN4/1p1p4/3P4/2PKP2Q/PP3r2/3R4 b - - bm Qc4+; id "t05";',
    '7k/p7/1R5K/6r1/6p1/6P1/8/8 w - - bm Rb7; id "t06";',
    'rnbqkb1r/pppp1ppp/8/4P3/6n1/7P/PPPNPPP1/R1BQKBNR b KQkq - bm Ne3; id "t07";',
    'r4q1k/p2bR1rp/2p2Q1N/5p2/5p2/2P5/PP3PPP/R5K1 w - - bm Rf7; id "t08";',
    '3q1rk1/p4pp1/2pb3p/3p4/6Pr/1PNQ4/P1PB1PP1/4RRK1 b - - bm Bh2+; id "t09";',
    '1R2rq1k/2p3p1/Q2p1pPp/8/4P3/8/P1r3PP/1R4K1 w - - bm Qb5 Rxe8; id "t10";',
]
NO_KINGS = '8/8/8/8/8/8/8/8 w - - bm e4; id "nokings";'
START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -"
# Records that take id, bm or sd from the records before them: only the first
# sets a depth, and some have an id or a bm of their own.
RELYING = [START + ' am Qh4; sd 2;', START + ' am Qh4;', START + ' am Qh4; id "own";'] + [
    r.split(" bm ")[0] + (" bm " + r.split(" bm ")[1].split(";")[0] + ";" if i % 3 == 0 else "")
    + (' id "i%d";' % i if i % 4 == 0 else "") for i, r in enumerate(TACTICS)]
SOLVED = os.path.join(ROOT, "scripts", "epd_solved.py")

# An engine that fails on the second part of a run: it writes the runner's
# header and ends, as an engine that crashes does.
FAILING_ENGINE = """#!/bin/bash
if [ -f part0002.epd ]; then echo "analysis file: part0002.epd.ban   time: 30.00 sec"; exit 3; fi
exec "%s" "$@"
"""
# An engine that notes its process id (exec keeps it) before it starts.
NOTED_ENGINE = """#!/bin/bash
echo $$ >> "%s"
exec "%s" "$@"
"""
# An engine for one job: it has a header and a finished record to show, then
# searches the next record; stopped by SIGTERM it writes that record's line
# and ends, or, not heeding SIGTERM, it searches on until it is killed.
JOB_HEADER = "analysis file: part0001.epd.ban   time: 30.00 sec"
JOB_T04 = '"t04"    Qxh7+     h6h7  2  31991       0.00        838 ebf= 30.3 h6h7 h8h7 h5g6'
JOB_T02 = '"t02"     Rxb2     b3b8  9    -20       0.20    1000000 ebf=  4.3 b3b8 e3e4'
HEEDING_ENGINE = """#!/bin/bash
stopped='%s'
trap 'trap "" TERM; echo "$stopped"; exit 0' TERM
echo '%s'
echo '%s'
sleep 600 & wait
""" % (JOB_T02, JOB_HEADER, JOB_T04)
STUBBORN_ENGINE = """#!/bin/bash
trap '' TERM
echo '%s'
echo '%s'
exec sleep 600
""" % (JOB_HEADER, JOB_T04)
BOOK = "e2e4e7e5\nd2d4d7d5\ng1f3g8f6\nc2c4e7e5\ne2e4c7c5\nd2d4g8f6\nb1c3d7d5\ne2e4e7e6\nd2d4f7f5\n"


# An ssh stand-in for GNU parallel and rsync: it runs the command on this
# machine, in a directory of its own that plays the other host's home. Like
# sshd it gives the command the user's login shell in SHELL, which GNU
# parallel's remote side runs the job with (a session without SHELL, as under
# some CI runners, would otherwise run nothing there and say nothing).
FAKE_SSH = """#!/bin/bash
SHELL=$(getent passwd "$(id -u)" | cut -d: -f7)
export SHELL=${SHELL:-/bin/sh}
while [ $# -gt 0 ]; do
  case "$1" in -l|-p|-o|-i|-S|-F) shift 2 ;; -*) shift ;; *) break ;; esac
done
shift
[ "${1:-}" = -- ] && shift
cd "$FAKE_HOME" && exec bash -c "$*"
"""


def engine_session(cwd, commands, finished):
    """Runs the engine in cwd on the commands until the finished line, then quits.

    The EPD runner echoes each record after a blank line: such a line is never
    the end of the run."""
    with subprocess.Popen([ENGINE], cwd=cwd, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, text=True, errors="replace") as engine:
        engine.stdin.write("".join(c + "\n" for c in commands))
        engine.stdin.flush()
        previous = "x"
        for line in engine.stdout:
            line = line.rstrip("\n")
            if line == finished and previous:
                break
            previous = line
        engine.stdin.write("quit\n")
        engine.stdin.close()
        engine.stdout.read()


def without_seconds(ban):
    """The result lines without their seconds, the second word before ebf=
    (the id and bm columns before them may be blank)."""
    def drop(line):
        words = line.split()
        seconds = [i for i, w in enumerate(words) if w.startswith("ebf=")][0] - 2
        return " ".join(words[:seconds] + words[seconds + 1:])
    lines = ban.splitlines()
    return lines[:1] + [drop(line) if " ebf=" in line else line for line in lines[1:]]


class ParallelRuns(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="skarvel-parallel-")
        with open(os.path.join(self.dir, "Skarvel.rc"), "w") as f:
            f.write(CONFIG)

    def tearDown(self):
        shutil.rmtree(self.dir)

    def write(self, name, text):
        path = os.path.join(self.dir, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write(text)

    def read(self, name):
        with open(os.path.join(self.dir, name)) as f:
            return f.read()

    def files(self):
        return {os.path.relpath(os.path.join(d, f), self.dir)
                for d, _, names in os.walk(self.dir) for f in names}

    def script(self, name, *args):
        env = dict(os.environ)
        if "fakehost" in args:
            # The parts go to a working directory under this home, which the
            # other host finds under its own home.
            home = os.path.join(self.dir, "..", os.path.basename(self.dir) + "-home")
            self.homes = [home + "/local", home + "/remote"]
            for d in self.homes:
                os.makedirs(d + "/tmp", exist_ok=True)
            with open(home + "/ssh", "w") as f:
                f.write(FAKE_SSH)
            os.chmod(home + "/ssh", 0o755)
            env.update(HOME=self.homes[0], TMPDIR=self.homes[0] + "/tmp",
                       FAKE_HOME=self.homes[1], PARALLEL_SSH=home + "/ssh")
        run = subprocess.run(["bash", os.path.join(ROOT, "scripts", name), *args,
                              "--engine", ENGINE],
                             cwd=self.dir, env=env, capture_output=True, text=True, timeout=600)
        if "fakehost" in args:
            left = [f for _, _, names in os.walk(self.homes[1]) for f in names]
            shutil.rmtree(os.path.dirname(self.homes[0]))
            self.assertEqual(left, [], "left behind on the other host")
        return run

    def test_epd_parts_join_into_the_single_process_result(self):
        records = [r + " sd 3;" for r in TACTICS]
        cases = [
            # what, records, options, exit status (1: a record not searched)
            ("more parts than records", records[:3], ["-j", "8"], 0),
            ("blank lines and an unplayable record", records[:5] + ["", NO_KINGS + " sd 3;"] +
             records[5:], ["-j", "3"], 1),
            ("records that rely on the ones before", RELYING, ["-j", "4"], 0),
            ("a suite line that reads like the end of the run",
             records[:2] + ["Done EPD"] + records[2:4], ["-j", "2"], 1),
            ("gnu parallel on this machine", records, ["-j", "4", "--sshlogin", ":"], 0),
            ("gnu parallel on another host", RELYING, ["-j", "3", "--sshlogin", "fakehost"], 0),
        ]
        for what, suite, options, status in cases:
            with self.subTest(what):
                self.write("suites/s.epd", "".join(r + "\n" for r in suite))
                engine_session(self.dir, ["epdscore suites/s.epd 30"], "Done EPD")
                single = self.read("suites/s.epd.ban")
                self.assertEqual(len(single.splitlines()), 1 + sum(1 for r in suite if r))
                counted = subprocess.run([sys.executable, SOLVED, "suites/s.epd.ban", "suites/s.epd"],
                                         cwd=self.dir, capture_output=True, text=True).stdout
                os.remove(os.path.join(self.dir, "suites/s.epd.ban"))
                before = self.files()

                run = self.script("epd_parallel.sh", "suites/s.epd", "30", *options)
                self.assertEqual(run.returncode, status, run.stdout + run.stderr)
                self.assertEqual(without_seconds(self.read("suites/s.epd.ban")),
                                 without_seconds(single))
                self.assertEqual(run.stdout, counted)
                self.assertIn("records: %d of %d finished" % ((len(suite) - suite.count(""),) * 2),
                              run.stderr)
                # The parts, the engines' logs and their directories are gone.
                self.assertEqual(self.files(), before | {"suites/s.epd.ban"})

    def engine_file(self, name, text):
        """A stand-in engine, in a folder of its own outside the run's."""
        tools = tempfile.mkdtemp(prefix="skarvel-engines-")
        self.addCleanup(shutil.rmtree, tools, True)
        path = os.path.join(tools, name)
        with open(path, "w") as f:
            f.write(text)
        os.chmod(path, 0o755)
        return path

    def test_a_failed_part_keeps_its_place(self):
        # Three parts of three records; the second part's engine fails.
        suite = [r + " sd 3;" for r in TACTICS[:9]]
        self.write("s.epd", "".join(r + "\n" for r in suite))
        engine_session(self.dir, ["epdscore s.epd 30"], "Done EPD")
        single = without_seconds(self.read("s.epd.ban"))
        os.remove(os.path.join(self.dir, "s.epd.ban"))
        global ENGINE
        real, ENGINE = ENGINE, self.engine_file("failing", FAILING_ENGINE % ENGINE)
        try:
            run = self.script("epd_parallel.sh", "s.epd", "30", "-j", "3")
        finally:
            ENGINE = real
        self.assertEqual(run.returncode, 1, run.stdout + run.stderr)
        joined = without_seconds(self.read("s.epd.ban"))
        lost = ["Error (not searched): part0002.epd did not finish"] * 3
        self.assertEqual(joined, single[:4] + lost + single[7:])
        self.assertIn("solved ", run.stdout)
        self.assertIn("unsearched: t04 t05 t06\n", run.stdout)
        # The message names the failed part's folder, which is still there.
        message = [line for line in run.stderr.splitlines() if line.startswith("error: ")]
        self.assertEqual(len(message), 1, run.stderr)
        folder = message[0].split("its files are in ")[1].split(" on ")[0]
        self.assertTrue(os.path.isfile(os.path.join(folder, "part0002.epd")), message[0])
        shutil.rmtree(os.path.dirname(folder))

    def test_an_interrupt_stops_every_engine_and_keeps_what_was_done(self):
        # The first record is mated at once; the others would search half a minute.
        suite = [TACTICS[3], TACTICS[1], TACTICS[2], TACTICS[1]]
        self.write("s.epd", "".join(r + "\n" for r in suite))
        pids = tempfile.mktemp(prefix="skarvel-engine-pids-")
        self.addCleanup(lambda: os.path.exists(pids) and os.remove(pids))
        noted = self.engine_file("noted", NOTED_ENGINE % (pids, ENGINE))

        def started():
            with open(pids) as f:
                return f.read().split()
        cases = [
            # signal, sent to the whole process group (Ctrl-C) or the script alone, options
            (signal.SIGINT, True, ["-j", "2"], 130),
            (signal.SIGTERM, False, ["-j", "2"], 143),
            (signal.SIGINT, True, ["-j", "2", "--sshlogin", ":"], 130),
            (signal.SIGTERM, False, ["-j", "2", "--sshlogin", ":"], 143),
        ]
        for sig, group, options, status in cases:
            with self.subTest(signal=sig.name, group=group, options=options):
                open(pids, "w").close()
                tmp = tempfile.mkdtemp(prefix="skarvel-parallel-tmp-")
                self.addCleanup(shutil.rmtree, tmp, True)
                run = subprocess.Popen(
                    ["bash", os.path.join(ROOT, "scripts", "epd_parallel.sh"), "s.epd", "30",
                     *options, "--engine", noted], cwd=self.dir, start_new_session=True,
                    env={**os.environ, "TMPDIR": tmp},
                    stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
                # Both engines search, and the first part has its mate.
                seen = os.path.join(tmp, "epd_parallel.*", "job.*", "seen")
                while len(started()) < 2 or not any('"t04"' in open(f).read()
                                                    for f in glob.glob(seen)):
                    time.sleep(0.1)
                sent = time.monotonic()
                if group:
                    os.killpg(run.pid, sig)
                else:
                    run.send_signal(sig)
                stdout, stderr = run.communicate(timeout=60)
                # Far less than the half minute the parts still had to search.
                self.assertLess(time.monotonic() - sent, 15)
                self.assertEqual(run.returncode, status, stdout + stderr)
                for pid in started():
                    # Gone, or a zombie that its new parent has not reaped yet.
                    try:
                        with open("/proc/%s/stat" % pid) as f:
                            state = f.read().rsplit(")", 1)[1].split()[0]
                    except FileNotFoundError:
                        state = "gone"
                    self.assertIn(state, ("gone", "Z"), "engine %s runs on" % pid)
                joined = self.read("s.epd.ban").splitlines()
                self.assertEqual(len(joined), 1 + len(suite), joined)
                self.assertTrue(joined[1].startswith('"t04"'), joined)
                self.assertIn("stopped by SIG" + sig.name[3:], stderr)
                # A record under way when the signal came is written as the
                # engine left it (its search stopped early) or counted unsearched,
                # as the engine had time to say; t04 is solved either way.
                summary = re.search(r"solved (\d) of (\d) searched, (\d) unsearched, 4 total",
                                    stdout)
                self.assertTrue(summary, stdout)
                solved, searched, unsearched = map(int, summary.groups())
                self.assertGreaterEqual(solved, 1, stdout)
                self.assertEqual(searched + unsearched, 4, stdout)
                self.assertGreaterEqual(unsearched, 1, stdout)

    def test_a_job_keeps_its_lines_when_its_process_group_is_signalled(self):
        # GNU parallel runs each job in a process group of its own and stops
        # it with SIGTERM to the group, more than once.
        self.write("part0001.epd", TACTICS[3] + "\n" + TACTICS[1] + "\n")
        job = os.path.join(ROOT, "scripts", "lib", "engine_job.sh")
        cases = [
            # engine, the lines the stopped part keeps
            (HEEDING_ENGINE, [JOB_HEADER, JOB_T04, JOB_T02]),
            (STUBBORN_ENGINE, [JOB_HEADER, JOB_T04]),
        ]
        for engine, kept in cases:
            with self.subTest(kept=len(kept)):
                run = subprocess.Popen(["bash", job, "epd", self.engine_file("engine", engine),
                                        "part0001.epd", "30"], cwd=self.dir,
                                       start_new_session=True, stdout=subprocess.PIPE, text=True)
                seen = os.path.join(self.dir, "job.*", "seen")
                while not any('"t04"' in open(f).read() for f in glob.glob(seen)):
                    time.sleep(0.05)
                # Within the second the job gives its engine to end.
                for _ in range(3):
                    os.killpg(run.pid, signal.SIGTERM)
                    time.sleep(0.3)
                # The end of its output: no process of the job holds it.
                stdout, _ = run.communicate(timeout=30)
                self.assertEqual(run.returncode, 1)
                self.assertEqual(stdout, "done\n" * (len(kept) - 1) +
                                 "stopped: part0001.epd was stopped before its end\n")
                self.assertEqual(self.read("part0001.epd.ban.partial").splitlines(), kept)
                self.assertEqual(self.files(), {"Skarvel.rc", "part0001.epd",
                                                "part0001.epd.ban.partial"})
                os.remove(os.path.join(self.dir, "part0001.epd.ban.partial"))

    def test_book_parts_join_into_the_single_process_upgrade(self):
        with open(os.path.join(ROOT, "book", "skarvel_book.txt")) as f:
            shipped = f.read()
        cases = [
            # book, depth, options
            (BOOK, "3", ["-j", "4"]),
            (BOOK, "3", ["-j", "2", "--sshlogin", ":"]),
            (BOOK, "3", ["-j", "3", "--sshlogin", "fakehost"]),
            # parts that end more than a pipe's buffer before the book's end
            (shipped, "1", ["-j", "3"]),
        ]
        for book, depth, options in cases:
            with self.subTest(lines=book.count("\n"), options=options):
                self.write("books/lines.txt", book)
                self.write("Skarvel.rc", "book books/lines.txt\nhash 1\n")
                engine_session(self.dir, ["sd " + depth, "upgrade"], "finished book upgrade.")
                single = self.read("books/lines.txt.upg.txt")
                self.assertEqual(len(single), len(book) + 7 * book.count("\n"))
                os.remove(os.path.join(self.dir, "books/lines.txt.upg.txt"))

                run = self.script("book_parallel.sh", "books/lines.txt", "--depth", depth, *options)
                self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
                self.assertEqual(self.read("books/lines.txt.upg.txt"), single)
                self.assertIn("book lines: %d of %d finished" % ((book.count("\n"),) * 2),
                              run.stderr)
                self.assertEqual(self.read("books/lines.txt"), book)

if __name__ == "__main__":
    unittest.main()
