// The controller: owns the interface, the player and the protocols, switches between the
// protocols, and runs the main loop.
#pragma once

#include <memory>
#include <string>

#include "options/options.h"

namespace qorat {

class Interface;
class Player;
class CommandHandler;
class Protocol;
class ConsoleProtocol;
class CXBoardProtocol;
class XBoardProtocol;
class UciProtocol;
class UcciProtocol;

class Controller final : public OptionsObserver {
public:
    Controller(int argc, const char* const* argv);
    ~Controller();

    // The main loop; it never returns; the process ends from inside it.
    [[noreturn]] void run();
    void optionChanged(std::string name) override;

    // Handles one input line in the words of the protocol spoken.
    void handleLine(const std::string& line);
    Player& player() { return *game; }

private:
    void adjudicate();
    void switchProtocol(const std::string& value);

    std::unique_ptr<Interface> interface;
    std::unique_ptr<Player> game;
    std::unique_ptr<CommandHandler> commandHandler;
    std::unique_ptr<ConsoleProtocol> console;
    std::unique_ptr<CXBoardProtocol> cxboard;
    std::unique_ptr<XBoardProtocol> xboard;
    std::unique_ptr<UciProtocol> uci;
    std::unique_ptr<UcciProtocol> ucci;
    // The one spoken now.
    Protocol* protocol = nullptr;
};

}  // namespace qorat
