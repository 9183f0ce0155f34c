// The table of the engine settings the front ends offer, and how each protocol names, shows
// and reads them.
#include "player/engine_settings.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "board/notation.h"
#include "nnue/net_file.h"
#include "options/number_text.h"
#include "options/options.h"
#include "search/modern_engine.h"
#include "search/search_pool.h"
#include "search/skill.h"
#include "search/time_manager.h"

namespace qorat {

namespace {

// A setting's name under one protocol and its place among the lines that protocol is sent;
// without a name the protocol has no such setting, at place 0 it understands it unasked.
struct Offer {
    const char* name = nullptr;
    int place = 0;
};

// Whether a change alters what the engine searches with, or only how the game is played.
enum class Reach : std::uint8_t { Play, Search };

// Where a setting's value lives: in the table, or in the option store under its console name,
// as the console has always kept it, with the words that store a check's states there.
struct Home {
    bool optionStore = false;
    const char* onWord = nullptr;
    const char* offWord = nullptr;
    // How the store's text reads: on unless it is the off word (the book), or on only when
    // it is the on word or was never set (the table).
    bool onUnlessOffWord = false;
};

constexpr Home InTable{};

struct Row {
    Setting setting;
    Reach reach;
    // The console's name, for "set NAME VALUE"; none where the console has no such setting.
    const char* console;
    Offer uci;
    Offer xboard;
    // UCCI's one lower-case word, which the Chinese front ends translate themselves.
    Offer ucci;
    SettingType type;
    Home home;
};

using enum Setting;

// Every setting once, in the order of the enum. The table's size is offered to xboard only
// as "memory", which xboard sends before every game and which would undo a size chosen in
// the engine's settings; "Hash size (MB)" is still understood, from scripts that send it.
// Hash's default is the size the engine's table starts with; its most, more than any machine
// has, each machine refusing what it cannot give. Ponder only tells that the front end may ask for pondering. The net's
// file comes before the choice of the net, so that a front end that sends the settings in
// the order shown names the file before the net is read. UCCI's button for a new game or
// position, newgame, clears the table as Clear Hash does.
constexpr Row table[] = {
    // setting     reaches        console     UCI name, place       xboard name, place         UCCI name, place  type: default, range       home
    {Hash,         Reach::Search, "hashSize", {"Hash", 1},          {"Hash size (MB)", 0},     {"hashsize", 1},  Spin{ModernEngine::DefaultTableMegabytes, 1, ModernEngine::MaxTableMegabytes}, InTable},
    {Threads,      Reach::Search, "threads",  {"Threads", 2},       {},                        {"threads", 2},   Spin{1, 1, SearchPool::MaxThreads}, InTable},
    {Ponder,       Reach::Play,   nullptr,    {"Ponder", 3},        {},                        {"ponder", 3},    Check{false}, InTable},
    {MoveOverhead, Reach::Play,   nullptr,    {"Move Overhead", 4}, {"Move overhead (ms)", 5}, {},               Spin{TimeManager::DefaultMoveOverhead, 0, 5000}, InTable},
    {OwnBook,      Reach::Play,   nullptr,    {"OwnBook", 5},       {},                        {"usebook", 4},   Check{true}, InTable},
    {BookFile,     Reach::Search, "bookFile", {"Book File", 6},     {"Book file", 4},          {"bookfiles", 5}, Text{"", true}, {true}},
    {ClearHash,    Reach::Play,   nullptr,    {"Clear Hash", 7},    {},                        {"newgame", 10},  Button{}, InTable},
    {Search,       Reach::Search, "search",   {},                   {"Search", 1},             {},               Combo{"pvs", "pvs mtd alphabeta negascout"}, {true}},
    {HashTable,    Reach::Search, "hash",     {},                   {"Hash table", 2},         {},               Check{true}, {true, "on", "off", false}},
    {OpeningBook,  Reach::Search, "useOpeningBook", {},             {"Opening book", 3},       {},               Check{true}, {true, "y", "n", true}},
    {Resign,       Reach::Play,   nullptr,    {},                   {"Resign", 6},             {"resign", 6},    Check{false}, InTable},
    {OfferDraw,    Reach::Play,   nullptr,    {},                   {"Offer draw", 7},         {},               Check{false}, InTable},
    {MultiPv,      Reach::Search, "multipv",  {"MultiPV", 8},       {"MultiPV", 8},            {},               Spin{1, 1, SearchPool::MaxMultiPv}, InTable},
    {SkillLevel,   Reach::Search, "skill",    {"Skill Level", 9},   {"Skill Level", 9},        {"skill", 7},     Spin{Skill::MaxLevel, 0, Skill::MaxLevel}, InTable},
    {LimitStrength, Reach::Search, nullptr,   {"UCI_LimitStrength", 10}, {},                   {},               Check{false}, InTable},
    {Elo,          Reach::Search, nullptr,    {"UCI_Elo", 11},      {},                        {},               Spin{Skill::HighestElo, Skill::LowestElo, Skill::HighestElo}, InTable},
    {ShowWdl,      Reach::Play,   nullptr,    {"UCI_ShowWDL", 12},  {},                        {},               Check{false}, InTable},
    {EvalFile,     Reach::Search, "evalFile", {"EvalFile", 13},     {"EvalFile", 10},          {"evalfile", 8},  Text{DefaultNetFile, true}, InTable},
    {Evaluation,   Reach::Search, "evaluation", {"Evaluation", 14}, {"Evaluation", 11},        {"evaluation", 9}, Combo{"net", "classic net"}, InTable},
    // Told to UCI front ends that play several variants, which ask for it to know ours.
    {Variant,      Reach::Play,   nullptr,    {"UCI_Variant", 15},  {},                        {},               Combo{"xiangqi", "xiangqi"}, InTable},
};

constexpr std::size_t SettingCount = std::size(table);

constexpr bool inEnumOrder() {
    for (std::size_t i = 0; i < SettingCount; ++i)
        if (table[i].setting != static_cast<Setting>(i)) return false;
    return true;
}
static_assert(inEnumOrder(), "each setting's row stands at its place in the enum");

// Each protocol's places run from 1 up, each taken once.
constexpr bool placesInSequence(Offer Row::*offer) {
    int listed = 0;
    for (const Row& row : table) listed += (row.*offer).place > 0 ? 1 : 0;
    for (int place = 1; place <= listed; ++place) {
        int taken = 0;
        for (const Row& row : table) taken += (row.*offer).place == place ? 1 : 0;
        if (taken != 1) return false;
    }
    return true;
}
static_assert(placesInSequence(&Row::uci) && placesInSequence(&Row::xboard) && placesInSequence(&Row::ucci),
              "places run 1, 2, 3, ... once each");

template <class... Cases>
struct Overloaded : Cases... {
    using Cases::operator()...;
};
template <class... Cases>
Overloaded(Cases...) -> Overloaded<Cases...>;

std::size_t indexOf(Setting setting) { return static_cast<std::size_t>(setting); }

const Row& rowOf(Setting setting) { return table[indexOf(setting)]; }

const Offer& offerOf(const Row& row, Dialect protocol) {
    return protocol == Dialect::Uci ? row.uci : protocol == Dialect::Ucci ? row.ucci : row.xboard;
}

std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::vector<std::string_view> choicesOf(const Combo& combo) {
    std::vector<std::string_view> choices;
    for (std::string_view rest = combo.choices; !rest.empty();) {
        const std::size_t space = std::min(rest.find(' '), rest.size());
        if (space > 0) choices.push_back(rest.substr(0, space));
        rest.remove_prefix(std::min(space + 1, rest.size()));
    }
    return choices;
}

SettingValue initialValue(const SettingType& type) {
    return std::visit(Overloaded{[](const Spin& spin) -> SettingValue { return spin.initial; },
                                 [](const Check& check) -> SettingValue { return check.initial; },
                                 [](const Combo& combo) -> SettingValue { return std::string(combo.initial); },
                                 [](const Text& text) -> SettingValue { return std::string(text.initial); },
                                 [](const Button&) -> SettingValue { return std::monostate{}; }},
                      type);
}

// The rows the protocol offers, in their places.
std::vector<const Row*> offered(Dialect protocol) {
    std::vector<const Row*> rows;
    for (const Row& row : table)
        if (offerOf(row, protocol).place > 0) rows.push_back(&row);
    std::sort(rows.begin(), rows.end(),
              [&](const Row* a, const Row* b) { return offerOf(*a, protocol).place < offerOf(*b, protocol).place; });
    return rows;
}

}  // namespace

EngineSettings::EngineSettings() : handlers(SettingCount), followed(SettingCount) {
    for (const Row& row : table) values.push_back(initialValue(row.type));
}

void EngineSettings::bind(Setting setting, Handler handler) { handlers[indexOf(setting)] = std::move(handler); }

void EngineSettings::follow(Setting setting, std::function<SettingValue()> current) {
    followed[indexOf(setting)] = std::move(current);
}

void EngineSettings::set(Setting setting, SettingValue value) {
    const std::size_t i = indexOf(setting);
    if (value.index() != values[i].index()) throw std::logic_error("a setting set to a value of another type");
    const Row& row = rowOf(setting);
    // The store tells the engine, which observes it, as when the console sets it.
    if (row.home.optionStore) {
        if (const bool* on = std::get_if<bool>(&value))
            options.set(row.console, *on ? row.home.onWord : row.home.offWord);
        else
            options.set(row.console, std::get<std::string>(value));
        return;
    }
    // The one clamp of every way a number reaches the setting.
    if (const Spin* spin = std::get_if<Spin>(&row.type)) value = std::clamp(std::get<long long>(value), spin->low, spin->high);
    if (handlers[i] && !handlers[i](value)) return;
    values[i] = std::move(value);
}

bool EngineSettings::inOptionStore(Setting setting) { return rowOf(setting).home.optionStore; }

std::string EngineSettings::setFromText(Setting setting, const std::string& text, Dialect protocol) {
    const Row& row = rowOf(setting);
    const std::string name = protocol == Dialect::Console ? row.console : offerOf(row, protocol).name;
    // A refusal names the setting, says what it takes, and that it keeps the value it has.
    const auto refuse = [&](const std::string& takes) {
        return name + " takes " + takes + ", not " + printableText(text) + "; it stays " + shown(setting, protocol);
    };
    using Read = std::optional<SettingValue>;
    std::string wanted;
    const Read value = std::visit(
        Overloaded{[&](const Spin& spin) -> Read {
                       wanted = "a whole number from " + std::to_string(spin.low) + " to " + std::to_string(spin.high);
                       const std::optional<long long> number = readWholeNumberOnly(text);
                       // Under UCCI a 0 the range lacks (the table's size, the threads) leaves
                       // the choice to the engine: its default.
                       if (number && protocol == Dialect::Ucci && *number == 0 && spin.low > 0) return Read(spin.initial);
                       if (!number || *number < spin.low || *number > spin.high) return std::nullopt;
                       return *number;
                   },
                   [&](const Check&) -> Read {
                       // UCCI's front ends write a check's state in any of these words.
                       if (protocol == Dialect::Ucci) {
                           wanted = "true, on or 1, or false, off or 0";
                           if (text == "true" || text == "on" || text == "1") return true;
                           if (text == "false" || text == "off" || text == "0") return false;
                           return std::nullopt;
                       }
                       const char* on = protocol == Dialect::Uci ? "true" : protocol == Dialect::XBoard ? "1" : "on";
                       const char* off = protocol == Dialect::Uci ? "false" : protocol == Dialect::XBoard ? "0" : "off";
                       wanted = std::string(on) + " or " + off;
                       // UCI's words are matched in either case, as its names are.
                       const std::string word = protocol == Dialect::Uci ? lowerCase(text) : text;
                       if (word != on && word != off) return std::nullopt;
                       return word == on;
                   },
                   [&](const Combo& combo) -> Read {
                       const std::vector<std::string_view> choices = choicesOf(combo);
                       for (std::string_view choice : choices) wanted += (wanted.empty() ? "" : ", ") + std::string(choice);
                       wanted = "one of " + wanted;
                       if (std::find(choices.begin(), choices.end(), text) == choices.end()) return std::nullopt;
                       return text;
                   },
                   // No line of a front end's holds a control character; a path with one names no file.
                   [&](const Text&) -> Read {
                       wanted = "text without control characters";
                       if (std::any_of(text.begin(), text.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; }))
                           return std::nullopt;
                       return text;
                   },
                   [&](const Button&) -> Read { return std::monostate{}; }},
        row.type);
    if (!value) return refuse(wanted);
    set(setting, *value);
    return "";
}

std::string EngineSettings::shown(Setting setting, Dialect protocol) const {
    return std::visit(Overloaded{[](long long number) { return std::to_string(number); },
                                 [&](bool on) {
                                     if (protocol == Dialect::Uci || protocol == Dialect::Ucci)
                                         return std::string(on ? "true" : "false");
                                     if (protocol == Dialect::XBoard) return std::string(on ? "1" : "0");
                                     return std::string(on ? "on" : "off");
                                 },
                                 [](const std::string& text) { return text.empty() ? std::string("empty") : printableText(text); },
                                 [](std::monostate) { return std::string(); }},
                      current(setting));
}

std::optional<Setting> EngineSettings::find(const std::string& name, Dialect protocol) const {
    // The console's names are matched exactly, as its "set" stores them.
    if (protocol == Dialect::Console) {
        for (const Row& row : table)
            if (row.console != nullptr && name == row.console) return row.setting;
        return std::nullopt;
    }
    const bool anyCase = protocol != Dialect::XBoard;
    const std::string wanted = anyCase ? lowerCase(name) : name;
    for (const Row& row : table) {
        const char* own = offerOf(row, protocol).name;
        if (own != nullptr && wanted == (anyCase ? lowerCase(own) : own)) return row.setting;
    }
    return std::nullopt;
}

SettingValue EngineSettings::current(Setting setting) const {
    const std::size_t i = indexOf(setting);
    if (followed[i]) return followed[i]();
    const Row& row = rowOf(setting);
    if (!row.home.optionStore) return values[i];
    const std::string stored = options.get(row.console);
    if (!std::holds_alternative<bool>(values[i])) return stored;
    if (row.home.onUnlessOffWord) return stored != row.home.offWord;
    return stored.empty() || stored == row.home.onWord;
}

long long EngineSettings::number(Setting setting) const { return std::get<long long>(current(setting)); }

bool EngineSettings::on(Setting setting) const { return std::get<bool>(current(setting)); }

std::string EngineSettings::text(Setting setting) const { return std::get<std::string>(current(setting)); }

bool EngineSettings::reachesSearch(Setting setting) const { return rowOf(setting).reach == Reach::Search; }

std::string EngineSettings::ucciOptionLine(Setting setting) const {
    // "option NAME type T [min N] [max N] [var V ...] [default D]": the default last.
    const Row& row = rowOf(setting);
    const std::string described = std::visit(
        Overloaded{[&](const Spin& spin) {
                       return "spin min " + std::to_string(spin.low) + " max " + std::to_string(spin.high) +
                              " default " + std::to_string(number(setting));
                   },
                   [&](const Check&) { return std::string("check default ") + (on(setting) ? "true" : "false"); },
                   [&](const Combo& combo) {
                       std::string line = "combo";
                       for (std::string_view choice : choicesOf(combo)) line += " var " + std::string(choice);
                       return line + " default " + text(setting);
                   },
                   // An empty text has no default to show.
                   [&](const Text&) {
                       const std::string value = printableText(text(setting));
                       return "string" + (value.empty() ? std::string() : " default " + value);
                   },
                   [&](const Button&) { return std::string("button"); }},
        row.type);
    return "option " + std::string(row.ucci.name) + " type " + described + "\n";
}

std::string EngineSettings::optionLines(Dialect protocol) const {
    const bool uci = protocol == Dialect::Uci;
    std::string lines;
    for (const Row* row : offered(protocol)) {
        const Setting setting = row->setting;
        if (protocol == Dialect::Ucci) {
            lines += ucciOptionLine(setting);
            continue;
        }
        const std::string described = std::visit(
            Overloaded{[&](const Spin& spin) {
                           // UCI names each number; xboard gives them in this order.
                           std::string line = uci ? "spin default " : "-spin ";
                           line += std::to_string(number(setting));
                           line += uci ? " min " : " ";
                           line += std::to_string(spin.low);
                           line += uci ? " max " : " ";
                           line += std::to_string(spin.high);
                           return line;
                       },
                       [&](const Check&) {
                           return uci ? std::string("check default ") + (on(setting) ? "true" : "false")
                                      : std::string("-check ") + (on(setting) ? "1" : "0");
                       },
                       // xboard marks the choice in force with a star.
                       [&](const Combo& combo) {
                           const std::string current = text(setting);
                           std::string line = uci ? "combo default " + current : "-combo";
                           for (std::string_view choice : choicesOf(combo)) {
                               const std::string name(choice);
                               if (uci)
                                   line += " var " + name;
                               else
                                   line += (line == "-combo" ? " " : " /// ") + (name == current ? "*" + name : name);
                           }
                           return line;
                       },
                       // UCI has no file type, and writes an empty text so.
                       [&](const Text& kind) {
                           const std::string value = printableText(text(setting));
                           if (uci) return "string default " + (value.empty() ? std::string("<empty>") : value);
                           return std::string(kind.file ? "-file " : "-string ") + value;
                       },
                       [&](const Button&) { return std::string(uci ? "button" : "-button"); }},
            row->type);
        lines += uci ? "option name " : "feature option=\"";
        lines += offerOf(*row, protocol).name;
        lines += uci ? " type " : " ";
        lines += described;
        lines += uci ? "\n" : "\"\n";
    }
    return lines;
}

}  // namespace qorat
