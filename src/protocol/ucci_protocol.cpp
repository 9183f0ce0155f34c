// The UCCI protocol: positions and banned moves, searches with their limits, options, and
// the replies with the verdicts on the game.
#include "protocol/ucci_protocol.h"

#include <algorithm>
#include <chrono>
#include <sstream>
#include <thread>

#include "board/notation.h"
#include "interface/interface.h"
#include "options/number_text.h"
#include "options/options.h"
#include "player/player.h"

namespace qorat {

namespace {

// How often a search in batch mode is looked at while no input is read.
constexpr std::chrono::milliseconds BatchPoll{2};

std::vector<std::string> splitWords(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

bool contains(const MoveList& moves, const Move& m) {
    return std::any_of(moves.begin(), moves.end(), [&](const Move& each) { return each.sameSquares(m); });
}

// A check's value as UCCI's front ends write it.
bool checked(const std::string& value) { return value == "true" || value == "on" || value == "1"; }

}  // namespace

UcciProtocol::UcciProtocol(Player& p, Interface& i) : Protocol(p, i) {}

void UcciProtocol::begin() {
    options.set("searchPly", UnlimitedDepth);
    options.set("computerColor", "n");
    millisecondTimes = false;
    batch = false;
}

bool UcciProtocol::handleLine(const std::string& line) {
    const std::vector<std::string> words = splitWords(line);
    if (words.empty()) return false;
    const std::string& command = words[0];
    if (command == "ucci") {
        identify();
    } else if (command == "isready") {
        interface.print("readyok\n");
    } else if (command == "position") {
        setPosition(words);
    } else if (command == "banmoves") {
        banMoves(words);
    } else if (command == "go") {
        go(words);
    } else if (command == "stop") {
        // Idle, the front end still waits for an answer. In batch mode the move comes
        // before the next command is read.
        if (!player.search().active())
            interface.print("nobestmove\n");
        else if (batch)
            endSearch();
        else
            player.search().stop();
    } else if (command == "ponderhit") {
        playing = true;
        drawOffered = words.size() > 1 && words[1] == "draw";
        player.search().ponderHit();
    } else if (command == "setoption") {
        setOption(line);
    } else if (command == "probe") {
        // The table is not read out: the position counts as unknown.
        interface.print("pophash\n");
    } else if (command == "quit") {
        interface.print("bye\n");
        player.quit();
    } else {
        interface.print("info message Unknown command: " + printableText(line) + "\n");
    }
    return false;
}

void UcciProtocol::identify() {
    // The time unit and batch mode are the protocol's own; the rest are the engine's settings.
    interface.print("id name qorat " QORAT_VERSION "\n"
                    "id author the qorat developers\n"
                    "option usemillisec type check default false\n"
                    "option batch type check default false\n" +
                    player.settings().optionLines(Dialect::Ucci) + "ucciok\n");
}

void UcciProtocol::endSearch() {
    if (!player.search().active()) return;
    player.search().finish();
    tend();
}

void UcciProtocol::newGame() {
    endSearch();
    player.search().newGame();
    player.newGame();
    verdicts.newGame();
    banned.clear();
}

void UcciProtocol::setPosition(const std::vector<std::string>& words) {
    endSearch();
    banned.clear();
    std::size_t i = 1;
    std::string fen;
    if (i < words.size() && words[i] == "startpos") {
        fen = startPositionFen;
        ++i;
    } else if (i < words.size() && words[i] == "fen") {
        std::string text;
        for (++i; i < words.size() && words[i] != "moves"; ++i) text += words[i] + " ";
        fen = fromFrontEndFen(text);
    }
    // Until a position is set again no search starts, so that no move answers a board the
    // front end does not have.
    if (!player.search().admit(fen)) {
        interface.print("info message Illegal position\n");
        return;
    }
    player.setPosition(fen);
    if (i < words.size() && words[i] == "moves") ++i;
    for (; i < words.size(); ++i) {
        if (!player.replayMove(parseMove(words[i]))) {
            interface.print("info message Illegal move: " + printableText(words[i]) + "\n");
            player.search().refuse();
            return;
        }
    }
}

void UcciProtocol::banMoves(const std::vector<std::string>& words) {
    // A move that is not legal here could not be played anyway.
    for (std::size_t i = 1; i < words.size(); ++i) {
        const Move m = parseMove(words[i]);
        if (player.isLegal(m) && !contains(banned, m)) banned.push_back(m);
    }
}

long long UcciProtocol::milliseconds(const std::string& text) const {
    const double read = readNumber(text, 0, static_cast<double>(MostWholeNumber) / 1000).value_or(0);
    return static_cast<long long>(millisecondTimes ? read : read * 1000);
}

void UcciProtocol::go(const std::vector<std::string>& words) {
    endSearch();
    SearchSession& session = player.search();
    drawOffered = false;
    if (session.refused()) {
        interface.print("info message No position to search\nnobestmove\n");
        return;
    }
    SearchLimits limits;
    auto next = [&](std::size_t& i) { return ++i < words.size() ? words[i] : std::string(); };
    for (std::size_t i = 1; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (word == "ponder") {
            limits.ponder = true;
        } else if (word == "draw") {
            drawOffered = true;
        } else if (word == "infinite") {
            limits.infinite = true;
        } else if (word == "depth") {
            const std::string depth = next(i);
            if (depth == "infinite") {
                limits.infinite = true;
            } else if (readWholeNumber(depth).value_or(1) <= 0) {
                // Nothing to search: no move.
                interface.print("nobestmove\n");
                return;
            } else {
                limits.depth = static_cast<int>(readWholeNumber(depth, 1, 1000).value_or(1));
            }
        } else if (word == "nodes") {
            limits.nodes = readWholeNumber(next(i), 1).value_or(1);
        } else if (word == "time") {
            limits.time = std::max(1LL, milliseconds(next(i)));
        } else if (word == "increment") {
            limits.increment = milliseconds(next(i));
        } else if (word == "movestogo") {
            limits.movesToGo = static_cast<int>(readWholeNumber(next(i), 0, 1000).value_or(0));
        } else if (word == "opptime" || word == "oppmovestogo" || word == "oppincrement") {
            next(i);
        }
    }
    // The search chooses among the moves the front end has not ruled out.
    if (!banned.empty()) {
        for (const Move& m : player.legalMoves())
            if (!contains(banned, m)) limits.searchMoves.push_back(m);
        if (limits.searchMoves.empty()) {
            interface.print("nobestmove\n");
            return;
        }
    }
    playing = !limits.infinite && !limits.ponder;
    session.showThinking(true);
    // A book move answers a game's search on a clock at once; an analyst's search to a depth,
    // of some nodes or until a stop is searched.
    const bool bookFirst = player.settings().on(Setting::OwnBook) && limits.timed() && limits.depth == 0 &&
                           limits.nodes == 0 && !limits.infinite && !limits.ponder && limits.searchMoves.empty();
    const Move m = session.bookOrSearch(player.board(), limits,
                                        limits.ponder ? SearchSession::Purpose::Ponder : SearchSession::Purpose::Play,
                                        bookFirst);
    if (!m.isNull()) {
        // The opening is no time to take a draw.
        interface.print("bestmove " + moveText(m) + "\n");
        return;
    }
    // In batch mode the next command waits for the answer of a search that ends by itself.
    const bool endsByItself = limits.depth > 0 || limits.nodes > 0 || limits.timed();
    if (batch && endsByItself && !limits.infinite && !limits.ponder) {
        while (session.active() && !session.finished()) std::this_thread::sleep_for(BatchPoll);
        tend();
    }
}

std::string UcciProtocol::verdict(const SearchSession::Result& result) {
    if (!playing) return "";
    const int score = result.score.ranking();
    // A draw offered is taken where the engine stands worse, or where the rules already call
    // the game drawn.
    if (drawOffered && (ResignAndDraw::takesDraw(score) || player.judge().rfind("1/2-1/2", 0) == 0)) return " draw";
    // A mate seen against the engine gives the game up at once, as a player at a Chinese
    // front end expects; a game long lost does so too when "resign" is on.
    const bool lost = verdicts.resigns(score, player.settings().on(Setting::Resign));
    if (result.score.kind == SearchScore::Mated || lost) return " resign";
    return "";
}

void UcciProtocol::tend() {
    SearchSession::Result result;
    if (!player.search().takeResult(result)) return;
    if (result.best.isNull()) {
        interface.print("nobestmove\n");
        return;
    }
    std::string text = "bestmove " + moveText(result.best);
    if (!result.reply.isNull()) text += " ponder " + moveText(result.reply);
    interface.print(text + verdict(result) + "\n");
    drawOffered = false;
}

void UcciProtocol::setOption(const std::string& line) {
    // "setoption NAME VALUE": the value is the rest of the line, spaces and all.
    std::istringstream in(line);
    std::string command, name, value;
    in >> command >> name;
    std::getline(in >> std::ws, value);
    while (!value.empty() && value.back() == ' ') value.pop_back();
    if (name == "usemillisec") {
        millisecondTimes = checked(value);
        return;
    }
    if (name == "batch") {
        batch = checked(value);
        return;
    }
    EngineSettings& settings = player.settings();
    const std::optional<Setting> setting = settings.find(name, Dialect::Ucci);
    // Front ends send the settings they know of without reading the engine's: a name we
    // do not offer is passed over without a word.
    if (!setting) return;
    if (*setting == Setting::ClearHash) {
        newGame();
        return;
    }
    // A search under way goes on with the table and threads it has: the settings hold from
    // the next search on.
    const std::string refusal = settings.setFromText(*setting, value, Dialect::Ucci);
    if (!refusal.empty()) interface.reportProblem(refusal);
}

}  // namespace qorat
