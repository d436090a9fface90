#!/usr/bin/env python3
"""Counts the positions of an EPD run that the engine solved.

Usage: scripts/epd_solved.py RESULTS.ban SUITE.epd [-v]

-v lists every record with its verdict, the move played and the answers.

The result file holds a header line and one line per record of the suite, in
the suite's order: a result line
    id  bm(SAN)  bm(coordinates)  depth  score  seconds  nodes  ebf=x.x  pv...
(the id and bm columns are blank before the first record that gives them),
or "Error (illegal position): ..." for a record that could not be set up
("Error (not searched): ..." where a parallel run lost a part). The n-th line
after the header belongs to the n-th record, whatever it holds.
The result line names only the first best move, so the answers are read from
the suite itself: a record is solved when the first move of the printed
variation is one of its "bm" moves (when it has any) and none of its "am"
(avoid) moves. Moves may be written in SAN or in coordinates.

A record counts as searched when its result line shows a depth; a record with
no line (an interrupted run), an error line, or depth 0 (a position whose game
was over) was not searched. The exit status is 0 when every record was
searched, 1 when any was not, 2 when a file cannot be read.
"""

import re
import sys

# Read from the coordinates column on, which is never blank (a move, NONE or
# MULT); the id and SAN columns before it may be.
RESULT = re.compile(
    r"^(?P<head>.*?)\s*(?P<expected>\S+)\s+(?P<depth>-?\d+)\s+"
    r"(?P<score>-?\d+)\s+(?P<seconds>-?[\d.]+)\s+(?P<nodes>-?\d+)\s+"
    r"ebf=\s*(?P<ebf>\S+)\s*(?P<pv>.*)$"
)
HEADER = "analysis file:"
MAX_RECORD = 1048576  # the runner refuses a longer line as one record

SAN = re.compile(r"^(?P<piece>[KQRBN])?(?P<file>[a-h])?(?P<rank>[1-8])?(?P<to>[a-h][1-8])"
                 r"(?:=?(?P<promo>[QRBNqrbn]))?$")
COORDINATES = re.compile(r"^(?P<from>[a-h][1-8])(?P<to>[a-h][1-8])(?P<promo>[qrbn])?$")


class Record:
    def __init__(self, number, text):
        self.number = number
        fields = text.split(None, 4)
        self.board = board_of(fields[0]) if fields else {}
        self.white = len(fields) > 1 and fields[1] == "w"
        self.ops = operations(fields[4] if len(fields) > 4 else "")
        ident = self.ops.get("id")
        self.id = " ".join(ident).strip('"') if ident else "#%d" % number
        self.best = self.ops.get("bm", [])
        self.avoid = self.ops.get("am", [])


def board_of(field):
    """The pieces of a FEN board field by square name (a1 .. h8)."""
    board = {}
    for rank, row in zip("87654321", field.split("/")):
        f = 0
        for c in row:
            if c.isdigit():
                f += int(c)
            elif f < 8:
                board["abcdefgh"[f] + rank] = c
                f += 1
    return board


def operations(text):
    """EPD operations: opcode -> operands; the counters before them are dropped."""
    ops = {}
    for op in text.split(";"):
        words = op.split()
        while words and re.fullmatch(r"\d+", words[0]):
            words.pop(0)
        if words:
            ops.setdefault(words[0], []).extend(words[1:])
    return ops


def is_move(record, played, written):
    """Whether the coordinate move played is the move written in SAN or coordinates."""
    m = COORDINATES.match(played)
    if not m:
        return False
    frm, to, promo = m.group("from"), m.group("to"), m.group("promo") or ""
    piece = record.board.get(frm, "").upper()
    text = re.sub(r"(e\.p\.)|[+#!?]", "", written)
    coordinates = COORDINATES.match(text.lower())
    if coordinates:
        return coordinates.group(0) == played
    if text in ("O-O", "0-0", "O-O-O", "0-0-0"):
        long_side = len(text) == 5
        return piece == "K" and frm[0] == "e" and to == ("c" if long_side else "g") + frm[1]
    s = SAN.match(text.replace("x", "").replace(":", "").replace("-", ""))
    if not s or s.group("to") != to:
        return False
    if (s.group("promo") or "").lower() != promo:
        return False
    if (s.group("piece") or "P") != piece:
        return False
    if s.group("rank") and s.group("rank") != frm[1]:
        return False
    # A pawn leaves from the file it names, or else from the file it goes to.
    wanted_file = s.group("file") or (to[0] if piece == "P" else None)
    return wanted_file is None or wanted_file == frm[0]


def suite_records(path):
    """Records as the runner reads them: whole lines (their line end counted)
    of at least two bytes before any NUL; a line too long for the runner is one
    record, which it reports refused."""
    records = []
    with open(path, "rb") as f:
        for raw in f:
            text = raw if len(raw) > MAX_RECORD else raw.split(b"\0")[0]
            if len(text) >= 2:
                records.append(Record(len(records) + 1, text.decode("latin-1").strip()))
    return records


def result_lines(path):
    """Per record in order: the result match, or None for any other line."""
    lines = []
    with open(path, "rb") as f:
        for number, raw in enumerate(f):
            line = raw.decode("latin-1").rstrip("\r\n")
            if number == 0 and line.startswith(HEADER):
                continue
            lines.append(RESULT.match(line))
    return lines


def judge(record, result):
    """(searched, solved, move played) of one record."""
    if result is None or int(result.group("depth")) <= 0:
        return False, False, "-"
    pv = result.group("pv").split()
    played = pv[0] if pv else "-"
    if not pv or not (record.best or record.avoid):
        return True, False, played
    found = not record.best or any(is_move(record, played, b) for b in record.best)
    avoided = not any(is_move(record, played, a) for a in record.avoid)
    return True, found and avoided, played


def main(argv):
    if "-h" in argv[1:] or "--help" in argv[1:]:
        sys.stdout.write(__doc__)
        return 0
    args = [a for a in argv[1:] if a != "-v"]
    verbose = "-v" in argv[1:]
    unknown = [a for a in args if a.startswith("-")]
    if len(args) != 2 or unknown:
        reason = "unknown option %s" % unknown[0] if unknown else "a result file and a suite are wanted"
        sys.stderr.write("epd_solved.py: %s\nusage: scripts/epd_solved.py RESULTS.ban SUITE.epd [-v]\n"
                         % reason)
        return 2
    ban, suite = args
    try:
        records = suite_records(suite)
        results = result_lines(ban)
    except OSError as e:
        sys.stderr.write("%s\n" % e)
        return 2
    solved, unsolved, unsearched = 0, [], []
    for i, record in enumerate(records):
        searched, ok, played = judge(record, results[i] if i < len(results) else None)
        if not searched:
            unsearched.append(record.id)
        elif ok:
            solved += 1
        else:
            unsolved.append(record.id)
        if verbose:
            status = "solved" if ok else "missed" if searched else "unsearched"
            answer = " ".join(["bm"] + record.best if record.best else [])
            answer += " ".join([" am"] + record.avoid if record.avoid else [])
            print("%-10s %-20s %-6s %s" % (status, record.id, played, answer.strip()))
    searched = len(records) - len(unsearched)
    print("solved %d of %d searched, %d unsearched, %d total (%s)" %
          (solved, searched, len(unsearched), len(records), ban))
    if unsolved:
        print("unsolved: %s" % " ".join(unsolved))
    if unsearched:
        print("unsearched: %s" % " ".join(unsearched))
    return 1 if unsearched else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
