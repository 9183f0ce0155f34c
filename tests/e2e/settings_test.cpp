// The engine settings both front ends reach, end to end: a front end that asks again for the
// options is shown them as they stand.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "session.h"

namespace qorat::testing {
namespace {

// The output split after the first occurrence of the end of an answer.
std::pair<std::string, std::string> splitAfter(const std::string& out, const std::string& end) {
    const std::size_t at = out.find(end);
    if (at == std::string::npos) return {out, ""};
    return {out.substr(0, at + end.size()), out.substr(at + end.size())};
}

// The text with the line replaced; empty when the line is not in it.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    if (at == std::string::npos) return "";
    return text.replace(at, from.size(), to);
}

TEST(Settings, MoveOverheadHoldsTheSameUnderUciAndXBoard) {
    // Both protocols advertise 0 to 5000 ms: a value within is taken, and the second answer
    // differs from the first in that line alone; one beyond is refused in the protocol's words
    // with the range, and the second answer is the first.
    struct FrontEnd {
        const char* flag;
        const char* ask;
        const char* answered;
        const char* set;
        // The overhead's line, before and after its value.
        const char* before;
        const char* after;
        // How a refusal opens, and the setting's name in it.
        const char* refusal;
    };
    const FrontEnd frontEnds[] = {
        {"-uci", "uci\n", "uciok\n", "setoption name Move Overhead value ",
         "option name Move Overhead type spin default ", " min 0 max 5000\n", "info string Move Overhead"},
        {"-xboard", "protover 2\n", "feature done=1\n", "option Move overhead (ms)=",
         "feature option=\"Move overhead (ms) -spin ", " 0 5000\"\n", "tellusererror Move overhead (ms)"},
    };
    struct Case {
        const char* sent;
        const char* held;
    };
    const Case cases[] = {{"99999", "50"}, {"-7", "50"}, {"120", "120"}};
    for (const FrontEnd& f : frontEnds) {
        for (const Case& c : cases) {
            const std::string ask = f.ask;
            const RunResult run =
                runProgram({f.flag}, ask + f.set + c.sent + "\n" + ask + "quit\n", bookFreeDirectory());
            auto [first, second] = splitAfter(run.out, f.answered);
            const bool taken = std::string(c.sent) == c.held;
            const std::string refusal =
                std::string(f.refusal) + " takes a whole number from 0 to 5000, not " + c.sent + "; it stays 50\n";
            if (!taken) {
                EXPECT_EQ(second.substr(0, refusal.size()), refusal) << f.flag << ' ' << c.sent;
                second.erase(0, refusal.size());
            }
            EXPECT_EQ(second, replaced(first, f.before + std::string("50") + f.after, f.before + std::string(c.held) + f.after))
                << f.flag << ' ' << c.sent;
        }
    }
}

TEST(Settings, XBoardShowsWhatTheConsoleOrCommandLineSet) {
    // The search, the table's use and the book, set before the front end asks, are offered as
    // they hold, not as they started.
    struct Case {
        std::vector<std::string> flags;
        const char* before;  // console lines before "xboard"
        const char* line;    // the feature line that must be offered
    };
    const Case cases[] = {
        {{"-xboard", "-nobook"}, "", "feature option=\"Opening book -check 0\"\n"},
        {{}, "set search mtd\n", "feature option=\"Search -combo pvs /// *mtd /// alphabeta /// negascout\"\n"},
        {{}, "set hash off\n", "feature option=\"Hash table -check 0\"\n"},
        {{"-xboard"}, "", "feature option=\"Search -combo *pvs /// mtd /// alphabeta /// negascout\"\n"},
    };
    for (const Case& c : cases) {
        const RunResult run =
            runProgram(c.flags, std::string(c.before) + "xboard\nprotover 2\nquit\n", bookFreeDirectory());
        EXPECT_NE(run.out.find(c.line), std::string::npos) << c.before << run.out;
    }
}

// The deepest depth among the thinking lines of the output: lines of four numbers (the depth
// first) and a move, as the console and xboard both write them.
int deepestThinking(const std::string& out) {
    std::istringstream lines(out);
    int deepest = 0;
    const std::string prompt = "Enter move or command: ";
    for (std::string line; std::getline(lines, line);) {
        // The console's thinking follows its prompt on the line.
        while (line.rfind(prompt, 0) == 0) line.erase(0, prompt.size());
        std::istringstream words(line);
        int depth = 0, score = 0;
        long long third = 0, fourth = 0;
        std::string move;
        if (words >> depth >> score >> third >> fourth >> move) deepest = std::max(deepest, depth);
    }
    return deepest;
}

TEST(Settings, ADepthThatIsNoNumberReadsAlikeEverywhere) {
    // "sd abc" reads as depth 0, which the modern search takes as its least depth, 1, under
    // the console and xboard alike, the clock leaving time for many more.
    struct Case {
        std::vector<std::string> flags;
        const char* lines;
        const char* moved;
    };
    const Case cases[] = {
        {{"-nobook"}, "set search pvs\nst 5\nsd abc\npost\nh2e2\n", "    ... "},
        {{"-xboard", "-nobook"}, "xboard\nprotover 2\nnew\nst 5\nsd abc\npost\ngo\n", "move "},
    };
    for (const Case& c : cases) {
        Session session(c.flags, bookFreeDirectory());
        session.send(c.lines);
        ASSERT_TRUE(session.waitForOutput(c.moved)) << c.lines << session.out();
        session.finish();
        EXPECT_EQ(deepestThinking(session.out()), 1) << c.lines << session.out();
    }
}

}  // namespace
}  // namespace qorat::testing
