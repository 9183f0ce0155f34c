// What the threads of one search share: the node count of them all.
#include "search/shared_search.h"

#include "search/search_worker.h"

namespace qorat {

std::int64_t SharedSearch::totalNodes() const {
    std::int64_t sum = 0;
    for (const auto& worker : workers) sum += worker->nodes();
    return sum;
}

}  // namespace qorat
