// The xboard protocol's analysis: the board analysed as it follows the front end's, the moves
// excluded from it, and the status report.
#include "protocol/xboard_protocol.h"

#include <algorithm>
#include <sstream>

#include "board/notation.h"
#include "interface/interface.h"
#include "player/player.h"

namespace qorat {

namespace {

constexpr long long MillisecondsPerCentisecond = 10;

}  // namespace

void XBoardProtocol::tellAnalysisSearch() {
    // Analysis runs on threads of its own, which only the modern search has; a pop-up, since
    // xboard shows no comment lines, so that nobody takes its lines for the classic search's.
    if (analysis && !!player.classicPlays())
        interface.print("telluser Analysis uses the pvs search; " + player.searchName() + " plays only in games\n");
}

void XBoardProtocol::keepExclusionsFor(const Board& position) {
    if (position.key1() == excludedKey && position.history().size() == excludedPlies) return;
    excluded.clear();
    excludedKey = position.key1();
    excludedPlies = position.history().size();
}

void XBoardProtocol::startAnalysis() {
    session().cancel();
    // A board the front end no longer shows is not analysed.
    if (session().refused()) return;
    keepExclusionsFor(player.board());
    SearchLimits limits;
    limits.infinite = true;
    if (!excluded.empty()) {
        limits.searchMoves = movesToAnalyse();
        // Every move excluded: nothing to analyse until one is included again.
        if (limits.searchMoves.empty()) return;
    }
    session().start(player.board(), nullMove, limits, SearchSession::Purpose::Analyse);
}

void XBoardProtocol::restartAnalysis() {
    // A search for a move keeps its settings until it has moved; an analysis, which never
    // ends by itself, starts again under the new ones.
    if (analysis) session().cancel();
}

MoveList XBoardProtocol::movesToAnalyse() {
    keepExclusionsFor(player.board());
    const MoveList legal = player.legalMoves();
    MoveList kept;
    for (const Move& m : legal)
        if (std::none_of(excluded.begin(), excluded.end(), [&](const Move& e) { return e.sameSquares(m); }))
            kept.push_back(m);
    return kept;
}

void XBoardProtocol::exclude(const std::string& text, bool out) {
    keepExclusionsFor(player.board());
    if (text == "all") {
        excluded.clear();
        if (out) {
                const MoveList legal = player.legalMoves();
            excluded.assign(legal.begin(), legal.end());
        }
    } else {
        const Move m = parseMove(text);
        // Not "Illegal move", which the front end would take for a refusal of its last move.
        if (!player.isLegal(m)) {
            interface.print("Error (invalid move): " + printableText(text) + "\n");
            return;
        }
        std::erase_if(excluded, [&](const Move& e) { return e.sameSquares(m); });
        if (out) excluded.push_back(m);
    }
    // The analysis starts again over the moves left.
    restartAnalysis();
}

void XBoardProtocol::showStatus() {
    if (!analysis) return;
    // The search as it stands: its time and nodes until now, the iteration under way, its root
    // moves not yet begun among all it searches, and the one it searches now.
    const SearchSession::Progress now = session().progress();
    const int total = static_cast<int>(movesToAnalyse().size());
    const int left = std::clamp(total - now.movesBegun, 0, total);
    std::ostringstream text;
    text << "stat01: " << now.elapsed / MillisecondsPerCentisecond << ' ' << now.nodes << ' ' << now.depth << ' '
         << left << ' ' << total;
    if (!now.move.isNull()) text << ' ' << moveText(now.move);
    text << '\n';
    interface.print(text.str());
}

}  // namespace qorat
