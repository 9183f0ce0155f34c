// The player: the one object behind every front end. It owns the game (board, rules, clocks),
// both engines (the classic searches and the modern one on threads), the book, the search
// session and the settings table, and offers the game actions a protocol needs; what it has
// to tell comes back through one listener.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/move_list.h"
#include "player/engine_settings.h"
#include "player/player_listener.h"
#include "player/search_session.h"

namespace qorat {

class Lawyer;
class GameClocks;
class XBoardClock;
class Engine;
class ModernEngine;

class Player {
public:
    // input: polled by the classic searches between their nodes.
    Player(InputPoll& input, PlayerListener& listener);
    ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    // The game.
    const Board& board() const { return *game; }
    int computerSide() const { return computer; }
    void setComputerSide(int side) { computer = side; }
    // Whether the game goes on with the computer's side to move.
    bool computerToMove() const;

    // A person's move: played when it is the mover's turn and legal.
    struct MoveVerdict {
        enum Kind { Played, OutOfTurn, Illegal } kind = Played;
        // Why the rules refuse it; empty when they give no reason.
        std::string reason;
    };
    MoveVerdict personMove(Move m);
    // The computer's move, checked like any other before it reaches the board; false when
    // it is none or not legal.
    bool computerMove(Move m);
    // A move the front end has played, on no clock; false when not legal here.
    bool replayMove(Move m);
    bool isLegal(Move m) const;
    MoveList legalMoves() const;

    // A new game from the start position, on fresh clocks.
    void newGame();
    // Sets the position of FEN text the rules have admitted, on fresh clocks.
    void setPosition(const std::string& fen);
    // Takes back plies; false, having changed nothing, when the game has fewer.
    bool takeBack(int plies);
    // The result line of a rule that ends the game here, the game then over; empty while it
    // goes on. Without claims only mate and stalemate are judged.
    std::string adjudicate(bool claims);
    // The result line a rule would end the game with here, the game going on; empty when none.
    std::string judge() const;
    // Whether the side to move is in check.
    bool inCheck() const;
    // The front end has ended the game.
    void endGame();
    // In checked builds, stops the program the moment the position's derived state drifts.
    void checkInvariants() const;

    // The clocks: the engine thinks on the front end's under xboard, else on the sides'.
    void useFrontEndClock(bool on);
    XBoardClock& frontEndClock();

    // The classic searches, which think in turns with the input.
    bool classicPlays() const;
    // Thinks towards the classic search's move; its move once there is one (no move when it
    // has none), else nothing yet.
    std::optional<Move> thinkClassic();
    // Forgets the classic search's work: the position or the side played is about to change.
    void dropClassicMove();
    bool classicThinking() const;
    // The classic search's last completed depth and score; depth 0 before any.
    int classicDepth() const;
    SearchScore classicScore() const;
    // The name of the search chosen, as the option "search" takes it.
    std::string searchName() const;
    // How deep the computer's searches go ("sd", "-depth"), read once for both searches.
    int depthLimit() const;

    // "?": the computer plays the best move it has found, or the first it finds.
    void moveNow();
    // Every book move of the position, whether or not the book is in use.
    std::vector<Move> bookMoves() const;

    // The modern search for the computer's move on the side's clock at the console and under
    // cxboard: started when none runs; the move once there is one (book or search).
    std::optional<Move> thinkModern(bool post);
    // Drops a search the game no longer needs: for a position the game has left, a side the
    // computer no longer plays, or after a classic search was chosen.
    void dropStaleSearch();

    // The threaded search: positions admitted, searches for a move, a ponder or an analysis.
    SearchSession& search() { return *session; }
    // The settings every front end offers, each declared once.
    EngineSettings& settings() { return table; }

    // Ends the program, any search stopped first.
    [[noreturn]] void quit();

private:
    void playMove(Move& m);
    // Installs what a change of each engine setting does to the engines and clocks.
    void bindSettings();

    PlayerListener& listener;
    std::unique_ptr<Board> game;
    std::unique_ptr<Lawyer> lawyer;
    std::unique_ptr<GameClocks> clocks;
    std::unique_ptr<Engine> engine;
    std::unique_ptr<ModernEngine> modern;
    std::unique_ptr<SearchSession> session;
    EngineSettings table;
    int computer = Blue;
};

}  // namespace qorat
