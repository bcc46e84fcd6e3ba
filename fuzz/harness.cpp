/*
 * Holds one process-wide machine, replaced by each freshMachine and used by runProgram, and one
 * working directory made by init and removed at exit. init must come first: it changes into that
 * directory, sets the environment and routes program exits to throwExit, whose ProgramExit
 * runProgram catches to return the code. splitParts cuts an input into views of its own bytes;
 * splitWords copies it into words.
 */
#include "fuzz/harness.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "pc/clock.h"
#include "pc/script.h"
#include "pc/sys.h"

namespace fuzz {
namespace {

// Owns the machine that freshMachine installs; it stays installed until the next freshMachine
// replaces it.
std::unique_ptr<pc::Machine> gMachine;
std::filesystem::path gWorkDir;

// The working directory goes when the fuzzer ends (not after a crash: the
// files of the crashing input stay for a look).
void removeWorkDir() {
    std::error_code ignored;
    // Moves out of the directory first, since it is about to be removed.
    std::filesystem::current_path(std::filesystem::temp_directory_path(), ignored);
    std::filesystem::remove_all(gWorkDir, ignored);
}

[[noreturn]] void throwExit(int code) {
    // The process would close what the program left open; here the files go
    // back and the harness carries on.
    if (pc::hasMachine()) pc::closeAll();
    throw ProgramExit{code};
}

}  // namespace

void init() {
    static bool done = false;
    if (done) return;
    done = true;
    // The process id keeps each fuzzing process's directory and vector tag apart from the others.
    const std::string tag = "fuzz-" + std::to_string(getpid());
    gWorkDir = std::filesystem::temp_directory_path() / ("velmora-" + tag);
    std::filesystem::create_directories(gWorkDir);
    std::filesystem::current_path(gWorkDir);
    std::atexit(removeWorkDir);
    setenv("VELMORA_VECTORS", tag.c_str(), 1);
    setenv("PATH", "", 1);
    unsetenv("BLASTER");
    pc::setProgramExitHandler(throwExit);
}

void copyShippedFiles() {
    static bool done = false;
    if (done) return;
    done = true;
    for (const char* name : {"VM4A.CFG", "VM4B.CFG", "VM4LOGO.LGO", "VM4MENU.LGO"})
        std::filesystem::copy_file(std::filesystem::path(VELMORA_DIST_DIR) / name, name,
                                   std::filesystem::copy_options::overwrite_existing);
}

void writeFile(const std::string& name, std::string_view bytes) {
    std::FILE* f = std::fopen(name.c_str(), "wb");
    if (f == nullptr) std::abort();
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) std::abort();
    std::fclose(f);
}

void removeFile(const std::string& name) { std::remove(name.c_str()); }

pc::Machine& freshMachine(std::string_view words) {
    // Uninstalled before the old machine is destroyed, so the installed pointer never refers to a
    // freed machine.
    pc::installMachine(nullptr);
    gMachine.reset();
    pc::Profile p;
    if (!p.applyWords(std::string("clock=virtual audio=none ") + std::string(words)).empty()) std::abort();
    gMachine = std::make_unique<pc::Machine>(pc::Machine::create(p));
    pc::installMachine(gMachine.get());
    return *gMachine;
}

void installScript(pc::Machine& m, std::string_view script) {
    pc::Script s;
    std::string error;
    if (!pc::parseScript(script, s, error) || !pc::installScript(m, s, error)) {
        std::fprintf(stderr, "harness script: %s\n", error.c_str());
        std::abort();
    }
}

int runProgram(pc::host::ProgramMain programMain, const char* name, const std::vector<std::string>& args) {
    pc::Machine& m = *gMachine;
    // Hands the program the machine's descriptor through the environment; the variable is removed
    // again after the run.
    setenv(pc::kMachineFdVariable, std::to_string(m.fd()).c_str(), 1);
    std::vector<std::string> words{name};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    int code = 0;
    try {
        code = programMain(static_cast<int>(words.size()), argv.data());
    } catch (const ProgramExit& e) {
        code = e.code;
    }
    unsetenv(pc::kMachineFdVariable);
    // Reinstalls the harness's machine whatever the program left installed, so later calls keep
    // using it.
    pc::installMachine(&m);
    // VELMORA_FUZZ_VERBOSE=1: how each run ended, to check a target's reach.
    if (const char* v = std::getenv("VELMORA_FUZZ_VERBOSE"); v != nullptr && *v == '1')
        std::fprintf(stderr, "%s exit %d at %llu ms machine time\n", name, code,
                     static_cast<unsigned long long>(pc::nowNs(m) / 1000000));
    return code;
}

std::vector<std::string_view> splitParts(const uint8_t* data, size_t size, size_t count) {
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    std::vector<std::string_view> parts;
    // Each pass cuts one length-prefixed part, so count - 1 of them come before the remainder, and
    // the vector always has count entries.
    for (size_t i = 0; i + 1 < count; ++i) {
        size_t n = 0;
        if (rest.size() >= 2) {
            // Little-endian length: the bytes 0x05 0x01 give 0x0105 = 261.
            n = static_cast<uint8_t>(rest[0]) | static_cast<size_t>(static_cast<uint8_t>(rest[1])) << 8;
            rest.remove_prefix(2);
        } else {
            // With fewer than 2 bytes left this and every later part are empty.
            rest = {};
        }
        // A length past the end of the input takes only the bytes that are there.
        n = std::min(n, rest.size());
        parts.push_back(rest.substr(0, n));
        rest.remove_prefix(n);
    }
    parts.push_back(rest);
    return parts;
}

std::vector<std::string> splitWords(std::string_view text) {
    std::vector<std::string> words;
    std::string word;
    for (char c : text) {
        if (c == '\0' || c == '\n') {
            words.push_back(word);
            word.clear();
        } else {
            word.push_back(c);
        }
    }
    // A final separator adds no empty word, but empty input still gives one empty word: "a\nb\n"
    // gives {"a", "b"}, "a\n\nb" gives {"a", "", "b"}, "" gives {""}.
    if (!word.empty() || words.empty()) words.push_back(word);
    return words;
}

}  // namespace fuzz
