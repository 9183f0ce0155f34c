// What every protocol that plays moves on the game's board shares: a move played and shown,
// or refused in the protocol's own words.
#include "protocol/protocol.h"

#include "board/notation.h"
#include "interface/interface.h"
#include "player/player.h"

namespace qorat {

void Protocol::attemptMove(Move m) {
    const Player::MoveVerdict verdict = player.personMove(m);
    const std::string refusal = interface.current().refusal();
    if (verdict.kind == Player::MoveVerdict::OutOfTurn) {
        interface.current().printText(refusal + " (Out of turn): " + moveText(m) + "\n");
    } else if (verdict.kind == Player::MoveVerdict::Illegal) {
        const std::string reason = verdict.reason.empty() ? "" : " (" + verdict.reason + ")";
        interface.current().printText(refusal + reason + ": " + moveText(m) + "\n");
    } else {
        interface.current().printBoard(player.board());
        humanMoved(m);
    }
}

void Protocol::playComputerMove(Move m) {
    if (!player.computerMove(m)) return;
    interface.current().printBoard(player.board());
    interface.current().printMove(m);
    interface.current().printPrompt();
    computerMoved(m);
}

bool Protocol::classicTurn() {
    if (const std::optional<Move> m = player.thinkClassic()) playComputerMove(*m);
    return true;
}

}  // namespace qorat
