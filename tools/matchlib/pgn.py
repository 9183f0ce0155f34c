"""The games of a match as PGN, for xboard and other readers of xiangqi PGN: Red is White,
moves in xboard's xiangqi coordinates (files a-i, ranks 0-9 from Red's side, e.g. h2e2), a
game from a set-up position with its FEN (the referee's letters, ranks from Black's side,
w or b to move), and why it ended in its Termination tag and a comment before the result."""


def termination(rec):
    """The PGN Termination tag of game record REC: how the game ended, in the standard's
    words (the runner's own reason goes in the comment)."""
    if rec["result"] == "*":
        return "unterminated"
    if rec.get("kind") in ("time", "timeout"):
        return "time forfeit"
    if rec.get("kind"):                 # a crash, an illegal move, a protocol fault
        return "rules infraction"
    if rec["reason"].startswith(("ply cap", "insufficient material")):
        return "adjudication"
    return "normal"


def _tag(name, value):
    return '[%s "%s"]' % (name, str(value).replace("\\", "\\\\").replace('"', '\\"'))


def game_text(rec, event):
    """Game record REC (of game_task.play_game) as one PGN game, EVENT its Event tag."""
    fen = rec.get("fen")
    tags = [("Event", event), ("Site", rec.get("site", "?")), ("Date", rec.get("date", "????.??.??")),
            ("Round", rec["n"]), ("White", rec["red"]), ("Black", rec["black"]),
            ("Result", rec["result"]), ("Variant", "xiangqi")]
    if fen:
        tags += [("SetUp", "1"), ("FEN", fen)]
    tags.append(("Termination", termination(rec)))
    words = []
    black_first = bool(fen) and fen.split()[1] == "b"
    number = int(fen.split()[5]) if fen and len(fen.split()) > 5 else 1
    for i, move in enumerate(rec["moves"]):
        red = (i % 2 == 0) != black_first
        if red:
            words.append("%d." % number)
        elif i == 0:
            words.append("%d..." % number)
        words.append(move)
        if not red:
            number += 1
    # A comment cannot hold braces: an engine's claim quoted in the reason may.
    words.append("{%s}" % rec["reason"].replace("{", "(").replace("}", ")"))
    words.append(rec["result"])
    return "\n".join(_tag(*t) for t in tags) + "\n\n" + _wrap(words) + "\n\n"


def _wrap(words, width=79):
    lines, line = [], ""
    for w in words:
        if line and len(line) + 1 + len(w) > width:
            lines.append(line)
            line = w
        else:
            line = line + " " + w if line else w
    return "\n".join(lines + [line])
