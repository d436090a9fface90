#!/usr/bin/env python3
"""How long the engine takes per move with a fixed time per move ("st").

The engine plays both sides of a game from the start position (go, then force
and go again for the other side), with no opening book, and the time from each
"go" to its "move" line is measured here, outside the engine. Prints the mean,
the shortest and the longest move and the longest overshoot past the limit;
the exit status is 1 when a move took longer than the limit plus the margin,
or when the moves took less than half the limit on average (the time per move
left unused).

  tests/match/st_timing.py [--engine PATH] [--seconds N] [--moves M] [--margin S]
"""
import argparse
import os
import subprocess
import sys
import tempfile
import time


def main():
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--engine", default=os.path.join(root, "build/ship/skarvel"))
    ap.add_argument("--seconds", type=float, default=1.0)
    ap.add_argument("--moves", type=int, default=20)
    ap.add_argument("--margin", type=float, default=0.5,
                    help="allowed time past the limit (a poll, the pipes, a busy machine)")
    args = ap.parse_args()
    if args.seconds <= 0 or args.moves < 1 or args.margin < 0:
        ap.error("--seconds takes more than 0, --moves a number from 1, --margin 0 or more")
    if not (os.path.isfile(args.engine) and os.access(args.engine, os.X_OK)):
        ap.error("no engine at %s" % args.engine)

    with tempfile.TemporaryDirectory() as work:
        with open(os.path.join(work, "Skarvel.rc"), "w") as rc:
            rc.write("book off\nhash 16\n")
        engine = subprocess.Popen([os.path.abspath(args.engine)], cwd=work, stdin=subprocess.PIPE,
                                  stdout=subprocess.PIPE, text=True, bufsize=1)

        def send(line):
            engine.stdin.write(line + "\n")
            engine.stdin.flush()

        def wait_for(prefix):
            for line in engine.stdout:
                if line.startswith(prefix):
                    return line
            return None

        for line in ("xboard", "new", "force", "st %g" % args.seconds, "ping 1"):
            send(line)
        wait_for("pong 1")
        times = []
        for _ in range(args.moves):
            start = time.monotonic()
            send("go")
            line = wait_for("move ")
            if line is None:
                break
            times.append(time.monotonic() - start)
            send("force")
            send("ping 2")
            if wait_for("pong 2") is None:
                break
        send("quit")
        engine.wait(timeout=30)

    if not times:
        print("no move was played")
        return 1
    over = max(times) - args.seconds
    print("st %g: %d moves, mean %.3f s, shortest %.3f s, longest %.3f s, longest overshoot %+.3f s"
          % (args.seconds, len(times), sum(times) / len(times), min(times), max(times), over))
    if over > args.margin:
        print("a move took longer than %g s plus the margin of %g s" % (args.seconds, args.margin))
        return 1
    if sum(times) / len(times) < args.seconds / 2:
        print("the moves used less than half of the %g s each" % args.seconds)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
