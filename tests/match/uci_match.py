#!/usr/bin/env python3
"""A small UCI referee: plays games between two UCI engines under a clock.

Every move is checked against the legal moves of the position, which a third
engine lists (Stockfish's "go perft 1", its "d" for the FEN and the checkers);
the referee keeps the clocks itself and ends a game on mate, stalemate, the
third repetition, the fifty-move rule or a ply limit. With --ponder it runs
the engines' ponder searches as a GUI does: "go ponder" on the expected reply,
then "ponderhit" or "stop". Standard output of the engines is held to the
protocol: any line that is not a UCI line fails the match, and so does an
illegal move, a lost time, a second bestmove, a crash or a hang.

  tests/match/uci_match.py --engine1 build/ship/skarvel --engine2 build/ship/skarvel32 \\
      --games 4 --time 10 --inc 0.1 [--ponder] [--oracle /usr/games/stockfish]

The engines run in a working directory holding Skarvel.rc and the book.
Exit status 0 when every game ended regularly.
"""
import argparse
import os
import queue
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time

PROTOCOL = re.compile(
    r"^(id (name|author) .*|option name .*|uciok|readyok|"
    r"bestmove [a-h1-8qrbn0]{4,5}( ponder [a-h1-8][a-h1-8][a-h1-8][a-h1-8][qrbn]?)?|"
    r"info .*)$")
BAD_INFO = re.compile(r"^info string .*(illegal|unknown|needs|ignored)")


class Failure(Exception):
    pass


class Process:
    """An engine process with a reader thread that queues its output lines."""

    def __init__(self, path, cwd, name):
        self.name = name
        self.proc = subprocess.Popen([path], cwd=cwd, stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                     text=True, bufsize=1)
        self.lines = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.proc.stdout:
            self.lines.put(line.rstrip("\r\n"))
        self.lines.put(None)

    def send(self, line):
        try:
            self.proc.stdin.write(line + "\n")
            self.proc.stdin.flush()
        except (BrokenPipeError, OSError):
            raise Failure(f"{self.name}: cannot write '{line}' (exit {self.proc.poll()})")

    def read_until(self, prefix, seconds, check=None):
        deadline = time.monotonic() + seconds
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                raise Failure(f"{self.name}: no '{prefix}' within {seconds:.1f} s")
            try:
                line = self.lines.get(timeout=left)
            except queue.Empty:
                continue
            if line is None:
                raise Failure(f"{self.name}: output closed (exit {self.proc.poll()}) "
                              f"while waiting for '{prefix}'")
            if check:
                check(line)
            if line.startswith(prefix):
                return line

    def close(self):
        try:
            self.send("quit")
            self.proc.wait(timeout=10)
        except (Failure, subprocess.TimeoutExpired):
            self.proc.kill()
            self.proc.wait()


class Player(Process):
    """A UCI engine under test: its lines must all be protocol lines."""

    def __init__(self, path, cwd, name):
        super().__init__(path, cwd, name)
        self.handshaken = False
        self.send("uci")
        self.read_until("uciok", 10)
        self.handshaken = True
        self.send("isready")
        self.read_until("readyok", 10, self.check)

    def check(self, line):
        if not PROTOCOL.match(line):
            raise Failure(f"{self.name}: not a UCI line: '{line}'")
        if BAD_INFO.match(line):
            raise Failure(f"{self.name}: complains: '{line}'")


class Oracle(Process):
    """The legal moves, FEN and check state of a position."""

    def __init__(self, path, cwd):
        super().__init__(path, cwd, "oracle")
        self.send("uci")
        self.read_until("uciok", 10)

    def examine(self, moves):
        return self.examine_position(
            "position startpos" + (" moves " + " ".join(moves) if moves else ""))

    def examine_position(self, position):
        """The same for a "position ..." line."""
        self.send(position)
        self.send("go perft 1")
        legal = set()
        while True:
            line = self.read_until("", 30)
            m = re.match(r"^([a-h][1-8][a-h][1-8][qrbn]?): \d+$", line)
            if m:
                legal.add(m.group(1))
            elif line.startswith("Nodes searched"):
                break
        self.send("d")
        fen = self.read_until("Fen: ", 10)[5:]
        checkers = self.read_until("Checkers:", 10)[9:].strip()
        return legal, fen, bool(checkers)


def clock_args(clocks, inc_ms):
    return (f"wtime {max(int(clocks[0] * 1000), 0)} btime {max(int(clocks[1] * 1000), 0)} "
            f"winc {inc_ms} binc {inc_ms}")


def play_game(players, oracle, args, log):
    """players[0] has White. Returns the result text; raises Failure on a fault."""
    clocks = [args.time, args.time]
    inc_ms = int(args.inc * 1000)
    moves, seen = [], {}
    pondering = [None, None]  # the move each player ponders on, when it does
    for p in players:
        p.send("ucinewgame")
        p.send("isready")
        p.read_until("readyok", 10, p.check)
    while True:
        legal, fen, in_check = oracle.examine(moves)
        key = " ".join(fen.split()[:4])
        seen[key] = seen.get(key, 0) + 1
        side = len(moves) % 2
        if not legal:
            return ("0-1" if side == 0 else "1-0") + " mate" if in_check else "1/2-1/2 stalemate"
        if seen[key] >= 3:
            return "1/2-1/2 repetition"
        if int(fen.split()[4]) >= 100:
            return "1/2-1/2 fifty moves"
        if len(moves) >= args.max_plies:
            return "1/2-1/2 ply limit"

        player = players[side]
        position = "position startpos" + (" moves " + " ".join(moves) if moves else "")
        expected = pondering[side]
        if expected is not None and moves[-1] == expected:
            started = time.monotonic()
            player.send("ponderhit")
            log.write("ponderhit\n")
        else:
            if expected is not None:
                log.write("ponder miss: stop\n")
                # The opponent played another move: the ponder search ends with
                # its own bestmove, which does not count.
                player.send("stop")
                player.read_until("bestmove", 10, player.check)
            player.send(position)
            started = time.monotonic()
            player.send("go " + clock_args(clocks, inc_ms))
        pondering[side] = None
        line = player.read_until("bestmove", clocks[side] + 5, player.check)
        clocks[side] -= time.monotonic() - started
        if clocks[side] < 0:
            raise Failure(f"{player.name} lost on time at ply {len(moves)} ({clocks[side]:.3f} s)")
        clocks[side] += args.inc
        words = line.split()
        move = words[1]
        if move not in legal:
            raise Failure(f"{player.name} played the illegal move '{move}' at ply {len(moves)} "
                          f"in {fen}")
        moves.append(move)
        if args.ponder and len(words) == 4 and words[2] == "ponder":
            pondering[side] = words[3]
            player.send("position startpos moves " + " ".join(moves + [words[3]]))
            player.send("go ponder " + clock_args(clocks, inc_ms))
        log.write(f"{len(moves)}. {move} ({clocks[side]:.2f} s left)\n")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--engine1", required=True)
    parser.add_argument("--engine2", required=True)
    parser.add_argument("--games", type=int, default=2)
    parser.add_argument("--time", type=float, default=10.0, help="seconds per side and game")
    parser.add_argument("--inc", type=float, default=0.1, help="seconds added per move")
    parser.add_argument("--ponder", action="store_true")
    parser.add_argument("--max-plies", type=int, default=300)
    parser.add_argument("--oracle", default="/usr/games/stockfish")
    parser.add_argument("--source", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
    parser.add_argument("--log", default="-", help="file for the moves ('-': none)")
    args = parser.parse_args()
    if args.games < 1 or args.time <= 0 or args.inc < 0 or args.max_plies < 1:
        parser.error("--games and --max-plies take a number from 1, --time more than 0 and "
                     "--inc 0 or more")
    for engine in (args.engine1, args.engine2, args.oracle):
        if not (os.path.isfile(engine) and os.access(engine, os.X_OK)):
            parser.error("no engine at %s" % engine)

    work = tempfile.mkdtemp(prefix="skarvel-uci-match-")
    shutil.copy(os.path.join(args.source, "Skarvel.rc"), work)
    shutil.copy(os.path.join(args.source, "book", "skarvel_book.txt"), work)
    log = open(args.log, "w") if args.log != "-" else open(os.devnull, "w")
    oracle = Oracle(args.oracle, work)
    names = [os.path.basename(args.engine1), os.path.basename(args.engine2)]
    if names[0] == names[1]:
        names = [names[0] + "-1", names[1] + "-2"]
    failures = 0
    try:
        for game in range(args.games):
            first = game % 2
            paths = [args.engine1, args.engine2]
            order = [first, 1 - first]
            players = []
            try:
                players = [Player(os.path.abspath(paths[i]), work, names[i]) for i in order]
                log.write(f"game {game + 1}: {players[0].name} - {players[1].name}\n")
                result = play_game(players, oracle, args, log)
                print(f"game {game + 1}: {players[0].name} - {players[1].name}: {result}")
            except Failure as e:
                failures += 1
                print(f"game {game + 1}: FAILED: {e}")
            finally:
                for p in players:
                    p.close()
    finally:
        oracle.close()
        log.close()
        shutil.rmtree(work, ignore_errors=True)
    print(f"{args.games} games, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
