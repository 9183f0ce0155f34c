// What the command line decides before anything is built.
#include "control/launch.h"

#include <cstring>

namespace qorat {

Launch readLaunch(int argc, const char* const* argv) {
    Launch launch;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-xboard") == 0) launch.protocol = "xboard";
        if (std::strcmp(argv[i], "-uci") == 0) launch.protocol = "uci";
        if (std::strcmp(argv[i], "-ucci") == 0) launch.protocol = "ucci";
        launch.frontEnd = launch.frontEnd || launch.protocol != nullptr || std::strcmp(argv[i], "-cxboard") == 0;
    }
    return launch;
}

}  // namespace qorat
