// What the player tells its front end: the search's thinking, a setting or position it could
// not take with the reason, that a search on the threads has ended with a move to take, and
// which evaluation plays.
#pragma once

#include <string>

#include "thinking/seams.h"

namespace qorat {

class PlayerListener : public EngineOutput {
public:
    // Called from the search's thread: the front end collects the move on its own thread.
    virtual void searchEnded() = 0;
    // The root move of this number is searched now at this depth, on a long search.
    virtual void searchingMove(int depth, const Move& m, int number) = 0;
    // Which evaluation the search plays with, told at the first search and after a change.
    virtual void tellEvaluation(const std::string& text) = 0;

protected:
    ~PlayerListener() = default;
};

}  // namespace qorat
