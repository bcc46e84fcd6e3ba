// The configuration files as the show runner takes them: VM4A.CFG and
// VM4B.CFG loaded at start-up, then one show started from the command line,
// reading its fields, and ended by a key; the menu follows. The show is
// picked by the input's bytes, so every show meets every kind of record
// and an input always runs the same one.
// Input: the two files as parts (see splitParts).
#include <cstdint>

#include "fuzz/harness.h"
#include "fuzz/programs.h"

namespace {

// The shows, by letter.
constexpr const char* kShows[] = {"M", "S", "N", "P", "D", "E", "W", "I", "T", "R"};

// A key ends the show; the menu's X (Exit) ends the program; the end of
// the script ends whatever still runs.
constexpr const char* kScript = "1500 key X\n2000 key X\n2500 key X\n3000 key Esc\n3500 key X\n6000 end\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::init();
    const auto parts = fuzz::splitParts(data, size, 2);
    fuzz::writeFile("VM4A.CFG", parts[0]);
    fuzz::writeFile("VM4B.CFG", parts[1]);
    unsigned sum = 0;
    for (size_t i = 0; i < size; ++i) sum += data[i];
    pc::Machine& m = fuzz::freshMachine();
    fuzz::installScript(m, kScript);
    fuzz::runVelmora4({kShows[sum % (sizeof kShows / sizeof kShows[0])]});
    return 0;
}
