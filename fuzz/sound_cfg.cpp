// SOUND.CFG: read by MELODRIX when BLASTER gives no card (the card then
// looked for at the port it names) and by TQLIBX's set-up check.
// Input: the file.
#include <cstdint>
#include <string>

#include "fuzz/harness.h"
#include "music/melodrix.h"
#include "music/player.h"
#include "music/tqlibx.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::init();
    fuzz::writeFile("SOUND.CFG", std::string_view(reinterpret_cast<const char*>(data), size));
    // No card in the profile: BLASTER is not set, the file is read.
    fuzz::freshMachine("sb=none");
    music::MelodrixArgs args;
    args.messagesOff = true;
    music::readSoundSettings(args);
    music::detectCard();
    tq_setup("", 0);
    music::soundCardSettings = music::SoundCardSettings{};
    return 0;
}
