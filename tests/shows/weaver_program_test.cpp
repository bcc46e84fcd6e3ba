// VELMORA4 W as a user runs it: headless, virtual clock, input scripts.
#include <filesystem>
#include <string>

#include "tests/shows/show_program.h"

namespace {

using velmora::test::kFarewell;
using velmora::test::Picture;
using velmora::test::ProgramRun;

class WeaverProgram : public velmora::test::ShowProgram {
protected:
    void SetUp() override {
        ShowProgram::SetUp();
        setUpShow("W", {"weavepat.bif", "byte1.bif"});
    }
};

// Each case pairs a screen mode and plot setting with the width and height the screenshot of that
// mode must have.
TEST_F(WeaverProgram, WeavesInItsModeUntilAKey) {
    const struct {
        int16_t mode, picture;
        int width, height;
    } cases[] = {{0x13, 1, 320, 200}, {0x101, 0, 640, 480}, {0x105, 1, 1024, 768}};
    for (const auto& c : cases) {
        settings([&](SetRecord& s, StrRecord&) {
            s.weaverScreenMode = c.mode;
            s.weaverPlotPattern = c.picture;
        });
        // Times are milliseconds of the virtual clock. Both shots come before Space at 6500 stops
        // the weave, and Enter at 9000 is then meant to lead to a clean exit with the farewell.
        const ProgramRun r = velmora4("2000 shot early.png\n6000 shot late.png\n6500 key Space\n9000 key Enter\n");
        EXPECT_EQ(r.exitCode, 0) << c.mode << r.err;
        EXPECT_NE(r.out.find(kFarewell), std::string::npos) << c.mode;
        const Picture early = shot("early.png"), late = shot("late.png");
        ASSERT_EQ(late.width, c.width);
        ASSERT_EQ(late.height, c.height);
        // More non-black pixels at 6000 than at 2000 shows the weave kept adding to the screen
        // between the two shots.
        EXPECT_GT(late.inkIn(0, 0, late.width, late.height), early.inkIn(0, 0, early.width, early.height)) << c.mode;
    }
}

TEST_F(WeaverProgram, FromTheMenuAndBack) { expectMenuRoundTrip(); }

TEST_F(WeaverProgram, WithPasswordProtectionTheRightPasswordIsNeeded) { expectPasswordGate(); }

TEST_F(WeaverProgram, AHandEditedFileCannotStallIt) {
    // Duration and shift-after 0, delay and clear-after negative, a palette
    // and layout that do not exist: the show weaves and a key still ends it.
    settings([](SetRecord& s, StrRecord&) {
        // Each value below is out of its usual range. The settings file is written with them
        // exactly as a hand edit would leave them.
        s.weaverDuration = 0;
        s.weaverShiftAfter = 0;
        s.weaverDelay = -5;
        s.weaverClearAfter = -1;
        s.weaverPalette = 40;
        s.weaverPattern3Type = 9;
        s.weaverRandom = 0;
        s.weaverPattern1 = s.weaverPattern2 = s.weaverPattern3 = s.weaverPattern4 = 1;
    });
    // The run must still take the Space at 3500 and end on the later Enter, so no bad value may
    // hang or crash the show.
    const ProgramRun r = velmora4("3000 shot show.png\n3500 key Space\n6000 key Enter\n");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find(kFarewell), std::string::npos);
    const Picture p = shot("show.png");
    // Over 1000 non-black pixels at 3000 shows that pattern 1 really drew despite the bad
    // settings.
    EXPECT_GT(p.inkIn(0, 0, p.width, p.height), 1000);
}

TEST_F(WeaverProgram, WithoutItsPicturesPictureModeReportsAndEnds) {
    // With the picture file gone, picture mode has nothing to stamp, and only pattern 2 is
    // switched on.
    std::filesystem::remove(dir_ / "weavepat.bif");
    settings([](SetRecord& s, StrRecord&) {
        s.weaverPlotPattern = 1;
        s.weaverRandom = 0;
        s.weaverPattern1 = s.weaverPattern3 = s.weaverPattern4 = 0;
        s.weaverPattern2 = 1;
    });
    // The shot at 1000 catches the report, and the Enters that follow are enough to get through it
    // and out of the program.
    const ProgramRun r = velmora4("1000 shot report.png\n1500 key Enter\n3000 key Enter\n6000 key Enter\n");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find(kFarewell), std::string::npos);
    const Picture p = shot("report.png");
    EXPECT_GT(p.inkIn(0, 0, 640, 32), 400);  // the report's lines at the top
}

}  // namespace
