#!/usr/bin/env python3
"""Plays whole games of qorat against itself, each side speaking UCCI behind Debian's
adapter uci2wb -x, which this script drives in the xboard protocol as a front end would,
the engines pondering every second game. A second qorat under UCI keeps the rules: every move is checked against its legal moves and
the game ends by its result, by a resignation, by a draw the script offers and the engine
takes, or at the move limit. Any protocol fault fails the run: an error line, a move
refused or not legal, no move in time, an adapter or engine that does not end on quit.

Usage: bench/ucci_games.py [-n GAMES] [-t SECONDS] [-i INCREMENT] [--plies N] [-v] QORAT
Exit status: 0 all good, 1 a fault was found, 77 uci2wb is missing (skipped).
"""

import argparse
import os
import queue
import shutil
import subprocess
import sys
import tempfile
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# Where Debian puts the adapter, which is not on every user's path.
ADAPTER_PLACES = ("/usr/games/uci2wb", "/usr/bin/uci2wb")
# Words the adapter writes only when something went wrong, and what it repeats of the
# engine's "info message" lines: refusals, unknown commands.
FAULT_WORDS = ("Error", "Illegal move", "tellusererror", "# engine said: info message")
# A draw is offered to the side to move every so many plies from this ply on.
DRAW_OFFER_FROM, DRAW_OFFER_EVERY = 80, 40


class Fault(Exception):
    pass


class Pipe:
    """A program on pipes, its output lines read on a thread of their own."""

    def __init__(self, args, directory, name):
        self.name = name
        self.lines = queue.Queue()
        self.log = []
        self.process = subprocess.Popen(args, cwd=directory, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL, text=True, bufsize=1)
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.process.stdout:
            self.lines.put(line.rstrip("\n"))
        self.lines.put(None)

    def send(self, text):
        self.log.append("> " + text)
        try:
            self.process.stdin.write(text + "\n")
            self.process.stdin.flush()
        except BrokenPipeError:
            raise Fault(f"{self.name} has gone: it cannot read {text!r}")

    def line(self, deadline):
        """The next line; a fault when none comes before the deadline or the program ends."""
        try:
            line = self.lines.get(timeout=max(0.0, deadline - time.monotonic()))
        except queue.Empty:
            raise Fault(f"{self.name} said nothing in time")
        if line is None:
            raise Fault(f"{self.name} ended")
        self.log.append("< " + line)
        return line

    def until(self, predicate, seconds):
        deadline = time.monotonic() + seconds
        while True:
            line = self.line(deadline)
            if predicate(line):
                return line

    def close(self, seconds=10):
        """Sends quit and waits for the exit; a fault when the program does not end."""
        try:
            self.send("quit")
        except Fault:
            pass
        try:
            self.process.wait(timeout=seconds)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            raise Fault(f"{self.name} did not end on quit")


class Referee:
    """qorat under UCI, asked for the legal moves and the result after each move."""

    def __init__(self, qorat, directory):
        self.pipe = Pipe([qorat, "-uci"], directory, "referee")

    def judge(self, moves):
        self.pipe.send("position startpos moves " + " ".join(moves) if moves else "position startpos")
        self.pipe.send("rules")
        legal = self.pipe.until(lambda l: l.startswith("legal"), 30).split()[1:]
        self.pipe.until(lambda l: l.startswith("check "), 30)
        result = self.pipe.until(lambda l: l.startswith("result "), 30)[len("result "):]
        return legal, None if result == "none" else result


def start_side(adapter, qorat, directory, name, args, ponder):
    # In debug mode the adapter repeats, as comments, what it tells the engine and hears.
    side = Pipe([adapter, "debug", "-x", qorat + " -ucci", directory], directory, name)
    side.send("xboard")
    side.send("protover 2")
    side.until(lambda l: l.startswith("feature") and "done=1" in l, 60)
    for command in ("new", "variant xiangqi", f"level 0 {args.seconds // 60}:{args.seconds % 60:02d} {args.increment}",
                    "post", "hard" if ponder else "easy", "ping 1"):
        side.send(command)
    side.until(lambda l: l == "pong 1", 60)
    return side


def play(adapter, qorat, directory, args, number):
    # Every second game the engines ponder: the adapter's ponder hits and misses.
    ponder = number % 2 == 0
    sides = [start_side(adapter, qorat, directory, f"red (game {number})", args, ponder),
             start_side(adapter, qorat, directory, f"black (game {number})", args, ponder)]
    referee = Referee(qorat, directory)
    clocks = [args.seconds * 1000.0, args.seconds * 1000.0]
    moves = []
    try:
        legal, result = referee.judge(moves)
        while result is None:
            if len(moves) >= args.plies:
                result = "1/2-1/2 {move limit}"
                break
            mover = len(moves) % 2
            side = sides[mover]
            # As xboard does: the clocks, then the opponent's move, which starts the search.
            side.send(f"time {max(1, int(clocks[mover] / 10))}")
            side.send(f"otim {max(1, int(clocks[1 - mover] / 10))}")
            offered = len(moves) >= DRAW_OFFER_FROM and (len(moves) - DRAW_OFFER_FROM) % DRAW_OFFER_EVERY == 0
            if offered:
                side.send("draw")
            # After "new" the engine plays Black: Red's engine is told to start.
            side.send("usermove " + moves[-1] if moves else "go")
            started = time.monotonic()
            drawn = resigned = False
            # Thinking lines and comments pass; the move ends the turn.
            while True:
                line = side.line(started + clocks[mover] / 1000 + 30)
                if any(line.startswith(word) for word in FAULT_WORDS):
                    raise Fault(f"{side.name} said: {line}")
                if line == "offer draw" and offered:
                    drawn = True
                elif line == "resign":
                    resigned = True
                    break
                elif line.startswith("move "):
                    break
            clocks[mover] -= (time.monotonic() - started) * 1000
            if clocks[mover] < 0:
                # Slow, not wrong: a result like any other.
                result = ("0-1" if mover == 0 else "1-0") + " {loses on time}"
                break
            clocks[mover] += args.increment * 1000
            if resigned:
                result = ("0-1" if mover == 0 else "1-0") + " {resigns}"
                break
            move = line.split()[1]
            if move not in legal:
                raise Fault(f"{side.name} played {move}, not legal after {' '.join(moves)}")
            moves.append(move)
            legal, result = referee.judge(moves)
            if result is None and drawn:
                result = "1/2-1/2 {agreed}"
        for side in sides:
            side.send("result " + result)
        if args.verbose:
            print(f"game {number}: {len(moves)} plies, {result}: {' '.join(moves)}")
        return result
    except Fault:
        # What each program was told and said last, to see the fault in.
        for pipe in sides + [referee.pipe]:
            print(f"--- {pipe.name}, its last lines:\n" + "\n".join(pipe.log[-60:]))
        raise
    finally:
        faults = []
        for pipe in sides + [referee.pipe]:
            try:
                pipe.close()
            except Fault as fault:
                faults.append(str(fault))
        if faults:
            raise Fault("; ".join(faults))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("-n", "--games", type=int, default=2)
    parser.add_argument("-t", "--seconds", type=int, default=20, help="each side's time for the game")
    parser.add_argument("-i", "--increment", type=float, default=0.2, help="seconds added after each move")
    parser.add_argument("--plies", type=int, default=300, help="a game this long ends unfinished")
    parser.add_argument("-v", "--verbose", action="store_true", help="print each game's moves")
    parser.add_argument("qorat")
    args = parser.parse_args()
    adapter = next((place for place in ADAPTER_PLACES if os.access(place, os.X_OK)), shutil.which("uci2wb"))
    if adapter is None:
        print("skipped: uci2wb is missing (apt-get install uci2wb)")
        return 77
    qorat = os.path.abspath(args.qorat)
    with tempfile.TemporaryDirectory() as directory:
        # The book, so that the games differ; nothing is written beside it.
        book = os.path.join(ROOT, "book.dat")
        if os.path.exists(book):
            os.symlink(book, os.path.join(directory, "book.dat"))
        for number in range(1, args.games + 1):
            try:
                result = play(adapter, qorat, directory, args, number)
            except Fault as fault:
                print(f"FAULT in game {number}: {fault}")
                return 1
            print(f"game {number}: {result}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
