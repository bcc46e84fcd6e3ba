// The host: the entry of every program of the suite.
//
// Started from a shell, a program becomes a host: it reads its options and
// the VELMORA_* variables, creates the machine, opens the window (or runs
// headless), and runs the program itself as its child on that machine.
// When the child ends, the host writes what remains on the text screen to
// its standard output and exits with the child's exit code.
//
// Started by another program's command processor, a program finds the
// machine it inherited and simply runs on it.
#pragma once

#include <string>
#include <vector>

#include "pc/host/hack.h"

namespace pc::host {

using ProgramMain = int (*)(int argc, char** argv);

/// What a program shows. One that never sets a graphics mode (the resident
/// music player) has nothing to show in a window: its host runs headless
/// whatever the display setting, so it runs where there is no display.
enum class Screen { Graphics, TextOnly };

/// Runs `programMain` as described above; returns the exit code for main.
int start(int argc, char** argv, ProgramMain programMain, Screen screen = Screen::Graphics);

enum class Display { Window, Headless };

/// What the host's options and variables say.
struct HostOptions {
    Display display = Display::Window;
    bool stretch = false;
    std::string inputScript;
    std::string machineWords;     // profile words, in the order they apply
    std::vector<std::string> programArgs;  // argv with the host's options removed
    HackTarget hack;                       // the screensaver's window, when run as a display hack
    std::string recordPath;       // --record=FILE
    uint64_t recordNs = 0;        // --record-seconds=N: the run ends after N s of machine time
};

/// Reads the VELMORA_* variables and removes the host's own options
/// (--display=, --clock=, --input=, --stretch, --machine=WORDS,
/// --record=FILE, --record-seconds=N, --KEY=VALUE for every profile key, and
/// the hack options --window-id=ID, -window-id ID, --root and -root) from
/// the command line. Returns an
/// empty string or an error message.
std::string parseHostOptions(int argc, char** argv, HostOptions& out);

}  // namespace pc::host
