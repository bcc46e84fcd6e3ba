// A show run as a user runs it: VELMORA4 with the show's letter, headless,
// virtual clock, input scripts and screenshots, in a directory of its own
// holding the shipped settings and the files the show reads.
#pragma once

#include <cstdio>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <string>

#include "config/config.h"
#include "runner/menu.h"
#include "tests/support/png_read.h"
#include "tests/support/program_run.h"
#include "tests/support/settings_files.h"

namespace velmora::test {

/// The closing banner's thanks: the run ended normally.
inline const std::string kFarewell = "Thanks for watching!";

/// Pixels of the menu's button panel that differ between two shots
/// (the mouse cursor at the centre aside).
inline int menuPanelDifference(const Picture& a, const Picture& b) {
    if (a.width != 640 || b.width != 640 || a.height != 480 || b.height != 480) return -1;
    int n = 0;
    for (int y = kMenuPanelY; y < kMenuPanelY + kMenuHeight; ++y)
        for (int x = kMenuPanelX; x < kMenuPanelX + kMenuWidth; ++x)
            if (!(x >= 320 && x < 336 && y >= 220 && y < 244)) n += a.at(x, y) != b.at(x, y);
    return n;
}

class ShowProgram : public ProgramDir {
protected:
    /// Copies the shipped settings and `files` of the program directory.
    void setUpShow(const std::string& letter, std::initializer_list<const char*> files) {
        letter_ = letter;
        for (const char* name : {"VM4A.CFG", "VM4B.CFG", "VM4LOGO.LGO", "VM4MENU.LGO"})
            copyFromDist(VELMORA_DIST_DIR, name);
        for (const char* name : files) copyFromDist(VELMORA_DIST_DIR, name);
    }
    // Changes the shipped settings before a run.
    void settings(const std::function<void(SetRecord&, StrRecord&)>& change) { changeSettingFiles(dir_, change); }
    /// VELMORA4 with the show's letter on its command line.
    ProgramRun velmora4(const std::string& script, const std::string& env = kHeadless) {
        return run(std::string(VELMORA_DIST_DIR) + "/VELMORA4", env, script, letter_);
    }
    /// VELMORA4 from its menu.
    ProgramRun velmora4Menu(const std::string& script) {
        return run(std::string(VELMORA_DIST_DIR) + "/VELMORA4", kHeadless, script);
    }
    Picture shot(const std::string& name) {
        Picture p;
        EXPECT_TRUE(readPng((dir_ / name).string(), p)) << name;
        return p;
    }

    /// Copies the shipped settings and `files`, for tests that give the
    /// command line themselves (velmora4Args).
    void setUpWith(std::initializer_list<const char*> files) { setUpShow("", files); }
    /// VELMORA4 with the command line `args`.
    ProgramRun velmora4Args(const std::string& args, const std::string& script, const std::string& env = kHeadless) {
        return run(std::string(VELMORA_DIST_DIR) + "/VELMORA4", env, script, args);
    }
    /// Pixels that differ between two screenshots of the same size.
    static int differing(const Picture& a, const Picture& b) {
        if (a.width != b.width || a.height != b.height) return -1;
        int n = 0;
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x) n += a.at(x, y) != b.at(x, y);
        return n;
    }

    static int panelDifference(const Picture& a, const Picture& b) { return menuPanelDifference(a, b); }

    /// Chosen in the menu by its letter the show draws until a key; a
    /// second key typed with that one is discarded, so the menu comes back
    /// and waits until Exit.
    void expectMenuRoundTrip() {
        const ProgramRun r =
            velmora4Menu("1000 shot menu.png\n1500 type " + letter_ + "\n6000 shot show.png\n6500 type " + letter_ +
                         letter_ + "\n12000 shot back.png\n12500 key X\n");
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_NE(r.out.find(kFarewell), std::string::npos) << r.out;
        const Picture menu = shot("menu.png"), show = shot("show.png"), back = shot("back.png");
        EXPECT_NE(panelDifference(menu, show), 0);
        EXPECT_GT(show.inkIn(0, 0, show.width, show.height), 300);
        EXPECT_EQ(panelDifference(menu, back), 0);
    }

    /// With password protection on, a key brings the box and only the right
    /// password lets the menu come back.
    void expectPasswordGate() {
        settings([](SetRecord& s, StrRecord& t) {
            s.passwordEnabled = 1;
            std::snprintf(t.password, sizeof t.password, "%s", "Velmora");
        });
        const ProgramRun right = velmora4("3000 key Space\n5000 type Velmora\n5000 key Enter\n10000 key Enter\n");
        EXPECT_EQ(right.exitCode, 0) << right.err;
        EXPECT_NE(right.out.find(kFarewell), std::string::npos) << right.out;
        const ProgramRun wrong =
            velmora4("3000 key Space\n5000 type velmora\n5000 key Enter\n6000 key Enter\n7000 key x\n20000 end\n");
        EXPECT_EQ(wrong.out.find(kFarewell), std::string::npos) << wrong.out;
    }

private:
    std::string letter_;
};

}  // namespace velmora::test
