// Input scripts: parsed as the host parses them, installed into a machine,
// and every event delivered, a program reading the keys as they come.
// Input: the script.
#include <cstdint>
#include <string>

#include "fuzz/harness.h"
#include "pc/keyboard.h"
#include "pc/script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::init();
    pc::Script script;
    std::string error;
    if (!pc::parseScript(std::string_view(reinterpret_cast<const char*>(data), size), script, error)) return 0;
    pc::Machine& m = fuzz::freshMachine();
    if (!pc::installScript(m, script, error)) return 0;
    while (pc::nextScriptEventNs(m) != UINT64_MAX) {
        if (!pc::deliverNextScriptEvent(m)) pc::popKey(m);
    }
    return 0;
}
