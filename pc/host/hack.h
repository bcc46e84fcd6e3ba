// The screensaver back end: the host as an XScreenSaver display hack.
//
// XScreenSaver gives a hack a window (XSCREENSAVER_WINDOW, or -window-id /
// -root on the command line) and ends it with SIGTERM. In this mode the host
// draws the machine's picture into that window at the window's size, reads
// no keys or mouse from it (XScreenSaver owns those and its lock is the
// password), and ends at once, with exit code 0, on SIGTERM, SIGINT or when
// the window goes away. A program that ends by itself leaves its last
// picture up until the hack is ended, since XScreenSaver would otherwise
// start it again and again.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "pc/machine.h"

namespace pc::host {

/// Set in the programs' environment in hack mode: the show runner then runs
/// its one show until it is ended and never shows the menu or password box.
inline constexpr const char* kHackVariable = "VELMORA_HACK";

/// Where a hack draws, from its options and XSCREENSAVER_WINDOW.
struct HackTarget {
    bool enabled = false;
    bool root = false;         // the root window of the default screen
    unsigned long window = 0;  // an X window id otherwise
};

/// Takes a hack option at argv[i] (--window-id=ID, -window-id ID, --root,
/// -root); advances i past a separate value. Returns false when argv[i] is
/// not one; sets `error` when it is one with a bad value.
bool takeHackOption(int argc, char** argv, int& i, HackTarget& out, std::string& error);
/// Reads XSCREENSAVER_WINDOW (decimal or 0x hex); empty or an error message.
std::string hackTargetFromEnvironment(HackTarget& out);
/// An X window id in decimal or 0x hex; false when it is none.
bool parseWindowId(std::string_view text, unsigned long& id);

/// Catches SIGTERM and SIGINT from now on; `hackSignalled` then says so.
void installHackSignals();
bool hackSignalled();

class HackDisplay {
public:
    /// Connects to the display and takes the window; nullptr and a reason
    /// when there is no display or no such window.
    static std::unique_ptr<HackDisplay> open(const HackTarget& target, bool stretch, int refreshHz, std::string& error);
    ~HackDisplay();
    HackDisplay(const HackDisplay&) = delete;
    HackDisplay& operator=(const HackDisplay&) = delete;

    /// Handles the window's events. False once the window has gone or the
    /// display connection broke: the hack is over.
    bool pumpEvents();
    /// Draws the machine's picture when it changed or the window did.
    void presentIfChanged(Machine& m);
    /// Sleeps until the next display refresh; a signal wakes it early.
    void waitForNextFrame();

    struct Impl;

private:
    explicit HackDisplay(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace pc::host
