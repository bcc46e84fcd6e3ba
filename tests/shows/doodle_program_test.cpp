// VELMORA4 D as a user runs it: headless, virtual clock, scripted mouse.
#include <cstring>
#include <fstream>
#include <functional>
#include <string>

#include "config/config.h"
#include "tests/support/png_read.h"
#include "tests/support/program_run.h"
#include "tests/support/settings_files.h"

namespace {

using velmora::test::kHeadless;
using velmora::test::Picture;
using velmora::test::ProgramRun;
using velmora::test::readPng;

// Tests treat this line in the program's standard output as the sign that the menu came back and
// ended normally.
const std::string kFarewell = "Thanks for watching!";

// Picks the filled-rectangle tool, drags (200, 100)-(260, 140), moves away.
const std::string kDrawABlock =
    "1000 click 37 63\n"
    "1100 move 200 100\n1120 press left\n1200 move 260 140\n1300 release left\n"
    "1400 move 400 300\n";

// Each test gets its own program directory holding copies of the distribution's config, logo and
// image files. The test can change the setting records in that directory before it launches the
// program.
class DoodleProgram : public velmora::test::ProgramDir {
protected:
    void SetUp() override {
        // The base SetUp runs first so that `dir_` exists before any file is copied into it.
        ProgramDir::SetUp();
        for (const char* name :
             {"VM4A.CFG", "VM4B.CFG", "VM4LOGO.LGO", "VM4MENU.LGO", "byte1.bif", "planets.bif", "weavepat.bif"})
            copyFromDist(VELMORA_DIST_DIR, name);
    }
    // This rewrites the setting files in the test directory, so it only affects runs started after
    // it.
    void settings(const std::function<void(SetRecord&, StrRecord&)>& change) {
        velmora::test::changeSettingFiles(dir_, change);
    }
    ProgramRun velmora4(const std::string& script, const std::string& args = "D", const std::string& env = kHeadless) {
        return run(std::string(VELMORA_DIST_DIR) + "/VELMORA4", env, script, args);
    }
    Picture shot(const std::string& name) {
        Picture p;
        // A shot that is missing or unreadable is recorded as a failure with its file name, but
        // the test goes on with whatever `p` holds.
        EXPECT_TRUE(readPng((dir_ / name).string(), p)) << name;
        return p;
    }
    // The block of kDrawABlock, shifted by (dx, dy), is all one colour that
    // is not black, and the pixels around it are black.
    static void expectBlock(const Picture& p, int dx, int dy) {
        // The reference colour is the block's top-left corner. For the display phase, offsets
        // (-28, 20) put that corner at (172, 120).
        const uint32_t c = p.at(200 + dx, 100 + dy);
        EXPECT_NE(c, 0u);
        // ASSERT_EQ stops this helper at the first pixel that differs, so one bad block reports a
        // single coordinate instead of thousands.
        for (int y = 100; y <= 140; ++y)
            for (int x = 200; x <= 260; ++x) ASSERT_EQ(p.at(x + dx, y + dy), c) << x << "," << y;
        // These checks look one pixel left and one pixel right of the block's edges, at mid-height
        // (y 120).
        EXPECT_EQ(p.at(199 + dx, 120 + dy), 0u);
        EXPECT_EQ(p.at(261 + dx, 120 + dy), 0u);
    }
};

TEST_F(DoodleProgram, DrawThenStartShowsThePictureCentredUntilAKeyThenTheMenu) {
    // The click at (25, 356) ends drawing and starts the display. Space ends the display and Enter
    // then leaves the menu.
    const ProgramRun r = velmora4(kDrawABlock +
                                  "1500 shot drawing.png\n"
                                  "1600 click 25 356\n"
                                  "4000 shot display.png\n"
                                  "4500 key Space\n"
                                  "9000 shot menu.png\n"
                                  "9500 key Enter\n");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find(kFarewell), std::string::npos);

    const Picture drawing = shot("drawing.png");
    ASSERT_EQ(drawing.width, 640);
    expectBlock(drawing, 0, 0);
    EXPECT_NE(drawing.at(50, 200), 0u) << "the tool bar's frame";
    EXPECT_NE(drawing.at(615, 475), drawing.at(5, 444)) << "swatches";

    const Picture display = shot("display.png");
    // In the display the picture sits 28 left and 20 down of where it was drawn. The four bands
    // checked next (top 20 rows, left 28 columns, rows from 459, columns from 611) must hold no
    // ink.
    expectBlock(display, -28, 20);
    EXPECT_EQ(display.inkIn(0, 0, 640, 20), 0);
    EXPECT_EQ(display.inkIn(0, 0, 28, 480), 0);
    EXPECT_EQ(display.inkIn(0, 459, 640, 480), 0);
    EXPECT_EQ(display.inkIn(611, 0, 640, 480), 0);

    // A menu with more than 10000 non-black pixels counts as drawn.
    EXPECT_GT(shot("menu.png").inkIn(0, 0, 640, 480), 10000) << "the menu";
}

TEST_F(DoodleProgram, FromTheMenuEscLeavesAtOnceAndTypedAheadKeysAreDropped) {
    // The Doodle button, a block, then Esc with an 'M' typed after it: the
    // menu comes back (no picture shown) and does not start Doverovi VUD.
    std::string script = "2000 click 200 242\n";
    for (const char* line : {"5000 click 37 63\n", "5100 move 200 100\n", "5120 press left\n", "5200 move 260 140\n",
                             "5300 release left\n", "5400 move 400 300\n"})
        script += line;
    script +=
        "5500 shot drawing.png\n"
        "5600 key Esc\n5600 type M\n"
        "6000 shot leaving.png\n"
        "11000 shot menu.png\n"
        "11500 key Enter\n";
    // A closing fade of 16 steps: 400 ms after Esc the screen is still dark.
    settings([](SetRecord& s, StrRecord&) { s.menuFadeSteps = 16; });
    // Empty arguments start at the menu, so the click at (200, 242) opens Doodle from there.
    const ProgramRun r = velmora4(script, "");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find(kFarewell), std::string::npos) << "the menu took the typed-ahead key";
    expectBlock(shot("drawing.png"), 0, 0);
    const Picture leaving = shot("leaving.png");
    // The box (150, 90)-(330, 170) covers both the drawn block and where the display would move
    // it, at (172, 120)-(232, 160).
    EXPECT_EQ(leaving.inkIn(150, 90, 330, 170), 0) << "no display phase";
}

TEST_F(DoodleProgram, WithPasswordProtectionTheRightPasswordIsNeeded) {
    settings([](SetRecord& s, StrRecord& t) {
        s.passwordEnabled = 1;
        std::strcpy(t.password, "Velmora");
    });
    const ProgramRun r = velmora4(kDrawABlock +
                                  "1500 key Esc\n"
                                  "3000 type Velmora\n3000 key Enter\n"
                                  "8000 key Enter\n");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find(kFarewell), std::string::npos);

    // The lowercase password is wrong, so the program never reaches the menu's farewell. The "end"
    // line stops the script at 20 s.
    const ProgramRun locked = velmora4(kDrawABlock +
                                       "1500 key Esc\n"
                                       "3000 type velmora\n3000 key Enter\n"
                                       "5000 key Enter\n8000 key Enter\n20000 end\n");
    EXPECT_EQ(locked.out.find(kFarewell), std::string::npos) << locked.out;
}

TEST_F(DoodleProgram, WithSwitchingPalettesALeftClickEndsTheDisplay) {
    settings([](SetRecord& s, StrRecord&) {
        // Display palette 0 switches palettes, with no delay between switches.
        s.doodleDisplayPalette = 0;
        s.doodlePaletteDelay = 0;
    });
    const ProgramRun r = velmora4(kDrawABlock +
                                  "1600 click 25 356\n"
                                  "3000 shot one.png\n"
                                  "6000 shot two.png\n"
                                  "6500 click 300 300\n"
                                  "12000 key Enter\n");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find(kFarewell), std::string::npos);
    expectBlock(shot("one.png"), -28, 20);
    // The same pixel read from shots 3 s apart must differ in colour.
    EXPECT_NE(shot("one.png").at(200, 130), shot("two.png").at(200, 130)) << "the palette changed";
}

TEST_F(DoodleProgram, WithoutAMouseItSaysSoAndTheMenuFollows) {
    const ProgramRun r =
        velmora4("1000 shot message.png\n1500 key x\n6000 key Enter\n", "D", kHeadless + " VELMORA_MACHINE=mouse=no");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find(kFarewell), std::string::npos);
    const Picture message = shot("message.png");
    // The message fills the top 40 rows with more than 200 inked pixels, and nothing is drawn
    // below row 100.
    EXPECT_GT(message.inkIn(0, 0, 640, 40), 200);
    EXPECT_EQ(message.inkIn(0, 100, 640, 480), 0) << "no tool bar, no swatches";
}

}  // namespace
