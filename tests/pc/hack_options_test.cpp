// How the host learns that it runs as an XScreenSaver hack: the options
// hacks accept by convention and XSCREENSAVER_WINDOW.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "pc/host/host.h"

namespace {

// Holds what one parse gave back: the error text from parseHostOptions, which is empty when the
// arguments were accepted, and the options it filled in.
struct Parsed {
    std::string error;
    pc::host::HostOptions options;
};

// Sets or clears XSCREENSAVER_WINDOW first, so each case sees only its own environment. It puts
// the program name in front of the arguments and builds argv from pointers into the local copy of
// args, which lives until the return. It clears the variable again afterwards so that no later
// case inherits it.
Parsed parse(std::vector<std::string> args, const char* xscreensaverWindow = nullptr) {
    if (xscreensaverWindow != nullptr)
        setenv("XSCREENSAVER_WINDOW", xscreensaverWindow, 1);
    else
        unsetenv("XSCREENSAVER_WINDOW");
    args.insert(args.begin(), "VELMORA4");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    Parsed p;
    p.error = pc::host::parseHostOptions(static_cast<int>(argv.size()), argv.data(), p.options);
    unsetenv("XSCREENSAVER_WINDOW");
    return p;
}

// A null env leaves the variable unset and "" sets it empty; neither turns hack mode on. Window
// ids are read as hex with 0x or 0X, or as decimal, given as a separate word or after '='. Both
// -root and --root set root, and an option beats the environment. Hack options and --stretch are
// taken out of programArgs.
TEST(HackOptions, TheScreensaversWindowComesFromOptionsOrTheEnvironment) {
    struct Case {
        std::vector<std::string> args;
        const char* env;
        bool enabled, root;
        unsigned long window;
        std::vector<std::string> programArgs;
    } cases[] = {
        {{"M"}, nullptr, false, false, 0, {"VELMORA4", "M"}},
        {{"M"}, "", false, false, 0, {"VELMORA4", "M"}},
        {{"M"}, "0x2a00007", true, false, 0x2a00007, {"VELMORA4", "M"}},
        {{"M"}, "44040199", true, false, 44040199, {"VELMORA4", "M"}},
        {{"-window-id", "0x1234", "W"}, nullptr, true, false, 0x1234, {"VELMORA4", "W"}},
        {{"W", "--window-id=4660"}, nullptr, true, false, 4660, {"VELMORA4", "W"}},
        {{"--window-id", "0X1234", "W"}, nullptr, true, false, 0x1234, {"VELMORA4", "W"}},
        {{"-root", "R", "--stretch"}, nullptr, true, true, 0, {"VELMORA4", "R"}},
        {{"--root", "R"}, "0x99", true, true, 0, {"VELMORA4", "R"}},  // the option wins
        {{"-window-id", "0x55", "E"}, "0x99", true, false, 0x55, {"VELMORA4", "E"}},
    };
    for (const auto& c : cases) {
        const Parsed p = parse(c.args, c.env);
        std::string what;
        for (const auto& a : c.args) what += a + " ";
        what += c.env ? std::string("XSCREENSAVER_WINDOW=") + c.env : "";
        EXPECT_EQ(p.error, "") << what;
        EXPECT_EQ(p.options.hack.enabled, c.enabled) << what;
        EXPECT_EQ(p.options.hack.root, c.root) << what;
        // When root is set, the window value is not compared; the cases pin only the root flag.
        if (!c.root) {
            EXPECT_EQ(p.options.hack.window, c.window) << what;
        }
        EXPECT_EQ(p.options.programArgs, c.programArgs) << what;
    }
}

// The message names the option as it was spelled, or the variable. Zero, a bare 0x, a value above
// 32 bits such as 0x100000000, and a negative value are all refused, like text that is not a
// number.
TEST(HackOptions, AWindowIdThatIsNoneIsRefused) {
    struct Case {
        std::vector<std::string> args;
        const char* env;
        const char* error;
    } cases[] = {
        {{"-window-id"}, nullptr, "-window-id: the window id is missing"},
        {{"-window-id", "abc", "M"}, nullptr, "-window-id: 'abc' is not an X window id"},
        {{"--window-id=0", "M"}, nullptr, "--window-id: '0' is not an X window id"},
        {{"--window-id=0x", "M"}, nullptr, "--window-id: '0x' is not an X window id"},
        {{"--window-id=0x100000000", "M"}, nullptr, "--window-id: '0x100000000' is not an X window id"},
        {{"--window-id=-5", "M"}, nullptr, "--window-id: '-5' is not an X window id"},
        {{"M"}, "12ab", "XSCREENSAVER_WINDOW: '12ab' is not an X window id"},
    };
    for (const auto& c : cases) {
        const Parsed p = parse(c.args, c.env);
        EXPECT_EQ(p.error, c.error) << c.args[0];
    }
}

}  // namespace
