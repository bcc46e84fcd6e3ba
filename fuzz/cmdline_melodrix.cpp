// MELODRIX's command line: switches, volume, buffer size and set-up text.
// No song file is at hand, so no run goes resident.
#include <cstdint>
#include <string>

#include "fuzz/cmdline.h"
#include "fuzz/harness.h"
#include "music/melodrix.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::init();
    auto words = fuzz::splitWords(std::string_view(reinterpret_cast<const char*>(data), size));
    words.insert(words.begin(), "MELODRIX");
    std::vector<std::string> rest;
    if (!fuzz::hostOptions(words, rest)) return 0;
    std::vector<const char*> argv{"MELODRIX"};
    for (auto& w : rest) argv.push_back(w.c_str());
    const music::MelodrixArgs args = music::parseMelodrixArgs(static_cast<int>(argv.size()), argv.data());
    music::melodrixSongName(args.fileArg);
    uint16_t bufferSize = 0;
    for (uint16_t length : {uint16_t{0}, uint16_t{100}, uint16_t{30000}, uint16_t{60000}, uint16_t{65535}})
        music::melodrixBufferSize(args, length, bufferSize);
    pc::Machine& m = fuzz::freshMachine();
    fuzz::installScript(m, "2000 end\n");
    fuzz::runProgram(music::melodrixMain, "MELODRIX", rest);
    return 0;
}
