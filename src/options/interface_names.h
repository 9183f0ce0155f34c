// The values the option "interface" takes: one reading for every observer of it, so that a
// value none knows leaves the protocol whole, its output and its mode alike.
#pragma once

#include <string_view>

namespace qorat {

// The console's protocol, cxboard's, xboard's, UCI's and UCCI's.
inline bool isInterfaceName(std::string_view value) {
    return value == "user" || value == "cxboard" || value == "xboard" || value == "uci" ||
           value == "ucci";
}

}  // namespace qorat
