// The table of engine settings: its names under each protocol, the one clamp every number
// goes through, the values it refuses, and the option lines it shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "player/engine_settings.h"

namespace qorat {
namespace {

// Settings whose handler records each value it is given.
struct Recorded {
    // Settings with one handler bound that records each value it is given, so a test can count how
    // often a change reached it and with what value.
    EngineSettings settings;
    std::vector<long long> given;
    explicit Recorded(Setting setting) {
        settings.bind(setting, [this](const SettingValue& value) {
            given.push_back(std::get<long long>(value));
            // Returning true accepts the change; a handler that returns false keeps the old value,
            // as the test of a change that cannot be made shows.
            return true;
        });
    }
};

// A refusal reads as the setting's name, then " takes a whole number from LOW to HIGH, not TEXT;
// it stays CURRENT". "120.9" is cut to 120 and " 75 " is taken despite its spaces, but unlike
// readNumber's clamp, a number out of range is refused, and text after the number ("1,500") is
// refused too.
TEST(EngineSettings, TheSameTextGivesTheSameValueUnderEitherProtocol) {
    // A whole number in the range is taken, its fraction dropped; any other text is refused
    // with the setting's name, its range and the value it keeps, and changes nothing.
    struct Case {
        const char* uciName;
        const char* xboardName;
        const char* text;
        long long held;
        const char* refusal;  // after the name; empty when the text is taken
    };
    const Case cases[] = {
        {"Move Overhead", "Move overhead (ms)", "120.9", 120, ""},
        {"Move Overhead", "Move overhead (ms)", " 75 ", 75, ""},
        {"Move Overhead", "Move overhead (ms)", "99999", 50, " takes a whole number from 0 to 5000, not 99999; it stays 50"},
        {"Move Overhead", "Move overhead (ms)", "1e9", 50, " takes a whole number from 0 to 5000, not 1e9; it stays 50"},
        {"Move Overhead", "Move overhead (ms)", "-5", 50, " takes a whole number from 0 to 5000, not -5; it stays 50"},
        {"Hash", "Hash size (MB)", "0", 8, " takes a whole number from 1 to 33554432, not 0; it stays 8"},
        {"Hash", "Hash size (MB)", "1,500", 8, " takes a whole number from 1 to 33554432, not 1,500; it stays 8"},
        {"Hash", "Hash size (MB)", "-99999999999999999999", 8,
         " takes a whole number from 1 to 33554432, not -99999999999999999999; it stays 8"},
        {"Hash", "Hash size (MB)", "64", 64, ""},
    };
    for (const Case& c : cases) {
        for (const Dialect protocol : {Dialect::Uci, Dialect::XBoard}) {
            const char* name = protocol == Dialect::Uci ? c.uciName : c.xboardName;
            // A separate, fresh table is used only to map the protocol's name to its setting, so
            // the lookup cannot touch the recorded one.
            const std::optional<Setting> setting = EngineSettings().find(name, protocol);
            ASSERT_TRUE(setting) << name;
            Recorded recorded(*setting);
            // The expected refusal is empty for a taken value, else the name in this protocol
            // followed by the case's tail.
            const std::string refusal = *c.refusal ? std::string(name) + c.refusal : "";
            EXPECT_EQ(recorded.settings.setFromText(*setting, c.text, protocol), refusal) << name << ' ' << c.text;
            EXPECT_EQ(recorded.settings.number(*setting), c.held) << name << ' ' << c.text;
            // What the setting does is told a value taken once, and nothing of one refused.
            EXPECT_EQ(recorded.given, *c.refusal ? std::vector<long long>{} : std::vector<long long>{c.held})
                << name << ' ' << c.text;
        }
    }
}

// A number set directly is clamped into the range instead of refused: Hash 0 becomes 1 and
// 40000000 becomes 33554432, Threads 1000 becomes 64. The handler sees only the clamped value,
// once.
TEST(EngineSettings, ANumberSetKeepsWithinTheRange) {
    // xboard's "memory" and "cores" say what the machine gives: the engine takes what it can.
    struct Case {
        Setting setting;
        long long given;
        long long held;
    };
    const Case cases[] = {
        {Setting::Hash, 0, 1}, {Setting::Hash, 40000000, 33554432}, {Setting::Threads, 0, 1},
        {Setting::Threads, 1000, 64}, {Setting::Threads, 3, 3},
    };
    for (const Case& c : cases) {
        Recorded fromNumber(c.setting);
        fromNumber.settings.set(c.setting, c.given);
        EXPECT_EQ(fromNumber.given, std::vector<long long>{c.held}) << c.given;
    }
}

// Text refusals: non-numbers, empty text, inf and a MultiPV past 32. Combo choices are
// case-sensitive and exact ("Net", "nnue"), and the refusal lists the choices. A string refuses
// control characters and escapes each one in the message as \x with two hex digits. Under the
// console the name shown is "skill".
TEST(EngineSettings, TextThatIsNoValueChangesNothing) {
    struct Case {
        Setting setting;
        std::string text;
        Dialect protocol;
        const char* refusal;
    };
    const Case cases[] = {
        {Setting::MoveOverhead, "abc", Dialect::Uci, "Move Overhead takes a whole number from 0 to 5000, not abc; it stays 50"},
        {Setting::MoveOverhead, "", Dialect::XBoard, "Move overhead (ms) takes a whole number from 0 to 5000, not ; it stays 50"},
        {Setting::Hash, "x12", Dialect::XBoard, "Hash size (MB) takes a whole number from 1 to 33554432, not x12; it stays 8"},
        {Setting::Threads, "inf", Dialect::Uci, "Threads takes a whole number from 1 to 64, not inf; it stays 1"},
        {Setting::MultiPv, "99999999999", Dialect::Uci, "MultiPV takes a whole number from 1 to 32, not 99999999999; it stays 1"},
        {Setting::SkillLevel, "abc", Dialect::Console, "skill takes a whole number from 0 to 20, not abc; it stays 20"},
        {Setting::Evaluation, "Net", Dialect::XBoard, "Evaluation takes one of classic, net, not Net; it stays net"},
        {Setting::Evaluation, "nnue", Dialect::Uci, "Evaluation takes one of classic, net, not nnue; it stays net"},
        {Setting::EvalFile, std::string("a\0b", 3), Dialect::Uci,
         "EvalFile takes text without control characters, not a\\x00b; it stays qorat.nnue"},
        {Setting::EvalFile, "net\nsetoption", Dialect::Uci,
         "EvalFile takes text without control characters, not net\\x0asetoption; it stays qorat.nnue"},
    };
    for (const Case& c : cases) {
        EngineSettings settings;
        bool called = false;
        // The handler also returns true, but a refused text must never reach it at all.
        settings.bind(c.setting, [&](const SettingValue&) { return called = true; });
        // Both protocols' option lines are kept, so a refusal is shown to leave every value shown
        // unchanged.
        const std::string before = settings.optionLines(Dialect::Uci) + settings.optionLines(Dialect::XBoard);
        EXPECT_EQ(settings.setFromText(c.setting, c.text, c.protocol), c.refusal) << c.text;
        EXPECT_FALSE(called) << c.text;
        EXPECT_EQ(settings.optionLines(Dialect::Uci) + settings.optionLines(Dialect::XBoard), before) << c.text;
    }
}

// UCI takes true and false in any case but not 1. xboard takes 1 and 0 but not true or empty text.
// UCCI takes on, off, 1, 0, true and false but not yes. OwnBook is tested under UCI and Resign
// under the others.
TEST(EngineSettings, EachProtocolTicksABoxInItsOwnWords) {
    // Each box starts the other way from the word's, so that a word taken shows a change and
    // one refused shows none.
    struct Case {
        const char* text;
        Dialect protocol;
        bool taken;
        bool word;  // the state the word means, or the other one's start when refused
    };
    const Case cases[] = {
        {"true", Dialect::Uci, true, true},      {"false", Dialect::Uci, true, false}, {"TRUE", Dialect::Uci, true, true},
        {"1", Dialect::Uci, false, true},        {"1", Dialect::XBoard, true, true},   {"0", Dialect::XBoard, true, false},
        {"true", Dialect::XBoard, false, true},  {"", Dialect::XBoard, false, true},
        {"on", Dialect::Ucci, true, true},       {"1", Dialect::Ucci, true, true},     {"true", Dialect::Ucci, true, true},
        {"off", Dialect::Ucci, true, false},     {"false", Dialect::Ucci, true, false}, {"yes", Dialect::Ucci, false, true},
    };
    for (const Case& c : cases) {
        EngineSettings settings;
        settings.set(Setting::OwnBook, !c.word);
        settings.set(Setting::Resign, !c.word);
        const Setting setting = c.protocol == Dialect::Uci ? Setting::OwnBook : Setting::Resign;
        EXPECT_EQ(settings.setFromText(setting, c.text, c.protocol).empty(), c.taken) << c.text;
        // A taken word leaves the box in the state the word means; a refused one leaves the
        // opposite start.
        EXPECT_EQ(settings.on(setting), c.taken ? c.word : !c.word) << c.text;
    }
}

// Hash 0 under UCCI resets to the default 8, and Threads 0 to the default 1. Skill 0 lies within 0
// to 20, so it is taken as 0. Hash 0 under UCI is refused and keeps 2.
TEST(EngineSettings, UcciZeroIsTheEnginesChoice) {
    // Under UCCI a 0 outside the range is the default; elsewhere a number out of the range is
    // refused, and one within it taken.
    struct Case {
        Setting setting;
        Dialect protocol;
        bool taken;
        long long expected;
    };
    const Case cases[] = {
        {Setting::Hash, Dialect::Ucci, true, 8},  {Setting::Threads, Dialect::Ucci, true, 1},
        {Setting::Hash, Dialect::Uci, false, 2},  {Setting::SkillLevel, Dialect::Ucci, true, 0},
    };
    for (const Case& c : cases) {
        EngineSettings settings;
        // Starting at 2 makes both a reset to the default and a taken 0 show as a change.
        settings.set(c.setting, 2LL);
        EXPECT_EQ(settings.setFromText(c.setting, "0", c.protocol).empty(), c.taken) << static_cast<int>(c.setting);
        EXPECT_EQ(settings.number(c.setting), c.expected) << static_cast<int>(c.setting);
    }
}

TEST(EngineSettings, AChangeThatCannotBeMadeKeepsTheValue) {
    EngineSettings settings;
    // The handler refuses anything above 64, so the 1024 is dropped.
    settings.bind(Setting::Hash, [](const SettingValue& megabytes) { return std::get<long long>(megabytes) <= 64; });
    settings.set(Setting::Hash, 64LL);
    settings.set(Setting::Hash, 1024LL);
    EXPECT_EQ(settings.number(Setting::Hash), 64);
    // The default shown in a spin line is the value held, so a refused change leaves the line at
    // 64.
    EXPECT_NE(settings.optionLines(Dialect::Uci).find("option name Hash type spin default 64 min 1 max 33554432\n"), std::string::npos);
}

// UCI names are found in any case but otherwise exactly, so a trailing space fails. xboard names
// are case-sensitive. Each protocol has its own names: UCCI finds Hash as "HashSize" and Clear
// Hash as "newgame". The empty name is never found.
TEST(EngineSettings, Names) {
    struct Case {
        const char* name;
        Dialect protocol;
        std::optional<Setting> found;
    };
    const Case cases[] = {
        {"move overhead", Dialect::Uci, Setting::MoveOverhead},
        {"CLEAR HASH", Dialect::Uci, Setting::ClearHash},
        {"Book File", Dialect::Uci, Setting::BookFile},
        {"Move Overhead ", Dialect::Uci, std::nullopt},
        {"Search", Dialect::Uci, std::nullopt},
        {"Hash size (MB)", Dialect::Uci, std::nullopt},
        {"Move overhead (ms)", Dialect::XBoard, Setting::MoveOverhead},
        {"move overhead (ms)", Dialect::XBoard, std::nullopt},
        {"Hash size (MB)", Dialect::XBoard, Setting::Hash},
        {"Book file", Dialect::XBoard, Setting::BookFile},
        {"Hash", Dialect::XBoard, std::nullopt},
        {"OwnBook", Dialect::XBoard, std::nullopt},
        {"", Dialect::XBoard, std::nullopt},
        {"evalfile", Dialect::Uci, Setting::EvalFile},
        {"EvalFile", Dialect::XBoard, Setting::EvalFile},
        {"Evaluation", Dialect::XBoard, Setting::Evaluation},
        {"evaluation", Dialect::XBoard, std::nullopt},
        {"newgame", Dialect::Ucci, Setting::ClearHash},
        {"HashSize", Dialect::Ucci, Setting::Hash},
        {"Hash", Dialect::Ucci, std::nullopt},
        {"search", Dialect::Ucci, std::nullopt},
    };
    const EngineSettings settings;
    for (const Case& c : cases) EXPECT_EQ(settings.find(c.name, c.protocol), c.found) << c.name;
    // Understood, but never offered: xboard's "memory" is the one table setting it shows.
    EXPECT_EQ(settings.optionLines(Dialect::XBoard).find("Hash size"), std::string::npos);
}

TEST(EngineSettings, LinesShowTheValuesAsTheyStand) {
    EngineSettings settings;
    std::string book;
    // follow makes BookFile's shown value the function's result at each optionLines call, so
    // changing book alone changes the lines.
    settings.follow(Setting::BookFile, [&] { return book; });
    settings.set(Setting::MoveOverhead, 120LL);
    settings.set(Setting::Search, std::string("mtd"));
    settings.set(Setting::OwnBook, false);
    settings.set(Setting::HashTable, false);
    struct Case {
        Dialect protocol;
        const char* line;
    };
    // UCI lines give a spin's default, min and max, a check as false or true, and a button with no
    // default, with an empty string shown as <empty>. xboard lines give a spin's value, min and
    // max, a combo's choices separated by "///" with the one held starred, a check as 0 or 1, and
    // an empty file as nothing after -file.
    const Case cases[] = {
        {Dialect::Uci, "option name Move Overhead type spin default 120 min 0 max 5000\n"},
        {Dialect::Uci, "option name OwnBook type check default false\n"},
        {Dialect::Uci, "option name Book File type string default <empty>\n"},
        {Dialect::Uci, "option name Clear Hash type button\n"},
        {Dialect::XBoard, "feature option=\"Move overhead (ms) -spin 120 0 5000\"\n"},
        {Dialect::XBoard, "feature option=\"Search -combo pvs /// *mtd /// alphabeta /// negascout\"\n"},
        {Dialect::XBoard, "feature option=\"Hash table -check 0\"\n"},
        {Dialect::XBoard, "feature option=\"Book file -file \"\n"},
    };
    for (const Case& c : cases) EXPECT_NE(settings.optionLines(c.protocol).find(c.line), std::string::npos) << c.line;

    // The book shown is the one in use, its unprintable bytes escaped.
    book = "/books/\x1b.dat";
    EXPECT_NE(settings.optionLines(Dialect::Uci).find("option name Book File type string default /books/\\x1b.dat\n"),
              std::string::npos);
    EXPECT_NE(settings.optionLines(Dialect::XBoard).find("feature option=\"Book file -file /books/\\x1b.dat\"\n"),
              std::string::npos);
}

TEST(EngineSettings, AButtonIsPressedWhateverTheText) {
    EngineSettings settings;
    int presses = 0;
    settings.bind(Setting::ClearHash, [&](const SettingValue&) { return ++presses > 0; });
    // A button is pressed for any text, even the empty one, and each press is taken with no
    // refusal.
    for (const char* text : {"", "true", "anything"}) EXPECT_EQ(settings.setFromText(Setting::ClearHash, text, Dialect::Uci), "");
    EXPECT_EQ(presses, 3);
}

}  // namespace
}  // namespace qorat
