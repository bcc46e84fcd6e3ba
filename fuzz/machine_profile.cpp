// Machine profiles: the words applied as VELMORA_MACHINE gives them, and a
// machine made from every profile that is accepted (with the virtual clock
// and no audio device), its DOS version, BLASTER and each offered mode set.
// Input: the words.
#include <cstdint>
#include <stdexcept>
#include <string>

#include "draw/sv.h"
#include "fuzz/harness.h"
#include "pc/dos.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::init();
    pc::Profile p;
    if (!p.applyWords(std::string_view(reinterpret_cast<const char*>(data), size)).empty()) return 0;
    p.clock = pc::ClockKind::Virtual;
    p.audio = pc::AudioKind::None;
    pc::installMachine(nullptr);
    try {
        pc::Machine m = pc::Machine::create(p);
        pc::installMachine(&m);
        pc::dosVersion(m);
        pc::dosGetEnv(m, "BLASTER");
        SV_vgacard();
        SV_vesabiosexists();
        for (int i = 0; i < p.modeCount && i < static_cast<int>(p.modes.size()); ++i) SV_setgmode(p.modes[i]);
        SV_setgmode(0x13);
        pc::installMachine(nullptr);
    } catch (const std::runtime_error&) {
        pc::installMachine(nullptr);
    }
    return 0;
}
