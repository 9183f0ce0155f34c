// The console's and cxboard's protocol: reading a line, and the computer's turn.
#include "protocol/console_protocol.h"

#include "board/notation.h"
#include "interface/interface.h"
#include "options/options.h"
#include "player/player.h"
#include "protocol/command_handler.h"

namespace qorat {

ConsoleProtocol::ConsoleProtocol(Player& p, Interface& i, CommandHandler& h) : Protocol(p, i), commands(h) {}

bool ConsoleProtocol::handleLine(const std::string& line) {
    if (line == "uci" || line == "ucci") {
        // The front end's first word switches the protocol, which then answers it.
        options.set("interface", line);
        return true;
    }
    const Move m = parseMove(line);
    if (!isNoMove(m)) {
        attemptMove(m);
    } else if (!setTableSetting(line) && !options.handleCommand(line) && !commands.handleCommand(line)) {
        interface.current().printText("Error (unknown command): " + printableText(line) + "\n");
    }
    return false;
}

bool ConsoleProtocol::setTableSetting(const std::string& line) {
    std::string name, value;
    if (!Options::readSet(line, name, value)) return false;
    EngineSettings& settings = player.settings();
    const std::optional<Setting> setting = settings.find(name, Dialect::Console);
    if (!setting || EngineSettings::inOptionStore(*setting)) return false;
    // A value that is none of the setting's changes nothing, and says so.
    const std::string refusal = settings.setFromText(*setting, value, Dialect::Console);
    if (!refusal.empty()) interface.reportProblem(refusal);
    return true;
}

void ConsoleProtocol::tend() { player.dropStaleSearch(); }

bool ConsoleProtocol::computerTurn() {
    if (player.classicPlays()) return classicTurn();
    const std::optional<Move> m = player.thinkModern(options.get("post") == "on");
    if (!m) return false;
    playComputerMove(*m);
    return true;
}

void ConsoleProtocol::humanMoved(const Move& m) { interface.current().printMove(m); }

}  // namespace qorat
