// The programs whose main functions a fuzz target runs in its own process:
// each program's source is compiled into the target with its main renamed.
#pragma once

#include <string>
#include <vector>

int velmora4FileMain(int argc, char** argv);
int vm4menusFileMain(int argc, char** argv);

namespace fuzz {

/// Runs VELMORA4 with `args`; its own state starts afresh.
int runVelmora4(const std::vector<std::string>& args);
/// Runs VM4MENUS with `args`.
int runVm4menus(const std::vector<std::string>& args);

}  // namespace fuzz
