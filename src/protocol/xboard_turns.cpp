// The xboard protocol's turns: the computer's move from the book or the threaded search on
// the front end's clock, and pondering on the reply it expects.
#include "protocol/xboard_protocol.h"

#include <algorithm>

#include "board/notation.h"
#include "game/xboard_clock.h"
#include "interface/interface.h"
#include "options/options.h"
#include "player/player.h"
#include "protocol/command_handler.h"

namespace qorat {

bool XBoardProtocol::computerTurn() {
    if (!searchesInBackground()) return classicTurn();
    Move m;
    if (!computerMove(m)) return false;
    playComputerMove(m);
    return true;
}

void XBoardProtocol::humanMoved(const Move&) {
    if (player.computerToMove()) startComputerTurn();
}

void XBoardProtocol::startComputerTurn() { player.frontEndClock().startTurn(movesMade()); }

bool XBoardProtocol::searchesInBackground() const { return !player.classicPlays(); }

void XBoardProtocol::tend() {
    // Pings held while the computer was to move are answered after its move and its result.
    answerHeldPings();
    using Purpose = SearchSession::Purpose;
    session().showThinking(analysis || options.get("post") == "on");
    if (!computerToMove()) moveNowPending = false;
    if (analysis) {
        // A new board, or a search ended by a setting that stopped it, is analysed afresh.
        if (!session().searches(player.board()) || session().purpose() != Purpose::Analyse || session().finished())
            startAnalysis();
        return;
    }
    // Another search chosen: the threaded one has nothing more to do.
    if (!searchesInBackground()) session().cancel();
    if (session().purpose() == Purpose::Analyse) session().cancel();
    if (session().purpose() == Purpose::Ponder) {
        // The front end's move is the one pondered on: the search goes on for our move.
        if (session().searches(player.board()) && computerToMove()) {
            startComputerTurn();
            session().ponderHit();
        } else if (!ponder || !computerPlays() || !session().pondersFrom(player.board())) {
            session().cancel();
        }
        return;
    }
    if (session().purpose() == Purpose::Play && (!computerToMove() || !session().searches(player.board()))) session().cancel();
}

bool XBoardProtocol::computerMove(Move& m) {
    SearchSession::Result result;
    if (session().takeResult(result)) {
        m = nullMove;
        if (result.best.isNull() || resigns(result.score.ranking())) return true;
        considerDrawOffer(result.score.ranking());
        m = result.best;
        return true;
    }
    if (session().active()) return false;
    SearchLimits limits = moveLimits();
    // A "?" that came with the move it answers: the first move found is played.
    if (moveNowPending) limits.depth = 1;
    moveNowPending = false;
    m = session().bookOrSearch(player.board(), limits, SearchSession::Purpose::Play, true);
    return !m.isNull();
}

void XBoardProtocol::computerMoved(const Move&) {
    player.frontEndClock().endTurn(static_cast<int>((player.board().history().size() - 1) / 2));
    // A book move has no score: neither search has run for it.
    ownScore.reset();
    if (searchesInBackground() && !session().lastResult().best.isNull())
        ownScore = session().lastResult().score.ranking();
    else if (!searchesInBackground() && player.classicDepth() > 0)
        ownScore = player.classicScore().ranking();
    const Move expected = session().lastResult().reply;
    Move reply = expected;
    if (!ponder || !searchesInBackground() || !computerPlays() || expected.isNull() || !player.isLegal(reply)) return;
    SearchLimits limits = moveLimits();
    limits.ponder = true;
    // xboard shows the move pondered on by the hint that comes before the thinking lines.
    interface.print("Hint: " + moveText(reply) + "\n");
    session().start(player.board(), reply, limits, SearchSession::Purpose::Ponder);
}

void XBoardProtocol::moveNow() {
    if (!searchesInBackground()) {
        commands.handleCommand("?");
    } else if (session().purpose() == SearchSession::Purpose::Play) {
        session().stop();
    } else if (computerToMove()) {
        moveNowPending = true;
    }
}

SearchLimits XBoardProtocol::moveLimits() const {
    SearchLimits limits = player.frontEndClock().limits(movesMade());
    // "sd" read as the console's depth is, by the one reader of both searches.
    limits.depth = std::clamp(player.depthLimit(), 1, MaxPly - 1);
    return limits;
}

}  // namespace qorat
