// The net built into the program: the repository's qorat.nnue at build time, so that the
// program plays with it wherever it is copied and started.
#pragma once

#include <span>

namespace qorat {

// The bytes of the net file built in; none when the program was built without one.
std::span<const unsigned char> embeddedNetBytes();

}  // namespace qorat
