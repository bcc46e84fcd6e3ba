// The main menu's pictures: VM4LOGO.LGO (header, palette marker and
// palette, run-length data) and VM4MENU.LGO, read and drawn as the menu
// draws them in 640x480.
// Input: the two files as parts (see splitParts).
#include <cstdint>

#include "draw/sv.h"
#include "fuzz/harness.h"
#include "runner/menu.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::init();
    const auto parts = fuzz::splitParts(data, size, 2);
    fuzz::writeFile("VM4LOGO.LGO", parts[0]);
    fuzz::writeFile("VM4MENU.LGO", parts[1]);
    pc::Machine& m = fuzz::freshMachine();
    fuzz::installScript(m, "100 key Esc\n200 key Esc\n5000 end\n");
    try {
        SV_setgmode(0x101);
        getLogo();
    } catch (const fuzz::ProgramExit&) {
    }
    return 0;
}
