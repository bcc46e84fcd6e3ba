// Input scripts: one event per line, "MS ACTION ARGS", MS the machine time in
// milliseconds since start. They drive the host in tests, demos and
// recordings; the events are kept in the machine and delivered when the
// machine clock reaches them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pc/machine.h"

namespace pc {

struct Script {
    std::vector<ScriptEvent> events;
    std::string text;  // shot file names, NUL-separated
    bool hasEnd = false;
};

/// Parses a script. On an error returns false and sets `error` to
/// "line N: what is wrong".
bool parseScript(std::string_view source, Script& out, std::string& error);
/// Reads and parses a script file; `error` names the file and line.
bool loadScriptFile(const std::string& path, Script& out, std::string& error);
/// Copies a parsed script into the machine. False when it does not fit.
bool installScript(Machine& m, const Script& script, std::string& error);

/// Machine time of the next undelivered event; UINT64_MAX when none is left.
uint64_t nextScriptEventNs(Machine& m);
/// Delivers the next event. False (and the event stays next) when it is a
/// key and the keyboard buffer is full, or when no event is left.
bool deliverNextScriptEvent(Machine& m);
/// Delivers every event due at `nowNs` (used by the host with the real clock).
void deliverDueScriptEvents(Machine& m, uint64_t nowNs);

}  // namespace pc
