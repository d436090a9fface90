#!/usr/bin/env python3
"""Runs an engine for xboard and writes down how it ended.

  engine_wrapper.py EXITS-LOG ENGINE [ARGUMENTS...]

xboard does not report an engine crash (the game just ends on time), so the
GUI starts the engine through this wrapper, which passes SIGINT and SIGTERM on
and appends "pid N exit STATUS at HH:MM:SS" to EXITS-LOG when the engine ends:
its exit status, or 128 + N for an engine that signal N killed. Its wait for
the engine resumes by itself after every signal it passes on, so it always
sees the engine's own status.
"""
import signal
import subprocess
import sys
import time


def main():
    if len(sys.argv) < 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    log_name, command = sys.argv[1], sys.argv[2:]
    engine = subprocess.Popen(command)

    def pass_on(number, frame):
        try:
            engine.send_signal(number)
        except ProcessLookupError:
            pass

    signal.signal(signal.SIGINT, pass_on)
    signal.signal(signal.SIGTERM, pass_on)
    code = engine.wait()
    status = code if code >= 0 else 128 - code
    with open(log_name, "a") as log:
        log.write("pid %d exit %d at %s\n" % (engine.pid, status, time.strftime("%H:%M:%S")))
    return status


if __name__ == "__main__":
    sys.exit(main())
