#include <cstdint>

#include "fuzz/harness.h"
#include "fuzz/programs.h"

// The show runner's current choice; a run ends with it set.
extern int16_t ch;

int fuzz::runVelmora4(const std::vector<std::string>& args) {
    ch = 0;
    return runProgram(velmora4FileMain, "VELMORA4", args);
}
