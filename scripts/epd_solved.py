#!/usr/bin/env python3
"""Counts the positions of an EPD run that the engine solved.

Usage: epd_solved.py RESULTS.ban SUITE.epd [-v]

The result file holds a header line and one result line per searched record:
    id  bm(SAN)  bm(coordinates)  depth  score  seconds  nodes  ebf=x.x  pv...
A position counts as solved when the expected move in coordinates (the third
column, NONE or MULT when the best move did not parse) equals the first move
of the printed variation. The suite gives the number of positions the run was
meant to search, so an interrupted run shows as missing results.
"""

import re
import sys

RESULT = re.compile(
    r"^(?P<id>\S*)\s+(?P<san>\S+)\s+(?P<expected>\S+)\s+(?P<depth>-?\d+)\s+"
    r"(?P<score>-?\d+)\s+(?P<seconds>-?[\d.]+)\s+(?P<nodes>-?\d+)\s+"
    r"ebf=\s*(?P<ebf>\S+)\s*(?P<pv>.*)$"
)


def suite_records(path):
    """Records the runner searches: lines of at least two characters."""
    with open(path, "rb") as f:
        return sum(1 for line in f if len(line) >= 2)


def results(path):
    with open(path, "rb") as f:
        for raw in f:
            line = raw.decode("latin-1").rstrip("\r\n")
            if line.startswith("analysis file:"):
                continue
            m = RESULT.match(line)
            if m:
                yield m


def main(argv):
    args = [a for a in argv[1:] if a != "-v"]
    verbose = "-v" in argv[1:]
    if len(args) != 2:
        sys.stderr.write(__doc__)
        return 2
    ban, suite = args
    try:
        total = suite_records(suite)
        lines = list(results(ban))
    except OSError as e:
        sys.stderr.write("%s\n" % e)
        return 1
    solved = 0
    for m in lines:
        pv = m.group("pv").split()
        ok = bool(pv) and m.group("expected") == pv[0]
        solved += ok
        if verbose:
            print("%-8s %-20s %8s %s" % ("solved" if ok else "missed", m.group("id"),
                                         m.group("expected"), pv[0] if pv else "-"))
    print("solved %d of %d positions (%d results in %s)" % (solved, total, len(lines), ban))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
