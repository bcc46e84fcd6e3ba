/*
 * Gives the targets the host's reading of a command line: the words become an argv, host options
 * are parsed, their machine words are tried on a throwaway profile, and only when both pass is a
 * machine made and the program run with what remains.
 */
#include "fuzz/cmdline.h"

#include "fuzz/harness.h"
#include "pc/host/host.h"
#include "pc/profile.h"

bool fuzz::hostOptions(std::vector<std::string> words, std::vector<std::string>& rest) {
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    pc::host::HostOptions options;
    std::string error = pc::host::parseHostOptions(static_cast<int>(words.size()), argv.data(), options);
    pc::Profile profile;
    if (error.empty()) error = profile.applyWords(options.machineWords);
    if (!error.empty()) return false;
    // programArgs starts with the program name; skipping it leaves only the program's own
    // arguments in rest.
    rest.assign(options.programArgs.begin() + 1, options.programArgs.end());
    return true;
}

void fuzz::programCommandLine(const uint8_t* data, size_t size, const char* name,
                              int (*run)(const std::vector<std::string>& args), std::string_view script) {
    init();
    copyShippedFiles();
    auto words = splitWords(std::string_view(reinterpret_cast<const char*>(data), size));
    words.insert(words.begin(), name);
    std::vector<std::string> rest;
    if (!hostOptions(words, rest)) return;
    pc::Machine& m = freshMachine();
    installScript(m, script);
    run(rest);
}
