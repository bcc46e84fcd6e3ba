// BLASTER: the value parsed as MELODRIX parses it, directly and from the
// environment, and the card looked for at the port it names.
// Input: the value.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/harness.h"
#include "music/melodrix.h"
#include "music/player.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::init();
    const std::string value(reinterpret_cast<const char*>(data), size);
    fuzz::freshMachine();
    music::SoundCardSettings settings;
    if (music::parseBlasterValue(value, settings) == 0) {
        music::soundCardSettings = settings;
        music::detectCard();
    }
    if (value.find('\0') == std::string::npos) {
        setenv("BLASTER", value.c_str(), 1);
        music::readBlasterVariable();
        unsetenv("BLASTER");
    }
    music::soundCardSettings = music::SoundCardSettings{};
    return 0;
}
