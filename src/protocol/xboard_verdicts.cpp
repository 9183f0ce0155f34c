// The xboard protocol's words of the engine on the game: its hint, its book moves, its
// answer to a draw offer, and when it resigns or offers a draw itself.
#include "protocol/xboard_protocol.h"

#include <algorithm>
#include <sstream>
#include <utility>

#include "board/notation.h"
#include "interface/interface.h"
#include "options/options.h"
#include "player/player.h"

namespace qorat {

namespace {

// A draw offered before any search of ours has scored the game is judged on a search of this
// many nodes: a blink, enough to count the material and what hangs.
constexpr std::int64_t DrawJudgementNodes = 100000;

}  // namespace

void XBoardProtocol::hint() {
    Move m = session().lastResult().reply;
    if (m.isNull() || !player.isLegal(m)) {
        const std::vector<Move> book = player.bookMoves();
        if (book.empty()) return;
        m = book.front();
    }
    interface.print("Hint: " + moveText(m) + "\n");
}

void XBoardProtocol::showBookMoves() {
    // Each book move with its share of the position's entries, then an empty line.
    const std::vector<Move> book = player.bookMoves();
    std::vector<std::pair<Move, int>> counted;
    for (const Move& m : book) {
        auto it = std::find_if(counted.begin(), counted.end(), [&](const auto& c) { return c.first.sameSquares(m); });
        if (it == counted.end())
            counted.emplace_back(m, 1);
        else
            ++it->second;
    }
    std::ostringstream text;
    if (counted.empty()) text << " no book moves\n";
    for (const auto& [m, count] : counted) text << ' ' << moveText(m) << ' ' << count * 100 / static_cast<int>(book.size()) << "%\n";
    text << '\n';
    interface.print(text.str());
}

int XBoardProtocol::drawOfferScore() {
    using Purpose = SearchSession::Purpose;
    // The threaded search's position has the engine to move, whether playing or pondering.
    if (session().purpose() == Purpose::Play || session().purpose() == Purpose::Ponder) {
        if (const std::optional<SearchScore> live = session().currentScore()) return live->ranking();
    }
    if (!searchesInBackground() && player.classicThinking() && player.classicDepth() > 0)
        return player.classicScore().ranking();
    if (ownScore) return *ownScore;
    // A search of ours not yet through its first depth holds the threads: the game counts as level.
    if (session().active()) return 0;
    SearchLimits limits;
    limits.nodes = DrawJudgementNodes;
    const int score = session().scoreNow(player.board(), limits).ranking();
    return player.computerSide() == player.board().sideToMove() ? score : -score;
}

void XBoardProtocol::answerDrawOffer() {
    // Taken when the engine stands worse; "offer draw" accepts an offer made.
    if (computerPlays() && ResignAndDraw::takesDraw(drawOfferScore())) interface.print("offer draw\n");
}

bool XBoardProtocol::resigns(int score) {
    if (!verdicts.resigns(score, player.settings().on(Setting::Resign))) return false;
    interface.print("resign\n");
    options.set("computerColor", "n");
    return true;
}

void XBoardProtocol::considerDrawOffer(int score) {
    if (verdicts.offersDraw(score, player.settings().on(Setting::OfferDraw), player.board().history().size()))
        interface.print("offer draw\n");
}

}  // namespace qorat
