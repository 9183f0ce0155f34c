// What the player tells its front end: the search's thinking, a setting or position it could
// not take with the reason, and that a search on the threads has ended with a move to take.
#pragma once

#include "thinking/seams.h"

namespace qorat {

class PlayerListener : public EngineOutput {
public:
    // Called from the search's thread: the front end collects the move on its own thread.
    virtual void searchEnded() = 0;

protected:
    ~PlayerListener() = default;
};

}  // namespace qorat
