// The command lines of the programs: the host's own options and profile
// words taken out as the host takes them, then the rest handed to the
// program. Input: the words, separated by NUL or newline bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

/// The host's reading of `words` (argv[0] included); false when the host
/// refuses them, else the program's own arguments (without argv[0]) in `rest`.
bool hostOptions(std::vector<std::string> words, std::vector<std::string>& rest);

/// A program's command line from the input: the host's reading, then the
/// program run with the shipped configuration and pictures at hand and the
/// keys of `script`.
void programCommandLine(const uint8_t* data, size_t size, const char* name,
                        int (*run)(const std::vector<std::string>& args), std::string_view script);

}  // namespace fuzz
