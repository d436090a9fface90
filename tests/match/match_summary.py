#!/usr/bin/env python3
"""Summary of a match that tests/match/match.sh played through xboard.

Reads the PGN that xboard saved, the exit statuses that the engine wrapper
recorded and xboard's own log; prints Skarvel's wins, draws and losses and
every abnormal ending: a forfeit, a loss on time (of either side), a false
claim, an unfinished game, a game missing from the PGN, or a Skarvel run that
did not exit with status 0. Exit status 1 when there was any abnormal ending.
"""
import argparse
import re
import sys

ENGINE = "Skarvel"

# What xboard writes when a game ends in a way that is not chess.
ABNORMAL = [
    (re.compile(r"Forfeit|invalid move|illegal move", re.I), "forfeit"),
    (re.compile(r"wins on time|loses on time|flag fell|time forfeit", re.I), "loss on time"),
    (re.compile(r"False draw claim|False win claim|False illegal-move claim", re.I), "false claim"),
    (re.compile(r"xboard exit|aborted|disconnect|crash|died|exited", re.I), "aborted"),
]


def parse_pgn(text):
    games = []
    for block in re.split(r"\n(?=\[Event )", text.strip()):
        if not block.strip():
            continue
        tags = dict(re.findall(r'^\[(\w+) "([^"]*)"\]', block, re.M))
        movetext = re.sub(r"^\[.*\]\s*$", "", block, flags=re.M).strip()
        ending = re.search(r"\{([^}]*)\}\s*(1-0|0-1|1/2-1/2|\*)\s*$", movetext)
        comment = ending.group(1).strip() if ending else ""
        numbers = re.findall(r"(?:^|\s)(\d+)\.", re.sub(r"\{[^}]*\}", " ", movetext))
        moves = max(map(int, numbers)) if numbers else 0
        games.append({"tags": tags, "comment": comment, "moves": moves})
    return games


def describe_exit(code):
    if code == 0:
        return "exit 0"
    if code > 128:
        return "killed by signal %d" % (code - 128)
    return "exit status %d" % code


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--pgn", required=True)
    ap.add_argument("--exits", required=True)
    ap.add_argument("--debug", required=True)
    ap.add_argument("--stderr", required=True)
    ap.add_argument("--games", type=int, required=True)
    ap.add_argument("--xboard-status", type=int, default=0)
    ap.add_argument("--label", default="")
    ap.add_argument("--elapsed", type=int, default=0)
    ap.add_argument("--no-errors", action="store_true",
                    help="an error line from Skarvel is an abnormal ending")
    args = ap.parse_args()

    def read(path):
        try:
            with open(path, encoding="latin-1") as f:
                return f.read()
        except OSError:
            return ""

    games = parse_pgn(read(args.pgn))
    abnormal = []
    wins = draws = losses = 0
    for number, game in enumerate(games, 1):
        tags = game["tags"]
        white, black, result = tags.get("White", "?"), tags.get("Black", "?"), tags.get("Result", "*")
        skarvel_white = ENGINE in white
        if not skarvel_white and ENGINE not in black:
            abnormal.append("game %d: Skarvel is neither side (%s - %s)" % (number, white, black))
        if result == "1/2-1/2":
            draws += 1
        elif result in ("1-0", "0-1"):
            if (result == "1-0") == skarvel_white:
                wins += 1
            else:
                losses += 1
        line = "game %d: %s - %s %s {%s}, %d moves" % (
            number, white, black, result, game["comment"], game["moves"])
        print(line)
        if result == "*":
            abnormal.append(line + ": unfinished")
            continue
        for pattern, kind in ABNORMAL:
            if pattern.search(game["comment"]):
                abnormal.append(line + ": " + kind)
                break
    if len(games) < args.games:
        abnormal.append("%d of %d games are missing from the PGN" % (args.games - len(games), args.games))

    exits = re.findall(r"exit (\d+)", read(args.exits))
    for code in map(int, exits):
        if code != 0:
            abnormal.append("a Skarvel run ended with %s" % describe_exit(code))
    if not exits:
        abnormal.append("no Skarvel run recorded an exit")
    stderr = read(args.stderr)
    if "Broken pipe" in stderr:
        abnormal.append("xboard reported a broken pipe (an engine went away)")
    if args.xboard_status not in (0,):
        abnormal.append("xboard ended with status %d%s" % (
            args.xboard_status, " (match timed out)" if args.xboard_status == 124 else ""))

    # Lines Skarvel sent that speak of errors, for the reader; with
    # --no-errors every one that xboard does not take as a comment (a line
    # starting with "#") is an abnormal ending.
    errors = sorted(set(re.findall(r"<first : (.*Error.*)", read(args.debug))))
    if args.no_errors:
        for line in sorted(set(re.findall(r"<first : ([^#\n].*(?:rror|llegal).*)", read(args.debug)))):
            abnormal.append("Skarvel sent an error line: " + line)

    total = wins + draws + losses
    score = wins + 0.5 * draws
    print("== %s" % args.label)
    print("Skarvel: %d wins, %d draws, %d losses (%.1f/%d) in %d s" % (
        wins, draws, losses, score, total, args.elapsed))
    if errors:
        print("error lines from Skarvel: " + "; ".join(errors[:10]))
    if abnormal:
        print("ABNORMAL ENDINGS: %d" % len(abnormal))
        for a in abnormal:
            print("  " + a)
        return 1
    print("abnormal endings: none")
    return 0


if __name__ == "__main__":
    sys.exit(main())
