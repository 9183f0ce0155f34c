// UCCI, the dialect of UCI the Chinese Xiangqi front ends speak: positions with the moves
// the engine may not play, searches on a clock in seconds or milliseconds, and a move that
// may take a draw offered or give the game up.
#pragma once

#include <string>
#include <vector>

#include "board/move_list.h"
#include "player/resign_and_draw.h"
#include "player/search_session.h"
#include "protocol/protocol.h"

namespace qorat {

class UcciProtocol final : public Protocol {
public:
    UcciProtocol(Player& player, Interface& interface);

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
    void banMoves(const std::vector<std::string>& words);
    void go(const std::vector<std::string>& words);
    void setOption(const std::string& line);
    // Ends a search still running before the position or the settings change: its move is
    // given all the same, as every "go" is answered.
    void endSearch();
    // What follows the move of a game's search: "draw" taking a draw offered, "resign".
    std::string verdict(const SearchSession::Result& result);
    // A time as the front end sends it, in milliseconds.
    long long milliseconds(const std::string& text) const;

    // The moves the front end has ruled out in the position set.
    MoveList banned;
    ResignAndDraw verdicts;
    // Times come in milliseconds rather than seconds.
    bool millisecondTimes = false;
    // No input is read while a search with an end of its own runs.
    bool batch = false;
    // The search is for a move of the game (not analysis, nor a ponder not yet hit), and the
    // opponent has offered a draw with it.
    bool playing = false;
    bool drawOffered = false;
};

}  // namespace qorat
