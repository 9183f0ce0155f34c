// The modern search's table size and evaluation, as the settings choose them.
#include "search/modern_engine.h"

#include <cstdio>
#include <utility>

#include "board/notation.h"

namespace qorat {

ModernEngine::ModernEngine(const Board& game, EngineOutput& out)
    : output(out), searchTable(DefaultTableMegabytes), searchPool(searchTable, game) {}

bool ModernEngine::resizeTable(int megabytes) {
    // A search under way keeps the table it has.
    if (searchTable.resize(static_cast<std::size_t>(megabytes))) return true;
    output.reportProblem("Not enough memory for a " + std::to_string(megabytes) + " MB table; it keeps its " +
                         std::to_string(searchTable.megabytes()) + " MB");
    return false;
}

bool ModernEngine::useNet(bool on) {
    if (!on) {
        searchPool.useNet(nullptr);
        netOn = false;
        evaluationText = ClassicText;
        return true;
    }
    NetLoad load = loadNet(netFile);
    if (!load.net) {
        output.reportProblem(load.problem + (netOn ? "; the net stays as it was" : "; the evaluation stays classic"));
        return false;
    }
    takeNet(load);
    return true;
}

void ModernEngine::useNetIfFound() {
    NetLoad load = loadNet(netFile);
    if (load.net) takeNet(load);
}

void ModernEngine::takeNet(NetLoad& load) {
    char checksum[17];
    std::snprintf(checksum, sizeof checksum, "%016llx", static_cast<unsigned long long>(load.checksum));
    evaluationText = "Evaluation: net " + printableText(load.source) + ", checksum " + checksum;
    searchPool.useNet(std::move(load.net));
    netOn = true;
}

bool ModernEngine::setNetFile(const std::string& name) {
    const std::string before = netFile;
    netFile = name;
    // A file is read only when its net is to be used.
    if (!netOn || useNet(true)) return true;
    netFile = before;
    return false;
}

}  // namespace qorat
