// The configuration files as the settings program takes them: loaded at
// start-up, then the screen of one letter (chosen by the input) showing the
// fields, a few keys, and a save when something changed.
// Input: a selector part (its first byte picks the letter), VM4A.CFG, VM4B.CFG.
#include <cstdint>
#include <cstring>

#include "fuzz/harness.h"
#include "fuzz/programs.h"

namespace {

constexpr char kLetters[] = "MSNPDEWITRGHA";

// Letters of settings (A, Z, digits), then Esc to leave each screen.
constexpr const char* kScript =
    "800 key A\n900 key 1\n1000 key Enter\n1300 key Esc\n1600 key Esc\n1900 key B\n2000 key 0\n"
    "2100 key Enter\n2400 key Esc\n2700 key Esc\n3000 key X\n6000 end\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::init();
    const auto parts = fuzz::splitParts(data, size, 3);
    const size_t pick = parts[0].empty() ? 0 : static_cast<uint8_t>(parts[0][0]);
    const char letter[2] = {kLetters[pick % (sizeof kLetters - 1)], 0};
    fuzz::writeFile("VM4A.CFG", parts[1]);
    fuzz::writeFile("VM4B.CFG", parts[2]);
    pc::Machine& m = fuzz::freshMachine();
    fuzz::installScript(m, kScript);
    fuzz::runVm4menus({letter});
    return 0;
}
