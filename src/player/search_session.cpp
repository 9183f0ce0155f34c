// The session every mode holds over the threaded search.
#include "player/search_session.h"

#include <algorithm>

#include "classic/engine.h"
#include "player/engine_settings.h"
#include "player/player_listener.h"
#include "rules/lawyer.h"
#include "search/modern_engine.h"
#include "search/search_pool.h"

namespace qorat {

// The pool is fetched from the modern engine once and kept as a reference, so every search this
// session starts or waits for runs on that same pool.
SearchSession::SearchSession(ModernEngine& m, PlayerListener& l, Engine& e, const EngineSettings& s)
    : modern(m), pool(m.pool()), listener(l), engine(e), settings(s) {}

void SearchSession::go(const Board& position, const SearchLimits& limits, SearchListener& heard) {
    // Whether the pool uses its table is read from the settings at every start, so a change of
    // HashTable reaches the next search, not one already running.
    pool.useTable(settings.on(Setting::HashTable));
    pool.setPosition(position);
    pool.go(limits, heard);
}

bool SearchSession::admit(const std::string& fen) {
    // The flag is rewritten on every call, so a later admitted position lifts an earlier refusal;
    // an empty text is refused without being checked.
    positionRefused = fen.empty() || !isPlayablePosition(fen);
    return !positionRefused;
}

void SearchSession::newGame() {
    // Any search this session started is stopped and waited for before the pool's histories and
    // table are reset.
    cancel();
    forgetResult();
    positionRefused = false;
    pool.newGame();
}

Move SearchSession::bookOrSearch(const Board& position, const SearchLimits& limits, Purpose purpose, bool bookFirst) {
    if (bookFirst) {
        const Move m = engine.bookMove();
        if (!m.isNull()) {
            // The earlier result is dropped so that hints and draw offers do not read a search
            // made for another position.
            forgetResult();
            return m;
        }
    }
    // With no book move the search starts and nullMove comes back; its move arrives later through
    // takeResult.
    start(position, nullMove, limits, purpose);
    return nullMove;
}

void SearchSession::start(const Board& position, const Move& after, const SearchLimits& limits, Purpose purpose) {
    cancel();
    root.replayGame(position);
    // The keys are taken before the pondered move is made: for a board of 10 plies and a move
    // after it, fromKey holds the 10-ply position and rootPlies becomes 11, which is what
    // pondersFrom and searches compare.
    fromKey1 = root.key1();
    fromKey2 = root.key2();
    if (!after.isNull()) {
        Move m = after;
        root.makeMove(m);
    }
    rootKey1 = root.key1();
    rootKey2 = root.key2();
    rootPlies = root.history().size();
    {
        const std::lock_guard<std::mutex> guard(lock);
        // Cleared under the lock because finished and currentScore read these from the front end's
        // thread.
        done = false;
        latestScore.reset();
    }
    current = purpose;
    // The listener hears of the evaluation only when it differs from the one last told.
    if (modern.evaluationInUse() != evaluationTold) {
        evaluationTold = modern.evaluationInUse();
        listener.tellEvaluation(evaluationTold);
    }
    // The session listens to its own search, so thinking and the end come back through
    // showThinking and searchDone below.
    go(root, limits, *this);
}

void SearchSession::cancel() {
    if (current == Purpose::None) return;
    pool.stop();
    pool.wait();
    current = Purpose::None;
    // A result that arrived just before the stop is dropped, so takeResult cannot hand out the
    // move of a cancelled search.
    const std::lock_guard<std::mutex> guard(lock);
    done = false;
}

SearchScore SearchSession::scoreNow(const Board& position, const SearchLimits& limits) {
    cancel();
    // Heard on the search's thread; read once the search has been waited for.
    struct ScoreTaker final : SearchListener {
        SearchScore score;
        void showThinking(const ThinkingLine&) override {}
        // Called on the search's thread; the score is read only after pool.wait below has
        // returned.
        void searchDone(const Move&, const Move&, SearchScore searched) override { score = searched; }
    } taker;
    go(position, limits, taker);
    pool.wait();
    return taker.score;
}

// Does not wait: the move still comes through searchDone.
void SearchSession::stop() { pool.stop(); }

void SearchSession::finish() {
    pool.stop();
    pool.wait();
}

bool SearchSession::finished() {
    const std::lock_guard<std::mutex> guard(lock);
    return done;
}

void SearchSession::ponderHit() {
    // Only a pondering search changes purpose; any other is left as it is.
    if (current != Purpose::Ponder) return;
    current = Purpose::Play;
    pool.ponderHit();
}

bool SearchSession::searches(const Board& board) const {
    // The ply count tells apart a position met again with the same keys but a different history.
    return active() && board.key1() == rootKey1 && board.key2() == rootKey2 && board.history().size() == rootPlies;
}

bool SearchSession::pondersFrom(const Board& board) const {
    return current == Purpose::Ponder && board.key1() == fromKey1 && board.key2() == fromKey2 &&
           board.history().size() + 1 == rootPlies;
}

bool SearchSession::takeResult(Result& result) {
    {
        const std::lock_guard<std::mutex> guard(lock);
        // Clearing done under the lock makes each result taken once.
        if (!done) return false;
        done = false;
        result = outcome;
    }
    // The pool is waited for so its threads have ended before the session counts as idle.
    pool.wait();
    current = Purpose::None;
    last = result;
    return true;
}

SearchSession::Progress SearchSession::progress() const {
    if (!active()) return {};
    const SearchPool::Progress now = pool.progress();
    return {now.elapsed, now.nodes, now.root.depth, now.root.movesBegun, now.root.move};
}

std::optional<SearchScore> SearchSession::currentScore() {
    if (!active()) return std::nullopt;
    const std::lock_guard<std::mutex> guard(lock);
    return latestScore;
}

void SearchSession::showThinking(const ThinkingLine& thinking) {
    // A bound from a failed window is no score yet, nor a line below the best.
    if (!thinking.lowerBound && !thinking.upperBound && thinking.multiPv <= 1) {
        const std::lock_guard<std::mutex> guard(lock);
        latestScore = thinking.score;
    }
    // The score is kept even when post is off; only the line shown depends on it.
    if (!post) return;
    ThinkingLine shown = thinking;
    if (outcomes) shown.outcome = winDrawLoss(thinking.score);
    listener.showThinking(shown);
}

void SearchSession::searchingMove(int depth, const Move& m, int number) {
    if (post) listener.searchingMove(depth, m, number);
}

void SearchSession::searchDone(const Move& best, const Move& reply, SearchScore score) {
    {
        const std::lock_guard<std::mutex> guard(lock);
        outcome = {best, reply, score};
        done = true;
    }
    // The listener is woken after the lock is released; the front end then calls takeResult on its
    // own thread.
    listener.searchEnded();
}

}  // namespace qorat
