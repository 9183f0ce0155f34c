#!/usr/bin/python3
"""The quantised net's evaluation of positions, computed as network.py defines it: the
reference for the engine's.

    python3 tools/nnue/evaluate.py NET < fens     a line "FEN;CENTIPAWNS" for each FEN read,
                                                   centipawns for the side to move

FEN is ours (h and e for horse and elephant, r or b to move) or a front end's (N and B, w or
b, more fields after), as qorat-net-eval reads it.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

from nnue import dataset, features, netfile, network  # noqa: E402

# A front end's letters for horse and elephant, ours for the same pieces.
FRONT_END_PIECES = str.maketrans("NnBb", "HhEe")


def ours(text):
    """A FEN in our form: the front end's piece letters and its w for Red to move taken as
    the engine takes them, the fields after the side dropped."""
    fields = text.split()
    if len(fields) < 2:
        return text
    return "%s %s" % (fields[0].translate(FRONT_END_PIECES), "r" if fields[1] == "w" else fields[1])


def main(argv):
    if len(argv) != 1:
        sys.stderr.write("usage: evaluate.py NET < fens\n")
        return 2
    net = netfile.read(argv[0])
    fens = [line.strip() for line in sys.stdin if line.strip()]
    if not fens:
        return 0
    records = dataset.from_fens([ours(fen) for fen in fens])
    for fen, value in zip(fens, network.evaluate(net, *features.perspectives(records))):
        print("%s;%d" % (fen, value))
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main(sys.argv[1:]))
    except (OSError, ValueError) as e:
        sys.exit("evaluate.py: %s" % e)
