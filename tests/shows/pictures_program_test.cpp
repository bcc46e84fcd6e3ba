// VELMORA4 P and I as a user runs them: headless, virtual clock, input
// scripts, on the shipped pictures and frames and on pictures a test writes.
#include <cstring>
#include <fstream>
#include <functional>
#include <string>

#include "config/config.h"
#include "tests/settings/settings_fixture.h"
#include "tests/support/png_read.h"
#include "tests/support/program_run.h"
#include "tests/support/settings_files.h"
#include "tests/toolkit/pcx_files.h"

namespace {

using velmora::test::kHeadless;
using velmora::test::Picture;
using velmora::test::ProgramRun;
using velmora::test::readPng;
using velmora::test::screenRow;
using velmora::test::TestPcx;

// Each test looks for this text in the run's standard output as the sign that the program ended
// normally.
const std::string kFarewell = "Thanks for watching!";

class PictureShows : public velmora::test::ProgramDir {
protected:
    void SetUp() override {
        ProgramDir::SetUp();
        // Both shipped settings files are copied in for every test. settings() then has files to
        // change, and each run starts from the shipped values.
        for (const char* name : {"VM4A.CFG", "VM4B.CFG"}) copyFromDist(VELMORA_DIST_DIR, name);
    }
    void copyAll(const std::vector<std::string>& names) {
        for (const std::string& n : names) copyFromDist(VELMORA_DIST_DIR, n);
    }
    // Changes the shipped settings before a run.
    void settings(const std::function<void(SetRecord&, StrRecord&)>& change) {
        // Takes effect only for runs started after it, since it edits the files in dir_ that a run
        // reads.
        velmora::test::changeSettingFiles(dir_, change);
    }
    ProgramRun velmora4(const std::string& letter, const std::string& script) {
        // An empty letter starts the program at its menu, where the script picks the show by key,
        // as the menu test does with p.
        return run(std::string(VELMORA_DIST_DIR) + "/VELMORA4", kHeadless, script, letter);
    }
    Picture shot(const std::string& name) {
        Picture p;
        // A missing or unreadable shot fails the test but still returns an empty picture, so the
        // caller goes on.
        EXPECT_TRUE(readPng((dir_ / name).string(), p)) << name;
        return p;
    }
    /// Script lines taking a shot sN.png every `step` ms from `step` to `until`.
    static std::string shots(int step, int until) {
        std::string s;
        // shots(300, 24000) gives s0.png at 300 ms up to s78.png at 23700 ms, the 79 shots the
        // slide-show test reads.
        for (int t = step, n = 0; t < until; t += step, ++n)
            s += std::to_string(t) + " shot s" + std::to_string(n) + ".png\n";
        return s;
    }
};

const std::vector<std::string> kShippedPictures = {"MANDEL.PCX", "PLASMA.PCX", "SPHERES.PCX", "TRUCHET.PCX",
                                                   "VALLEY.PCX"};

TEST_F(PictureShows, TheSlideShowShowsEveryShippedPictureInNameOrderInItsMode) {
    copyAll(kShippedPictures);
    settings([](SetRecord& s, StrRecord&) {
        s.pcxRandomOrder = 0;
        s.pcxPictureCount = 5;
        s.pcxDisplayTime = 2;
    });
    // Space at 24000 ms ends the show. The Enter at 26000 ms is taken in the menu and ends the run
    // with its farewell.
    const ProgramRun r = velmora4("P", shots(300, 24000) + "24000 key Space\n26000 key Enter\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find(kFarewell), std::string::npos);
    // The sizes of the pictures on screen, each once while it is shown.
    std::vector<std::string> sizes;
    for (int n = 0; n < 79; ++n) {
        const Picture p = shot("s" + std::to_string(n) + ".png");
        if (p.inkIn(0, 0, p.width, p.height) < p.width * p.height / 4) continue;  // fading or cleared
        const std::string size = std::to_string(p.width) + "x" + std::to_string(p.height);
        // Consecutive shots of one size collapse into one entry, so each picture adds its size
        // once. No two pictures next to each other in the wanted list share a size.
        if (sizes.empty() || sizes.back() != size) sizes.push_back(size);
    }
    // In name order: MANDEL, PLASMA, SPHERES, TRUCHET, VALLEY. Each shot is as large as the mode
    // the show chose for that picture.
    const std::vector<std::string> want = {"320x200", "640x400", "640x480", "320x200", "640x480"};
    ASSERT_GE(sizes.size(), want.size());
    EXPECT_EQ(std::vector<std::string>(sizes.begin(), sizes.begin() + 5), want);
}

TEST_F(PictureShows, TheSlideShowRunsFromTheMenuOnPicturesItWasGiven) {
    TestPcx p;
    // A 200 x 100 picture on 320 x 200 lands at ((320 - 200) / 2, (200 - 100) / 2) = (60, 50),
    // which the ink counts below check.
    p.xmax = 199, p.ymax = 99;
    p.write(dir_ / "MINE.PCX");
    const ProgramRun r =
        velmora4("", "1000 key p\n3000 shot shown.png\n4000 key Space\n7000 shot menu.png\n8000 key Enter\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find(kFarewell), std::string::npos);
    const Picture shown = shot("shown.png");
    ASSERT_EQ(shown.width, 320);
    EXPECT_EQ(shown.inkIn(60, 50, 260, 150), 200 * 100);  // the picture, centred
    EXPECT_EQ(shown.inkIn(0, 0, 320, 50), 0);             // in black margins
    EXPECT_EQ(shot("menu.png").width, 640);
}

TEST_F(PictureShows, WithoutPicturesTheSlideShowSaysSo) {
    // The Enter at 1100 ms dismisses the message. The one at 3000 ms is taken in the menu and ends
    // the run.
    const ProgramRun r = velmora4("P", "1000 shot message.png\n1100 key Enter\n3000 key Enter\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const Picture p = shot("message.png");
    EXPECT_EQ(screenRow(p, 1), "Cant find any PCX files!");
    EXPECT_EQ(screenRow(p, 2), "Unable to plot this show with current settings. Press a key to exit.");
}

TEST_F(PictureShows, NightAndDayAnimatesUntilAKeyAndPassesThePasswordGate) {
    std::vector<std::string> files = {"ndbytes.bif"};
    for (int k = 1; k <= 20; ++k) {
        char name[24];
        std::snprintf(name, sizeof name, "ND%02d.VMA", k);
        files.emplace_back(name);
    }
    copyAll(files);
    settings([](SetRecord& s, StrRecord& t) {
        s.passwordEnabled = 1;
        std::strcpy(t.password, "night");
    });
    // a and b are 200 ms apart to catch the beams flashing, and c comes far later in the
    // animation. Space ends the show at 31000 ms, and gate is shot with the password box up. The
    // password typed at 33000 ms lets the run back to the menu.
    const ProgramRun r =
        velmora4("I",
                 "2000 shot a.png\n2200 shot b.png\n30000 shot c.png\n31000 key Space\n32000 shot gate.png\n"
                 "33000 type night\n33000 key Enter\n36000 shot menu.png\n37000 key Enter\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find(kFarewell), std::string::npos);
    const Picture a = shot("a.png"), b = shot("b.png"), c = shot("c.png"), gate = shot("gate.png");
    ASSERT_EQ(a.width, 320);
    ASSERT_EQ(c.width, 320);
    EXPECT_NE(a.rgb, b.rgb);  // the beams flash
    EXPECT_NE(a.rgb, c.rgb);  // later frames
    // The password box in 320x200 runs from (66, 86) to (254, 114).
    EXPECT_NE(gate.at(66, 100), c.at(66, 100));
    EXPECT_EQ(shot("menu.png").width, 640);
}

}  // namespace
