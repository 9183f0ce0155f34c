// What the threads of one search share besides the table: its limits and clock, the lines it
// looks for and shows, where its thinking goes, and the flags that end it. The pool sets it
// before the threads start; while they run, only the flags change.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>

#include "thinking/search_limits.h"
#include "search/time_manager.h"
#include "thinking/seams.h"

namespace qorat {

class SearchWorker;

struct SharedSearch {
    SearchLimits limits;
    TimeManager time;
    // Hears the main thread's worker only.
    SearchListener* listener = nullptr;
    // The lines the search looks for, and those it shows: more than shown for a limited level,
    // which chooses among them.
    int linesSearched = 1;
    int linesShown = 1;
    std::atomic<bool> stop{false};
    // Pondering waits for the front end's word as analysis does, until a ponder hit.
    std::atomic<bool> pondering{false};
    // Every thread's worker, the main thread's first.
    std::span<const std::unique_ptr<SearchWorker>> workers;

    // The nodes of every thread so far, read while they search.
    std::int64_t totalNodes() const;
};

}  // namespace qorat
