// The net built into the program: the assembler includes the file's bytes as they are.
#include "nnue/embedded_net.h"

#ifdef QORAT_EMBEDDED_NET
// Aligned as the net's rows are read, though they are copied out before use.
__asm__(".pushsection .rodata\n"
        ".balign 64\n"
        ".globl qoratEmbeddedNet\n"
        "qoratEmbeddedNet:\n"
        ".incbin \"" QORAT_EMBEDDED_NET "\"\n"
        ".globl qoratEmbeddedNetEnd\n"
        "qoratEmbeddedNetEnd:\n"
        ".popsection\n");
extern "C" const unsigned char qoratEmbeddedNet[];
extern "C" const unsigned char qoratEmbeddedNetEnd[];
#endif

namespace qorat {

std::span<const unsigned char> embeddedNetBytes() {
#ifdef QORAT_EMBEDDED_NET
    return {qoratEmbeddedNet, qoratEmbeddedNetEnd};
#else
    return {};
#endif
}

}  // namespace qorat
