// The UCCI protocol end to end: the handshake from the flag and from the console, positions
// in both letterings, times in seconds and in milliseconds, banned moves, draws taken,
// games given up, and the answers to a stop while idle and to quit.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "session.h"
#include "transcript.h"

namespace qorat::testing {
namespace {

const std::string handshake =
    "id name qorat " QORAT_VERSION "\n"
    "id author the qorat developers\n"
    "option usemillisec type check default false\n"
    "option batch type check default false\n"
    "option hashsize type spin min 1 max 33554432 default 8\n"
    "option threads type spin min 1 max 64 default 1\n"
    "option ponder type check default false\n"
    "option usebook type check default true\n"
    // The book in use, here none: no default to show.
    "option bookfiles type string\n"
    "option resign type check default false\n"
    "option skill type spin min 0 max 20 default 20\n"
    "option evalfile type string default qorat.nnue\n"
    "option evaluation type combo var classic var net default net\n"
    "option newgame type button\n"
    "ucciok\n";

const std::string afterCentralCannon = "rheakaehr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C2C4/9/RHEAKAEHR b";

// The words of the last line that starts with the prefix.
std::vector<std::string> lastLine(const std::string& out, const std::string& prefix) {
    std::istringstream lines(out);
    std::string line, found;
    while (std::getline(lines, line))
        if (line.rfind(prefix, 0) == 0) found = line;
    std::istringstream words(found);
    std::vector<std::string> result;
    for (std::string word; words >> word;) result.push_back(word);
    return result;
}

// The program's whole answer to the commands, each search waited for by "isready" in batch mode.
std::string answer(const std::string& commands) {
    const RunResult run = runProgram({"-ucci"}, "setoption batch true\n" + commands + "quit\n", bookFreeDirectory());
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
    return run.out;
}

// The handshake with these changes to the option lines.
std::string handshakeWith(const std::vector<std::pair<std::string, std::string>>& changes) {
    std::string text = handshake;
    for (const auto& [from, to] : changes) text.replace(text.find(from), from.size(), to);
    return text;
}

TEST(Ucci, Handshake) {
    // Settings the engine did not offer are passed over without a word; a table size of 0
    // leaves it to the engine, its default; a check is on for "true", "on" or "1".
    const RunResult flagged = runProgram({"-ucci"},
                                         "ucci\nsetoption knowledge large\nsetoption threads 2\nsetoption hashsize 16\n"
                                         "setoption hashsize 0\nsetoption usebook off\nsetoption ponder 1\nsetoption resign on\n"
                                         "ucci\nisready\nquit\n",
                                         bookFreeDirectory());
    const std::string changed = handshakeWith({{"max 64 default 1", "max 64 default 2"},
                                               {"usebook type check default true", "usebook type check default false"},
                                               {"ponder type check default false", "ponder type check default true"},
                                               {"resign type check default false", "resign type check default true"}});
    EXPECT_EQ(flagged.out, handshake + changed + "readyok\nbye\n");
    EXPECT_EQ(flagged.err, "");
    EXPECT_EQ(flagged.status, 0);

    // Typed at the console, "ucci" starts the protocol on a line of its own.
    const RunResult bare = runProgram({}, "ucci\nisready\nquit\n", bookFreeDirectory());
    EXPECT_EQ(bare.out, Transcript().text + "\n" + handshake + "readyok\nbye\n");
}

TEST(Ucci, SearchesFromEitherLettering) {
    // The start position with a move, and the same position as a FEN in N/B and in H/E letters.
    const std::string positions[] = {"startpos moves h2e2",
                                     "fen rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C2C4/9/RNBAKABNR b - - 1 1",
                                     "fen " + afterCentralCannon};
    for (const std::string& position : positions) {
        const std::string out = answer("position " + position + "\ngo depth 3\n");
        const std::vector<std::string> best = lastLine(out, "bestmove");
        ASSERT_EQ(best.size(), 4u) << out;
        EXPECT_TRUE(legalIn(afterCentralCannon, best[1])) << out;
        EXPECT_EQ(best[2], "ponder") << out;
        const std::vector<std::string> depth = lastLine(out, "info depth");
        ASSERT_GE(depth.size(), 7u) << out;
        EXPECT_EQ(depth[2], "3") << out;
        EXPECT_EQ(depth[3], "score") << out;
        EXPECT_EQ(depth[5], "pv") << out;
        EXPECT_EQ(depth[6], best[1]) << out;
        EXPECT_EQ(lastLine(out, "info time").size(), 5u) << out;
    }
    EXPECT_EQ(answer("position fen 9/9 w\ngo depth 1\n"),
              "info message Illegal position\ninfo message No position to search\nnobestmove\nbye\n");
}

TEST(Ucci, TimeComesInSecondsUnlessMilliseconds) {
    // An hour of milliseconds is a few seconds: the move comes unasked.
    Session quick({"-ucci"}, bookFreeDirectory());
    quick.send("ucci\nsetoption usemillisec true\nposition startpos\ngo time 3600 increment 0\n");
    EXPECT_TRUE(quick.waitForOutput("bestmove ", std::chrono::seconds(60))) << quick.out();
    quick.finish();

    // An hour of seconds: well into its search the engine is still thinking, until stopped.
    Session slow({"-ucci"}, bookFreeDirectory());
    slow.send("ucci\nposition startpos\ngo time 3600 increment 0 opptime 3600\n");
    ASSERT_TRUE(slow.waitForOutput("info depth 4 "));
    slow.send("isready\n");
    ASSERT_TRUE(slow.waitForOutput("readyok\n"));
    EXPECT_EQ(slow.out().find("bestmove"), std::string::npos) << slow.out();
    slow.send("stop\n");
    EXPECT_TRUE(slow.waitForOutput("bestmove ")) << slow.out();
    slow.finish();
}

TEST(Ucci, VerdictsOnTheMove) {
    // Red's rook mates at once, unless the move is banned; a new position lifts the ban.
    const std::string mateInOne = "position fen 9/3k5/9/9/9/9/9/9/R8/4K4 w\n";
    // Black alone against a rook, and mated next move whatever it plays.
    const std::string lost = "position fen 3k5/9/9/9/9/9/9/9/R8/R3K4 b\n";
    struct Case {
        std::string commands;
        std::string move;  // the move expected, or "" for any
        std::string banned;
        std::string verdict;
    };
    const Case cases[] = {
        {mateInOne + "go depth 4\n", "a1d1", "", ""},
        {mateInOne + "banmoves a1d1\ngo depth 4\n", "", "a1d1", ""},
        {mateInOne + "banmoves a1d1\n" + mateInOne + "go depth 4\n", "a1d1", "", ""},
        // A draw offered is taken when lost or dead drawn, refused when winning.
        {lost + "go draw depth 4\n", "", "", "draw"},
        {"position fen 3k5/9/9/9/9/9/9/9/9/4K4 w\ngo draw depth 4\n", "", "", "draw"},
        {"position fen 3k5/9/9/9/9/9/9/9/9/R3K4 w\ngo draw depth 4\n", "", "", ""},
        // A mate seen against it gives the game up; analysis never does.
        {lost + "go depth 4\n", "", "", "resign"},
        {lost + "go infinite\nstop\n", "", "", ""},
    };
    for (const Case& c : cases) {
        const std::string out = answer(c.commands);
        const std::vector<std::string> best = lastLine(out, "bestmove");
        ASSERT_GE(best.size(), 2u) << c.commands << out;
        EXPECT_TRUE(c.move.empty() || best[1] == c.move) << c.commands << out;
        EXPECT_NE(best[1], c.banned) << c.commands << out;
        const std::string verdict = best.back() == "draw" || best.back() == "resign" ? best.back() : "";
        EXPECT_EQ(verdict, c.verdict) << c.commands << out;
    }
}

TEST(Ucci, AnswersWhenThereIsNoMove) {
    // Stopped while idle, with every move banned, to no depth: "nobestmove"; quit: "bye".
    EXPECT_EQ(answer("stop\n"), "nobestmove\nbye\n");
    EXPECT_EQ(answer("position fen 3k5/9/9/9/9/9/9/9/9/4K4 w\nbanmoves e0e1 e0f0 e0d0\ngo depth 3\n"),
              "nobestmove\nbye\n");
    EXPECT_EQ(answer("position startpos\ngo depth 0\nprobe startpos\n"), "nobestmove\npophash\nbye\n");
}

}  // namespace
}  // namespace qorat::testing
