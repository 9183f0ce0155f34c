// The xboard protocol (version 2): the commands a front end of the xboard family sends,
// beside the console's and cxboard's, which keep their own words; here the words of the game
// and its settings.
#include "protocol/xboard_protocol.h"

#include <optional>
#include <sstream>

#include "board/notation.h"
#include "game/xboard_clock.h"
#include "interface/interface.h"
#include "options/number_text.h"
#include "options/options.h"
#include "player/player.h"
#include "protocol/command_handler.h"
#include "protocol/xboard_time_words.h"

namespace qorat {

namespace {

// Words the protocol sends that need no answer from us.
const char* const quietCommands[] = {"xboard", "accepted", "rejected", "random", "computer", "name", "rating", "ics"};

const char* const features =
    "feature done=0\n"
    "feature myname=\"qorat " QORAT_VERSION "\" variants=\"xiangqi\" setboard=1 usermove=1 ping=1 time=1 colors=0 "
    "sigint=0 sigterm=0 reuse=1 analyze=1 playother=1 draw=1 san=0 name=0 nps=0 pause=0 memory=1 smp=1 "
    "exclude=1 setscore=0 highlight=0 debug=1\n";

}  // namespace

XBoardProtocol::XBoardProtocol(Player& p, Interface& i, CommandHandler& c) : Protocol(p, i), commands(c) {}

void XBoardProtocol::begin() { options.set("searchPly", UnlimitedDepth); }

bool XBoardProtocol::handleLine(const std::string& line) {
    static const std::string userMove = "usermove ";
    const bool announced = line.rfind(userMove, 0) == 0;
    const Move m = parseMove(announced ? line.substr(userMove.size()) : line);
    if (!isNoMove(m) && session().refused())
        interface.current().printText("Illegal move (no position): " + moveText(m) + "\n");
    else if (!isNoMove(m))
        attemptMove(m);
    else if (announced)
        interface.current().printText("Illegal move: " + printableText(line.substr(userMove.size())) + "\n");
    else if (!handleCommand(line))
        interface.current().printText("Error (unknown command): " + printableText(line) + "\n");
    return false;
}

bool XBoardProtocol::handleCommand(const std::string& line) {
    std::string command;
    std::vector<std::string> args;
    splitCommand(line, command, args);
    const std::string first = args.empty() ? std::string() : args[0];
    for (const char* quiet : quietCommands)
        if (command == quiet) return true;
    if (command == "protover") {
        announceFeatures();
    } else if (command == "new") {
        newGame();
    } else if (command == "variant") {
        if (first != "xiangqi") interface.print("Error (unsupported variant): " + printableText(first) + "\n");
    } else if (command == "force") {
        options.set("computerColor", "n");
    } else if (command == "result") {
        finishGame();
    } else if (command == "go") {
        go();
    } else if (command == "playother") {
        if (session().refused()) return true;
        options.set("computerColor", player.board().sideToMove() == Red ? "b" : "r");
    } else if (command == "ping") {
        ping(first);
    } else if (command == "setboard") {
        setBoard(line.substr(line.find("setboard") + std::string("setboard").size()));
    } else if (command == "level") {
        if (!level(args)) return refuse(line);
    } else if (command == "st") {
        const std::optional<long long> perMove = readSecondsAsMilliseconds(first);
        if (!perMove) return refuse(line);
        player.frontEndClock().setMoveTime(*perMove);
    } else if (command == "sd") {
        options.set("searchPly", first);
    } else if (command == "time" || command == "otim") {
        const std::optional<long long> left = readCentisecondsAsMilliseconds(first);
        if (!left) return refuse(line);
        if (command == "time")
            player.frontEndClock().setRemaining(*left);
        else
            player.frontEndClock().setOpponentRemaining(*left);
    } else if (command == "post" || command == "nopost") {
        options.set("post", command == "post" ? "on" : "off");
    } else if (command == "option") {
        setOption(line.substr(line.find("option") + std::string("option").size()));
    } else if (command == "hard" || command == "easy") {
        ponder = command == "hard";
    } else if (command == "memory" || command == "cores") {
        // What the front end says the machine gives: the engine takes what it can of it.
        const std::optional<long long> amount = readWholeNumber(first);
        if (!amount) return refuse(line);
        player.settings().set(command == "memory" ? Setting::Hash : Setting::Threads, *amount);
        restartAnalysis();
    } else if (command == "analyze") {
        options.set("computerColor", "n");
        analysis = true;
        tellAnalysisSearch();
    } else if (command == "exit") {
        analysis = false;
        session().cancel();
    } else if (command == ".") {
        showStatus();
    } else if (command == "exclude" || command == "include") {
        exclude(first, command == "exclude");
    } else if (command == "hint") {
        hint();
    } else if (command == "bk") {
        showBookMoves();
    } else if (command == "draw") {
        answerDrawOffer();
    } else if (command == "?") {
        moveNow();
    } else if (command == "quit") {
        // No search may still run while the program ends.
        session().cancel();
        return commands.handleCommand(line);
    } else if (command == "undo" || command == "remove") {
        return commands.handleCommand(line);
    } else {
        return false;
    }
    return true;
}

void XBoardProtocol::announceFeatures() {
    interface.print(std::string(features) + player.settings().optionLines(Dialect::XBoard) + "feature done=1\n");
}

void XBoardProtocol::newGame() {
    player.dropClassicMove();
    session().newGame();
    ownScore.reset();
    excluded.clear();
    verdicts.newGame();
    player.newGame();
    // Analysis goes on over the new game; the computer plays nothing then.
    options.set("computerColor", analysis ? "n" : "b");
    options.set("searchPly", UnlimitedDepth);
}

void XBoardProtocol::go() {
    // A game that has ended, or a board the front end no longer shows, has no move to give.
    if (session().refused() || player.board().gameOver) {
        interface.print("Error (command not legal now): go\n");
        return;
    }
    options.set("computerColor", player.board().sideToMove() == Red ? "r" : "b");
    startComputerTurn();
}

void XBoardProtocol::setBoard(const std::string& fen) {
    const std::string ours = fromFrontEndFen(fen);
    // After a refused position every move is refused until a position is set again, so the
    // engine never plays on from a board the front end does not show: any search stops.
    const bool admitted = session().admit(ours);
    player.dropClassicMove();
    session().cancel();
    session().forgetResult();
    ownScore.reset();
    excluded.clear();
    if (!admitted) {
        options.set("computerColor", "n");
        interface.print("tellusererror Illegal position\n");
        return;
    }
    player.setPosition(ours);
    if (computerToMove()) startComputerTurn();
}

void XBoardProtocol::finishGame() {
    // The front end has ended the game: nothing more is played or thought about.
    options.set("computerColor", "n");
    player.dropClassicMove();
    session().cancel();
    player.endGame();
    answerHeldPings();
}

bool XBoardProtocol::level(const std::vector<std::string>& args) {
    if (args.size() < 3) return false;
    const std::optional<double> moves = readMovesPerPeriod(args[0]);
    const std::optional<long long> base = readPeriodTime(args[1]);
    const std::optional<long long> increment = readSecondsAsMilliseconds(args[2]);
    if (!moves || !base || !increment) return false;
    player.frontEndClock().setLevel(static_cast<int>(*moves), *base, *increment);
    return true;
}

bool XBoardProtocol::refuse(const std::string& line) {
    interface.print("Error (invalid format): " + printableText(line) + "\n");
    return true;
}

void XBoardProtocol::setOption(const std::string& assignment) {
    const std::size_t equals = assignment.find('=');
    const std::size_t start = assignment.find_first_not_of(' ');
    if (equals == std::string::npos || start == std::string::npos || start > equals) {
        interface.print("Error (invalid format): option" + printableText(assignment) + "\n");
        return;
    }
    const std::string name = assignment.substr(start, equals - start);
    const std::string value = assignment.substr(equals + 1);
    const std::optional<Setting> setting = player.settings().find(name, Dialect::XBoard);
    if (!setting) {
        interface.print("Error (unknown option): " + printableText(name) + "\n");
        return;
    }
    const std::string refusal = player.settings().setFromText(*setting, value, Dialect::XBoard);
    if (!refusal.empty()) interface.reportProblem(refusal);
    if (*setting == Setting::Search) tellAnalysisSearch();
    if (player.settings().reachesSearch(*setting)) restartAnalysis();
}

// While it analyses the computer plays no side: a "go" then waits for "exit", and nothing
// (a ping, a "?") waits for a move that analysis never makes.
bool XBoardProtocol::computerPlays() const {
    return !analysis && !player.board().gameOver && !session().refused() && options.get("computerColor") != "n";
}

bool XBoardProtocol::computerToMove() const { return !analysis && !session().refused() && player.computerToMove(); }

SearchSession& XBoardProtocol::session() const { return player.search(); }

int XBoardProtocol::movesMade() const { return static_cast<int>(player.board().history().size() / 2); }

void XBoardProtocol::ping(const std::string& number) {
    // A ping that arrives while the computer is to move is answered after its move.
    heldPings.push_back(number);
    answerHeldPings();
}

void XBoardProtocol::answerHeldPings() {
    if (heldPings.empty() || computerToMove()) return;
    for (const std::string& number : heldPings) interface.print("pong " + printableText(number) + "\n");
    heldPings.clear();
}

}  // namespace qorat
