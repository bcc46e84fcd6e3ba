/*
 * Runs VM4MENUS through runProgram with the caller's arguments.
 */
#include "fuzz/harness.h"
#include "fuzz/programs.h"

int fuzz::runVm4menus(const std::vector<std::string>& args) { return runProgram(vm4menusFileMain, "VM4MENUS", args); }
