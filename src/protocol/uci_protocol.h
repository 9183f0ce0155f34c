// The UCI protocol, as today's Xiangqi engines and their front ends and testing tools speak
// it: the front end sets the position and asks for a move, an analysis or a ponder; the
// modern search answers on threads of its own.
#pragma once

#include <string>
#include <vector>

#include "protocol/protocol.h"

namespace qorat {

class UciProtocol final : public Protocol {
public:
    UciProtocol(Player& player, Interface& interface);

    // The front end asks for every move; the game's loop plays none, and judges nothing.
    void begin() override;
    bool handleLine(const std::string& line) override;
    // Hands on the move of a search that has ended.
    void tend() override;
    bool judgesGames() const override { return false; }
    bool computerTurn() override { return false; }

private:
    void identify();
    void newGame();
    void setPosition(const std::vector<std::string>& words);
    void go(const std::vector<std::string>& words);
    void setOption(const std::vector<std::string>& words);
    // Our own word beside UCI's, for a board that keeps no rules of its own: the legal moves
    // of the position set, whether its side to move is in check, and the result a rule gives.
    void tellRules();
    // Ends a search still running before the position or the settings change: its move is
    // given all the same, as every "go" is answered.
    void endSearch();
};

}  // namespace qorat
