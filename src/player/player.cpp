// The player: building the game and its engines, the game actions, and the settings' effects.
#include "player/player.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <utility>

#include "classic/engine.h"
#include "game/clock.h"
#include "game/game_clocks.h"
#include "game/referee.h"
#include "options/options.h"
#include "rules/lawyer.h"
#include "search/modern_engine.h"
#include "thinking/score.h"
#include "search/skill.h"

namespace qorat {

Player::Player(InputPoll& input, PlayerListener& l) : listener(l) {
    // The objects are built and wired one by one, each step relying on the ones before.
    // cppcheck-suppress useInitializationList
    game = std::make_unique<Board>();
    lawyer = std::make_unique<Lawyer>(*game);
    game->addObserver(lawyer.get());
    clocks = std::make_unique<GameClocks>();
    engine = std::make_unique<Engine>(*game, *lawyer, input, *clocks, listener);
    modern = std::make_unique<ModernEngine>(*game, listener);
    session = std::make_unique<SearchSession>(*modern, listener, *engine, table);
    bindSettings();
}

Player::~Player() {
    // The search's threads tell the session and the listener, which go before the pool does.
    session->cancel();
}

void Player::bindSettings() {
    table.bind(Setting::Hash, [this](const SettingValue& megabytes) {
        return modern->resizeTable(static_cast<int>(std::get<long long>(megabytes)));
    });
    table.bind(Setting::Threads, [this](const SettingValue& count) {
        modern->pool().setThreads(static_cast<int>(std::get<long long>(count)));
        return true;
    });
    table.bind(Setting::MultiPv, [this](const SettingValue& lines) {
        modern->pool().setMultiPv(static_cast<int>(std::get<long long>(lines)));
        return true;
    });
    // The level played: the one asked for, or the one whose strength is nearest the Elo asked
    // for when the strength is limited so. Each reads the value it is given, the others as set.
    const auto playAtLevel = [this](long long level, bool limited, long long elo) {
        modern->pool().setSkill(limited ? Skill::levelForElo(static_cast<int>(elo)) : static_cast<int>(level));
        return true;
    };
    table.bind(Setting::SkillLevel, [this, playAtLevel](const SettingValue& level) {
        return playAtLevel(std::get<long long>(level), table.on(Setting::LimitStrength), table.number(Setting::Elo));
    });
    table.bind(Setting::LimitStrength, [this, playAtLevel](const SettingValue& limited) {
        return playAtLevel(table.number(Setting::SkillLevel), std::get<bool>(limited), table.number(Setting::Elo));
    });
    table.bind(Setting::Elo, [this, playAtLevel](const SettingValue& elo) {
        return playAtLevel(table.number(Setting::SkillLevel), table.on(Setting::LimitStrength), std::get<long long>(elo));
    });
    table.bind(Setting::ShowWdl, [this](const SettingValue& on) {
        session->showOutcomes(std::get<bool>(on));
        return true;
    });
    table.bind(Setting::MoveOverhead, [this](const SettingValue& milliseconds) {
        modern->pool().setMoveOverhead(std::get<long long>(milliseconds));
        clocks->xboardClock().setMoveOverhead(std::get<long long>(milliseconds));
        return true;
    });
    // Whatever runs goes on with the table it has, and its move is still given.
    table.bind(Setting::ClearHash, [this](const SettingValue&) {
        if (session->active()) session->finish();
        modern->pool().newGame();
        return true;
    });
    // The book chosen is the one the engine reads, its file the one it could read.
    table.follow(Setting::BookFile, [this] { return SettingValue(engine->bookFile()); });
    table.follow(Setting::Search, [this] { return SettingValue(engine->searchName()); });
    table.bind(Setting::EvalFile,
               [this](const SettingValue& path) { return modern->setNetFile(std::get<std::string>(path)); });
    table.bind(Setting::Evaluation,
               [this](const SettingValue& name) { return modern->useNet(std::get<std::string>(name) == "net"); });
    // The net by default, where its file is found; the setting shows which evaluation holds.
    modern->useNetIfFound();
    table.follow(Setting::Evaluation, [this] { return SettingValue(std::string(modern->netInUse() ? "net" : "classic")); });
}

bool Player::computerToMove() const { return !game->gameOver && game->sideToMove() == computer; }

Player::MoveVerdict Player::personMove(Move m) {
    const int colour = colourOf(game->piece(m.from));
    if (colour != game->sideToMove() || colour == computer) return {MoveVerdict::OutOfTurn, ""};
    if (!lawyer->isLegal(m)) return {MoveVerdict::Illegal, lawyer->message};
    playMove(m);
    return {};
}

bool Player::computerMove(Move m) {
    if (isNoMove(m) || !lawyer->isLegal(m)) return false;
    playMove(m);
    return true;
}

void Player::playMove(Move& m) {
    Clock* mover = clockFor(game->sideToMove());
    mover->stopTurn();
    mover->chargeTurn();
    game->makeMove(m);
    clockFor(game->sideToMove())->startTurn();
}

bool Player::replayMove(Move m) {
    if (isNoMove(m) || !lawyer->isLegal(m)) return false;
    game->makeMove(m);
    return true;
}

bool Player::isLegal(Move m) const { return !isNoMove(m) && lawyer->isLegal(m); }

MoveList Player::legalMoves() const {
    MoveList legal;
    lawyer->generateMoves(legal, true);
    return legal;
}

void Player::newGame() {
    engine->dropMove();
    game->reset();
    restartClocks(game->sideToMove());
}

void Player::setPosition(const std::string& fen) {
    engine->dropMove();
    game->setFen(fen);
    restartClocks(game->sideToMove());
}

bool Player::takeBack(int plies) {
    if (game->history().size() < static_cast<std::size_t>(plies)) return false;
    for (int i = 0; i < plies; ++i) game->unmakeMove();
    // The game goes on from here, so a result it had is judged again; nothing the computer
    // was asked about the position it left holds here.
    game->gameOver = false;
    engine->dropMove();
    clockFor(game->sideToMove())->startTurn();
    return true;
}

std::string Player::adjudicate(bool claims) {
    std::string result = judgePosition(*game, *lawyer, claims);
    if (!result.empty()) endGame();
    return result;
}

std::string Player::judge() const { return judgePosition(*game, *lawyer, true); }

bool Player::inCheck() const { return lawyer->inCheck(game->sideToMove()); }

void Player::endGame() {
    if (game->gameOver) return;
    game->gameOver = true;
    game->notifyObservers(GameOver);
}

void Player::checkInvariants() const {
#ifdef QORAT_INVARIANT_CHECKS
    if (!game->isConsistent() || lawyer->keyRecord().size() != game->history().size()) {
        std::cerr << "position invariants broken at " << game->toFen() << '\n';
        std::abort();
    }
#endif
}

void Player::useFrontEndClock(bool on) { clocks->useXBoardClock(on); }

XBoardClock& Player::frontEndClock() { return clocks->xboardClock(); }

bool Player::classicPlays() const { return !engine->modernSearch(); }

std::optional<Move> Player::thinkClassic() {
    if (!engine->moveReady()) {
        engine->think();
        return std::nullopt;
    }
    return engine->takeMove();
}

void Player::dropClassicMove() { engine->dropMove(); }

bool Player::classicThinking() const { return engine->isThinking(); }

int Player::classicDepth() const { return engine->progress().depth; }

SearchScore Player::classicScore() const { return engine->progress().score; }

std::string Player::searchName() const { return engine->searchName(); }

int Player::depthLimit() const { return engine->depthLimit(); }

void Player::moveNow() {
    if (session->purpose() == SearchSession::Purpose::Play)
        session->stop();
    else
        engine->moveNow();
}

std::vector<Move> Player::bookMoves() const { return engine->bookMoves(); }

std::optional<Move> Player::thinkModern(bool post) {
    if (session->searches(*game)) {
        SearchSession::Result result;
        if (!session->takeResult(result)) return std::nullopt;
        return result.best;
    }
    SearchLimits limits;
    // A "?" that came before the search began: the first move found is played.
    limits.depth = engine->moveWanted() ? 1 : std::clamp(engine->depthLimit(), 1, MaxPly - 1);
    limits.moveTime = clockFor(game->sideToMove())->moveBudget();
    engine->dropMove();
    session->showThinking(post);
    const Move book = session->bookOrSearch(*game, limits, SearchSession::Purpose::Play, true);
    if (book.isNull()) return std::nullopt;
    return book;
}

void Player::dropStaleSearch() {
    if (session->active() && (!computerToMove() || !session->searches(*game) || classicPlays())) session->cancel();
}

void Player::quit() {
    session->cancel();
    std::exit(0);
}

}  // namespace qorat
