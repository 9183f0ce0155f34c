// The console's protocol, for a person, and cxboard's, the same words for a front end that
// keeps its own board: moves as square names, the settings of the table by their console
// names, the option commands, then the game commands. The classic searches think in turns
// with the input; the modern one on its threads.
#pragma once

#include <string>

#include "protocol/protocol.h"

namespace qorat {

class CommandHandler;

class ConsoleProtocol : public Protocol {
public:
    ConsoleProtocol(Player& player, Interface& interface, CommandHandler& commands);

    bool handleLine(const std::string& line) override;
    void tend() override;
    bool computerTurn() override;

protected:
    // The person sees the move played back.
    void humanMoved(const Move& m) override;

private:
    // "set NAME VALUE" for a setting of the table the option store does not keep; false when
    // the line is no such command.
    bool setTableSetting(const std::string& line);

    CommandHandler& commands;
};

// The front end shows the person's move itself.
class CXBoardProtocol final : public ConsoleProtocol {
public:
    using ConsoleProtocol::ConsoleProtocol;

protected:
    void humanMoved(const Move&) override {}
};

}  // namespace qorat
