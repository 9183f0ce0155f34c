// The modern search as the program holds it: its table, the pool of threads that search over
// it, and the net it may evaluate with.
#pragma once

#include <cstddef>
#include <string>

#include "board/board.h"
#include "nnue/net_file.h"
#include "search/search_pool.h"
#include "search/search_table.h"
#include "thinking/seams.h"

namespace qorat {

class ModernEngine final {
public:
    // The table's megabytes until a size is set, and the most that is ever asked of a machine
    // (32 TiB): whether this one can give a size is told when the table is sized, and a size
    // it cannot give is refused with the reason.
    static constexpr int DefaultTableMegabytes = 8;
    static constexpr int MaxTableMegabytes = 1 << 25;

    // Searches the game's board; a setting it cannot carry out is told to the output.
    ModernEngine(const Board& game, EngineOutput& output);
    ModernEngine(const ModernEngine&) = delete;
    ModernEngine& operator=(const ModernEngine&) = delete;

    // Sizes the table, in megabytes, from the next search on; false, the table kept and the
    // reason told, when the machine cannot give it.
    bool resizeTable(int megabytes);
    // Evaluates with the net of the net file, or with the hand-written evaluation; false,
    // the evaluation kept and the reason told, when the file holds no net.
    bool useNet(bool on);
    // The file the net is read from. While the net is in use, the new file's net takes over
    // at once: false, the net kept and the reason told, when it holds none.
    bool setNetFile(const std::string& name);
    // Evaluates with the net of the net file when it holds one, and says nothing otherwise:
    // the net where one is installed, the hand-written evaluation where none is.
    void useNetIfFound();
    bool netInUse() const { return netOn; }
    // Which evaluation plays, in words: the net with where it was read and its checksum, or
    // the hand-written evaluation.
    const std::string& evaluationInUse() const { return evaluationText; }

    SearchPool& pool() { return searchPool; }

private:
    EngineOutput& output;
    SearchTable searchTable;
    SearchPool searchPool;
    // Takes up a net read.
    void takeNet(NetLoad& load);

    std::string netFile = DefaultNetFile;
    bool netOn = false;
    std::string evaluationText = ClassicText;
    static constexpr const char* ClassicText = "Evaluation: classic, hand-written";
};

}  // namespace qorat
