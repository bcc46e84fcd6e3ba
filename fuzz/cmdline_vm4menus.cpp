// VM4MENUS's command line: the host's options and the program's letter (a
// settings screen or page).
#include <cstdint>

#include "fuzz/cmdline.h"
#include "fuzz/programs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::programCommandLine(data, size, "VM4MENUS", fuzz::runVm4menus,
                             "1000 key X\n1500 key X\n2000 key Esc\n2500 key X\n5000 end\n");
    return 0;
}
