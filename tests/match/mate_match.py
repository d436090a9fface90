#!/usr/bin/env python3
"""Mating games: the engine, with king and queen or king and rook against a
lone king, plays set-up positions against a best-defending Stockfish.

Every game must end in mate before the fifty-move rule would end it, and every
mate the engine announces must be one it delivers: when the last thinking line
of a search says "score mate N", the game ends in mate within N moves of the
engine, the move it is about to play counted as the first. Moves are checked
legal by Stockfish ("go perft 1"), which also tells mate, stalemate, the
fifty-move count and the position for the repetition test. The engine keeps
its table from move to move, as in a game.

  tests/match/mate_match.py --engine build/ship/skarvel [--engine build/ship/skarvel32]
      [--movetime 0.3] [--jobs 4] [--positions N] [--stockfish /usr/games/stockfish]
      [--log FILE]

Exit status 0 when every game was mated in time and every announced mate came
true; 1 otherwise; 2 for bad arguments.
"""
import argparse
import concurrent.futures
import os
import re
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from uci_match import Failure, Oracle, Player  # noqa: E402

# The lone king stands in the centre; the stronger side is White or Black, and
# either side is to move.
POSITIONS = [
    # king and queen against king
    "8/8/8/4k3/8/8/8/1Q2K3 w - - 0 1",
    "8/8/8/4k3/8/8/8/1Q2K3 b - - 0 1",
    "8/8/8/3k4/8/8/8/Q3K3 w - - 0 1",
    "8/8/8/3k4/8/8/8/Q3K3 b - - 0 1",
    "7Q/8/8/8/4k3/8/8/K7 w - - 0 1",
    "7Q/8/8/8/4k3/8/8/K7 b - - 0 1",
    "8/8/2K5/8/3k4/8/7Q/8 w - - 0 1",
    "8/8/2K5/8/3k4/8/7Q/8 b - - 0 1",
    "1q2k3/8/8/8/4K3/8/8/8 b - - 0 1",
    "1q2k3/8/8/8/4K3/8/8/8 w - - 0 1",
    "8/8/8/3K4/8/8/8/q3k3 b - - 0 1",
    "8/8/8/3K4/8/8/8/q3k3 w - - 0 1",
    # king and rook against king
    "8/8/8/4k3/8/8/8/R3K3 w - - 0 1",
    "8/8/8/4k3/8/8/8/R3K3 b - - 0 1",
    "8/8/8/3k4/8/8/8/4K2R w - - 0 1",
    "8/8/8/3k4/8/8/8/4K2R b - - 0 1",
    "7R/8/8/8/3k4/8/8/K7 w - - 0 1",
    "7R/8/8/8/3k4/8/8/K7 b - - 0 1",
    "8/1R6/8/4k3/8/8/8/6K1 w - - 0 1",
    "8/1R6/8/4k3/8/8/8/6K1 b - - 0 1",
    "r3k3/8/8/8/4K3/8/8/8 b - - 0 1",
    "r3k3/8/8/8/4K3/8/8/8 w - - 0 1",
    "8/8/8/3K4/8/8/8/4k2r b - - 0 1",
    "8/8/8/3K4/8/8/8/4k2r w - - 0 1",
]

MATE = re.compile(r"^info .*\bscore mate (-?\d+)\b")


class Stockfish(Oracle):
    """The defender, and the judge of legal moves, mate and the move counts."""

    def __init__(self, path, cwd, nodes):
        super().__init__(path, cwd)
        self.name = "stockfish"
        self.nodes = nodes
        self.send("setoption name Threads value 1")
        self.send("isready")
        self.read_until("readyok", 10)

    def defend(self, position):
        self.send(position)
        self.send(f"go nodes {self.nodes}")
        return self.read_until("bestmove", 60).split()[1]


def strong_side(fen):
    """0 when White has the queen or rook, 1 when Black has it."""
    board = fen.split()[0]
    return 0 if any(c in board for c in "QR") else 1


def play(engine, stockfish_path, fen, args, work):
    """Plays one game; returns its record line. Raises Failure on any fault."""
    engine_player = Player(os.path.abspath(engine), work, os.path.basename(engine))
    judge = Stockfish(stockfish_path, work, args.nodes)
    try:
        engine_player.send("ucinewgame")
        strong = strong_side(fen)
        moves, seen = [], {}
        engine_moves = 0
        promised = None  # the engine move by which the game must be mate
        record = []
        while True:
            position = f"position fen {fen}" + (" moves " + " ".join(moves) if moves else "")
            legal, now, in_check = judge.examine_position(position)
            side = 0 if now.split()[1] == "w" else 1
            key = " ".join(now.split()[:4])
            seen[key] = seen.get(key, 0) + 1
            if not legal:
                if not in_check or side == strong:
                    raise Failure(f"the game ended without the engine's mate: {now}")
                break
            if seen[key] >= 3:
                raise Failure(f"drawn by repetition at {now}")
            if int(now.split()[4]) >= 100:
                raise Failure(f"drawn by the fifty-move rule at {now}")
            if side == strong:
                engine_player.send(position)
                engine_player.send(f"go movetime {int(args.movetime * 1000)}")
                last_mate = None
                while True:
                    line = engine_player.read_until("", args.movetime + 10, engine_player.check)
                    if line.startswith("bestmove"):
                        break
                    if line.startswith("info depth"):
                        m = MATE.match(line)
                        last_mate = int(m.group(1)) if m else None
                move = line.split()[1]
                engine_moves += 1
                if last_mate is not None:
                    if last_mate <= 0:
                        raise Failure(f"the engine announced its own mate ({last_mate}) "
                                      f"at {now}")
                    due = engine_moves + last_mate - 1
                    if promised is None or due < promised:
                        promised = due
                record.append(move + (f"(#{last_mate})" if last_mate else ""))
            else:
                move = judge.defend(position)
                record.append(move)
            if move not in legal:
                raise Failure(f"illegal move {move} at {now}")
            moves.append(move)
        if promised is not None and engine_moves > promised:
            raise Failure(f"mated on the engine's move {engine_moves}, announced by move "
                          f"{promised}: {' '.join(record)}")
        return f"mate in {engine_moves} (announced by {promised}): {' '.join(record)}"
    finally:
        engine_player.close()
        judge.close()


def run_game(engine, stockfish_path, fen, args):
    work = tempfile.mkdtemp(prefix="skarvel-mates-")
    try:
        shutil.copy(os.path.join(args.source, "Skarvel.rc"), work)
        return True, play(engine, stockfish_path, fen, args, work)
    except Failure as e:
        return False, f"FAILED: {e}"
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--engine", action="append", required=True,
                        help="engine to test (repeat for more)")
    parser.add_argument("--movetime", type=float, default=0.3, help="seconds per engine move")
    parser.add_argument("--nodes", type=int, default=200000,
                        help="Stockfish's nodes per defending move")
    parser.add_argument("--jobs", type=int, default=4, help="games played at once")
    parser.add_argument("--positions", type=int, default=len(POSITIONS),
                        help=f"only the first N of the {len(POSITIONS)} positions")
    parser.add_argument("--stockfish", default="/usr/games/stockfish")
    parser.add_argument("--source", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
    parser.add_argument("--log", default="-", help="file for the game records ('-': none)")
    args = parser.parse_args()
    for path in args.engine + [args.stockfish]:
        if not (os.path.isfile(path) and os.access(path, os.X_OK)):
            parser.error(f"not an executable: {path}")
    if args.movetime <= 0 or args.nodes < 1 or args.jobs < 1 or args.positions < 1:
        parser.error("--movetime, --nodes, --jobs and --positions must be positive")

    games = [(engine, fen) for engine in args.engine for fen in POSITIONS[:args.positions]]
    failures = 0
    log = open(args.log, "w") if args.log != "-" else open(os.devnull, "w")
    with log, concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        results = pool.map(lambda g: run_game(g[0], args.stockfish, g[1], args), games)
        for (engine, fen), (ok, text) in zip(games, results):
            failures += not ok
            line = f"{os.path.basename(engine)} {fen}: {text}"
            log.write(line + "\n")
            if not ok:
                print(line)
    print(f"{len(games)} games, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
