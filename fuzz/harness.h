// What the fuzz targets share: a private working directory for the files a
// program reads, machines with the virtual clock, programs run in this
// process (their exit becomes an exception), and inputs that hold several
// files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pc/host/host.h"
#include "pc/machine.h"

namespace fuzz {

/// Thrown where a program run by runProgram would have ended the process.
struct ProgramExit {
    int code;
};

/// Once per process (each target calls it first): changes into a fresh
/// directory of its own, keeps resident-player vectors apart from every
/// other run, empties PATH so that no program can start another, and turns
/// program exits into ProgramExit.
void init();

/// Copies the configuration and pictures the asset tool made into the
/// working directory (once per process).
void copyShippedFiles();

/// Writes `bytes` into the file `name` of the working directory.
void writeFile(const std::string& name, std::string_view bytes);
void removeFile(const std::string& name);

/// A fresh machine with the virtual clock (plus the profile `words`),
/// installed as this process's machine until the next call.
pc::Machine& freshMachine(std::string_view words = "");

/// Parses and installs an input script on the machine; aborts when the
/// harness's own script is wrong.
void installScript(pc::Machine& m, std::string_view script);

/// Runs a program's main function on the installed machine as a child of
/// another program would run it, with `args` after the program name.
/// Returns its exit code (that of exitProgram or a quit too).
int runProgram(pc::host::ProgramMain programMain, const char* name, const std::vector<std::string>& args);

/// Input made of parts: each but the last is a 16-bit little-endian length
/// and that many bytes (fewer when the input ends early); the last part is
/// whatever remains. Always gives `count` parts.
std::vector<std::string_view> splitParts(const uint8_t* data, size_t size, size_t count);

/// Words of a command line: the input split at NUL and newline bytes.
std::vector<std::string> splitWords(std::string_view text);

}  // namespace fuzz
