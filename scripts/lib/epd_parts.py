#!/usr/bin/env python3
"""Splits an EPD suite into parts for parallel runs and joins their results.

  epd_parts.py split SUITE PARTS DIR   writes DIR/part0001.epd ... and prints
                                       their names
  epd_parts.py join SUITE DIR PART...  writes SUITE.ban from DIR/PART.ban

The engine runs the records of a suite one after the other, and a record
without id, bm or sd takes them from the last record before it that had them.
Every part after the first is given those values: its first record gets the
id, bm and sd operations in force before it, in front of its own operations
(which still come last and win), so that each part searches and prints what
one process running the whole suite does.

A part whose result file is missing or short (a failed or interrupted part)
keeps its place in the joined file: each of its records without a result line
gets an "Error (not searched)" line, so that every later result stays beside
its own record. A partial result, PART.ban.partial, gives the lines it has.
"""

import os
import sys

# The engine skips lines shorter than two bytes, the line end included.
MIN_RECORD = 2
CARRIED = ("id", "bm", "sd")
NOT_SEARCHED = "Error (not searched): %s did not finish\n"


def records_of(path):
    with open(path, "rb") as f:
        return [line for line in f if len(line) >= MIN_RECORD]


def split_fields(text):
    """(the four position fields with their blanks, the operations)."""
    at, fields = 0, 0
    while fields < 4 and at < len(text):
        while at < len(text) and text[at:at + 1] in (b" ", b"\t"):
            at += 1
        while at < len(text) and text[at:at + 1] not in (b" ", b"\t", b"\r", b"\n"):
            at += 1
        fields += 1
    return text[:at], text[at:]


def carried_operations(record, carried):
    """Updates carried (opcode -> operation text) with the record's id, bm and sd."""
    _, ops = split_fields(record.rstrip(b"\r\n"))
    for op in ops.split(b";"):
        words = op.split()
        if words and words[0].decode("latin-1") in CARRIED:
            carried[words[0].decode("latin-1")] = b" ".join(words)


def split(suite, parts, directory):
    records = records_of(suite)
    parts = max(1, min(parts, len(records)))
    carried = {}
    names = []
    for k in range(parts):
        first, end = k * len(records) // parts, (k + 1) * len(records) // parts
        chunk = records[first:end]
        if carried:
            head, ops = split_fields(chunk[0])
            given = b"".join(carried[op] + b"; " for op in CARRIED if op in carried)
            chunk = [head + b" " + given + ops.lstrip(b" \t")] + chunk[1:]
        name = "part%04d.epd" % (k + 1)
        with open(os.path.join(directory, name), "wb") as f:
            f.writelines(chunk)
        for record in records[first:end]:
            carried_operations(record, carried)
        names.append(name)
    print("\n".join(names))


def join(suite, directory, parts):
    with open(suite + ".ban", "wb") as out:
        header = None
        bodies = []
        for part in parts:
            count = len(records_of(os.path.join(directory, part)))
            lines = []
            for name in (part + ".ban", part + ".ban.partial"):
                path = os.path.join(directory, name)
                if os.path.exists(path):
                    with open(path, "rb") as f:
                        lines = [line for line in f if line.endswith(b"\n")]
                    break
            if lines and header is None:
                # Named as one process names its result file.
                prefix = b"analysis file: " + part.encode() + b".ban"
                if lines[0].startswith(prefix):
                    header = b"analysis file: " + suite.encode() + b".ban" + lines[0][len(prefix):]
            body = lines[1:count + 1]
            body += [(NOT_SEARCHED % part).encode()] * (count - len(body))
            bodies.append(body)
        if header is not None:
            out.write(header)
        for body in bodies:
            out.writelines(body)


def main(argv):
    if len(argv) >= 5 and argv[1] == "split" and argv[3].isdigit():
        split(argv[2], int(argv[3]), argv[4])
    elif len(argv) >= 5 and argv[1] == "join":
        join(argv[2], argv[3], argv[4:])
    else:
        sys.stderr.write(__doc__)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
