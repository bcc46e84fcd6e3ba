// VELMORA4's command line: the host's options and the program's letter.
// Programs it would start cannot be found (the harness empties PATH).
#include <cstdint>

#include "fuzz/cmdline.h"
#include "fuzz/programs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::programCommandLine(data, size, "VELMORA4", fuzz::runVelmora4,
                             "1000 key X\n1500 key X\n2000 key Esc\n2500 key X\n5000 end\n");
    return 0;
}
