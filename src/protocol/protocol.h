// A protocol spoken over standard input and output, one object for each: it turns every line
// in its own words into the player's game actions, and what the player reports back into its
// words, and decides what the computer does for it in each pass of the main loop. The
// controller chooses one at start-up and when the person or front end switches.
#pragma once

#include <string>

#include "board/types.h"

namespace qorat {

class Player;
class Interface;

// The depth a front end's protocol sets: a search there goes as deep as its clock allows.
inline constexpr const char* UnlimitedDepth = "100";

class Protocol {
public:
    Protocol(Player& player, Interface& interface) : player(player), interface(interface) {}
    virtual ~Protocol() = default;
    Protocol(const Protocol&) = delete;
    Protocol& operator=(const Protocol&) = delete;

    // Takes over from the protocol before: the settings this one plays under.
    virtual void begin() {}
    // One input line, without its newline; true when the line chose another protocol, which
    // is then to read it.
    virtual bool handleLine(const std::string& line) = 0;
    // Each pass of the main loop before input is read: answers held back, searches to start,
    // go on or drop.
    virtual void tend() {}
    // Whether the game's end by rule is judged after each move, and whether the judgement is
    // claimed or only told, a front end being the judge.
    virtual bool judgesGames() const { return true; }
    virtual bool claimsResults() const { return true; }
    // Whether the engine thinks on the clock the front end reports rather than on the sides'.
    virtual bool keepsFrontEndClock() const { return false; }
    // The computer's side is to move: its move made, or work towards it; false when there is
    // nothing to do until a line arrives or the search ends.
    virtual bool computerTurn() = 0;

protected:
    // A person's move, or the computer's, has been played and shown.
    virtual void humanMoved(const Move& /*m*/) {}
    virtual void computerMoved(const Move& /*m*/) {}

    // A person's move: played and shown when legal and the mover's turn, else refused in the
    // protocol's words.
    void attemptMove(Move m);
    // The computer's move, played and shown once the rules admit it.
    void playComputerMove(Move m);
    // A classic search's turn: it thinks in steps between lines of input, then moves.
    bool classicTurn();

    Player& player;
    Interface& interface;
};

}  // namespace qorat
