// The game commands: new game, set-up, taking moves back, moving now, the clock and the record.
#include "protocol/command_handler.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>

#include "board/notation.h"
#include "game/clock.h"
#include "interface/interface.h"
#include "options/options.h"
#include "player/player.h"
#include "rules/lawyer.h"

namespace qorat {

void splitCommand(const std::string& line, std::string& command, std::vector<std::string>& args) {
    command.clear();
    args.clear();
    if (line.empty()) return;
    std::istringstream words(line);
    words >> command;
    std::string word;
    words >> word;
    // The word read when the stream reaches its end is kept out of the loop and added after it
    // unless the line ends in a space or tab: "setboard X Y" gives command "setboard" and args X
    // then Y.
    while (!words.eof()) {
        args.push_back(word);
        words >> word;
    }
    if (line.back() == ' ' || line.back() == '\t')
        std::cerr << "space\n";
    else
        args.push_back(word);
}

CommandHandler::CommandHandler(Interface& i, Player& p) : interface(i), player(p) {}

bool CommandHandler::handleCommand(const std::string& line) {
    std::string command;
    std::vector<std::string> args;
    splitCommand(line, command, args);
    if (command == "?") {
        // Also before the computer has begun to think, as when "?" comes with the move it answers.
        if (player.computerToMove()) player.moveNow();
    } else if (command == "go") {
        // The computer takes the side to move, held as the option so that Player and every front
        // end read the same side.
        options.set("computerColor", player.board().sideToMove() == Red ? "r" : "b");
    } else if (command == "new") {
        newGame();
    } else if (command == "quit") {
        player.quit();
    } else if (command == "undo") {
        undo();
    } else if (command == "remove") {
        remove();
    } else if (command == "vomit") {
        printGameRecord();
    } else if (command == "setboard") {
        setBoard(line, args);
    } else if (command == "t" || command == "time") {
        reportTime();
    } else {
        return false;
    }
    return true;
}

void CommandHandler::newGame() {
    player.newGame();
    interface.current().printBoard(player.board());
}

void CommandHandler::undo() {
    // Refused, with the game unchanged, when nothing has been played, when the computer still
    // plays a side (computerColor not "n"), or when takeBack fails.
    if (player.board().history().empty() || options.get("computerColor") != "n" || !player.takeBack(1)) {
        interface.current().printText("Error (command not legal now): undo\n");
        return;
    }
    interface.current().printBoard(player.board());
}

void CommandHandler::remove() {
    // Takes back a whole pair of plies; with fewer than two played takeBack changes nothing and
    // the command is refused.
    if (!player.takeBack(2)) {
        interface.current().printText("Error (command not legal now): remove\n");
        return;
    }
    interface.current().printBoard(player.board());
}

void CommandHandler::setBoard(const std::string& line, const std::vector<std::string>& args) {
    if (args.size() < 2) std::cerr << args.size() << '\n';
    // Only the first two words form the position: "setboard P r" gives "P r"; further words are
    // ignored.
    const std::string fen = args.size() < 2 ? std::string() : args[0] + " " + args[1];
    // A refused text leaves the game, the board and the computer's pending move as they were.
    if (args.size() < 2 || !isPlayablePosition(fen)) {
        interface.current().printText("Error (invalid format): ");
        // The whole line is echoed in printable form so the front end sees what was refused.
        interface.current().printText(printableText(line));
        interface.current().printText("\n");
        return;
    }
    player.setPosition(fen);
    interface.current().printBoard(player.board());
}

void CommandHandler::reportTime() {
    // The report is for the clock of the side to move.
    const Clock* clock = clockFor(player.board().sideToMove());
    interface.print("Time left is: ").current().printInt(clock->timeLeft());
    interface.print(" second to make ").current().printInt(clock->movesLeft);
    interface.print(" moves.\n");
}

void CommandHandler::printGameRecord() {
    const Board& board = player.board();
    const std::string& setup = board.setupFen();
    std::cerr << "Starting Position: " << setup << '\n';
    std::cerr << " Current Position: " << board.toFen() << '\n';
    int count = 1;
    for (const Move& m : board.history()) {
        if (count % 2 == 1) {
            char number[16];
            // The number printed is count itself, which counts plies, so pairs are labelled 1, 3,
            // 5 and so on.
            std::snprintf(number, sizeof number, "%3d. ", count);
            std::cerr << number;
        }
        // A setup ending in 'b' starts the record on a pair's second ply: "..." fills the first
        // place and count jumps to 2, so the next number is 3.
        if (count == 1 && !setup.empty() && setup.back() == 'b') {
            std::cerr << "...  ";
            count = 2;
        }
        std::cerr << moveText(m);
        // An odd count is the first ply of a pair and is followed by a space; an even count ends
        // the line.
        if (count % 2 == 1)
            std::cerr << ' ';
        else
            std::cerr << std::endl;
        ++count;
    }
    // A record that ends inside a pair still ends its line.
    if (count % 2 == 0) std::cerr << std::endl;
}

}  // namespace qorat
