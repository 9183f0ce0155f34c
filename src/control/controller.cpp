// The controller: owns the interface, the player and the protocols, and runs the main loop.
#include "control/controller.h"

#include <unistd.h>

#include <optional>
#include <utility>

#include "control/launch.h"
#include "game/clock.h"
#include "interface/interface.h"
#include "options/interface_names.h"
#include "options/number_text.h"
#include "player/player.h"
#include "protocol/command_handler.h"
#include "protocol/console_protocol.h"
#include "protocol/ucci_protocol.h"
#include "protocol/uci_protocol.h"
#include "protocol/xboard_protocol.h"

namespace qorat {

namespace {

constexpr useconds_t PassPause = 100;

}  // namespace

Controller::Controller(int argc, const char* const* argv) {
    // The objects are built and wired one by one, each step relying on the ones before.
    // cppcheck-suppress useInitializationList
    interface = std::make_unique<Interface>();
    // Under these protocols nothing may reach standard error, not even the book's messages at start-up.
    if (const char* spoken = readLaunch(argc, argv).protocol) interface->setInterface(spoken);
    game = std::make_unique<Player>(*interface, *interface);
    interface->showMovesOn(game->board());
    commandHandler = std::make_unique<CommandHandler>(*interface, *game);
    console = std::make_unique<ConsoleProtocol>(*game, *interface, *commandHandler);
    cxboard = std::make_unique<CXBoardProtocol>(*game, *interface, *commandHandler);
    xboard = std::make_unique<XBoardProtocol>(*game, *interface, *commandHandler);
    uci = std::make_unique<UciProtocol>(*game, *interface);
    ucci = std::make_unique<UcciProtocol>(*game, *interface);
    protocol = console.get();
    options.addObserver(this);
    // The computer starts as Blue; held as the option, so that every front end reads the same.
    options.set("computerColor", "b");
    options.parseCommandLine(argc, argv);
}

Controller::~Controller() { options.removeObserver(this); }

void Controller::optionChanged(std::string name) {
    if (name == "st") {
        // Seconds no int holds leave the time control as it was.
        const std::optional<long long> read = readWholeNumber(options.get("st"));
        if (!read || !std::in_range<int>(*read)) return;
        const int seconds = static_cast<int>(*read);
        // No seconds at all means no limit, rather than a loss for every turn.
        if (seconds == 0)
            setTimeControl(0, 0, 0);
        else
            setTimeControl(1, seconds, 0);
        clockFor(game->board().sideToMove())->startTurn();
    } else if (name == "interface") {
        switchProtocol(options.get("interface"));
    } else if (name == "computerColor") {
        const std::string colour = options.get("computerColor");
        game->setComputerSide(colour == "r" ? Red : colour == "b" ? Blue : NoSide);
    }
}

void Controller::switchProtocol(const std::string& value) {
    // A value no protocol answers to leaves the one spoken as it is.
    if (!isInterfaceName(value)) return;
    // A search of the protocol left would speak in the new one's words, or through an output
    // already gone: it ends first.
    game->search().cancel();
    game->search().forgetResult();
    interface->setInterface(value);
    protocol = value == "cxboard" ? static_cast<Protocol*>(cxboard.get())
               : value == "xboard" ? static_cast<Protocol*>(xboard.get())
               : value == "uci"    ? static_cast<Protocol*>(uci.get())
               : value == "ucci"   ? static_cast<Protocol*>(ucci.get())
                                   : static_cast<Protocol*>(console.get());
    game->useFrontEndClock(protocol->keepsFrontEndClock());
    protocol->begin();
}

void Controller::run() {
    interface->current().printBoard(game->board());
    interface->current().printPrompt();
    for (;;) {
        if (!game->board().gameOver) adjudicate();
        protocol->tend();
        bool busy = true;
        if (interface->inputPending()) {
            const std::string line = interface->readLine();
            // Everything sent before the end of input has been handled: end as "quit" does.
            if (line.empty() && interface->inputEnded()) game->quit();
            handleLine(line);
            game->checkInvariants();
            interface->current().printPrompt();
        } else if (game->computerToMove()) {
            busy = protocol->computerTurn();
            game->checkInvariants();
        } else {
            busy = false;
        }
        // With nothing to do until a line arrives, wait for it rather than spin.
        if (busy)
            usleep(PassPause);
        else
            interface->waitForInput();
    }
}

void Controller::adjudicate() {
    if (!protocol->judgesGames()) return;
    const std::string result = game->adjudicate(protocol->claimsResults());
    if (!result.empty()) interface->current().printText(result);
}

void Controller::handleLine(const std::string& line) {
    // A line that switches the protocol is read again by the protocol it chose.
    if (protocol->handleLine(line)) protocol->handleLine(line);
}

}  // namespace qorat
