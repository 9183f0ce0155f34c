// The game commands: new game, set-up, taking moves back, moving now, the clock and the record.
#pragma once

#include <string>
#include <vector>

namespace qorat {

class Interface;
class Player;

// Splits a line into its command word and argument words.
void splitCommand(const std::string& line, std::string& command, std::vector<std::string>& args);

class CommandHandler {
public:
    CommandHandler(Interface& interface, Player& player);

    // Carries out a game command; false, having done nothing, when the line is not one.
    bool handleCommand(const std::string& line);

private:
    void newGame();
    void undo();
    void remove();
    void setBoard(const std::string& line, const std::vector<std::string>& args);
    void reportTime();
    void printGameRecord();

    Interface& interface;
    Player& player;
};

}  // namespace qorat
