// VELMORA4 T as a user runs it: headless, virtual clock, input scripts.
#include <string>

#include "tests/shows/show_program.h"

namespace {

using velmora::test::kFarewell;
using velmora::test::kHeadless;
using velmora::test::Picture;
using velmora::test::ProgramRun;

// Fixture for the T show: each test runs VELMORA4 in its own directory holding the shipped
// settings and planets.bif.
class TimeAndSpaceProgram : public velmora::test::ShowProgram {
protected:
    void SetUp() override {
        ShowProgram::SetUp();
        // The letter set here is what velmora4 passes and the menu round trip types, so it must be
        // set before any run.
        setUpShow("T", {"planets.bif"});
    }
};

// One run per screen mode, with the resolution its screenshots must have; the settings file is
// rewritten before each run.
TEST_F(TimeAndSpaceProgram, StarsDriftInItsModeUntilAKey) {
    const struct {
        int16_t mode;
        int width, height;
    } cases[] = {{0x13, 320, 200}, {0x101, 640, 480}, {0x105, 1024, 768}};
    for (const auto& c : cases) {
        settings([&](SetRecord& s, StrRecord&) { s.timeSpaceScreenMode = c.mode; });
        // The two shots 500 ms apart on the virtual clock give the motion check its frames, and
        // the fixed clock start makes every run begin at the same time.
        const ProgramRun r = velmora4("2000 shot early.png\n2500 shot late.png\n3000 key Space\n6000 key Enter\n",
                                      kHeadless + " VELMORA_MACHINE=time=1995-06-01T13:05:09");
        EXPECT_EQ(r.exitCode, 0) << c.mode << r.err;
        EXPECT_NE(r.out.find(kFarewell), std::string::npos) << c.mode;
        const Picture early = shot("early.png"), late = shot("late.png");
        ASSERT_EQ(late.width, c.width);
        ASSERT_EQ(late.height, c.height);
        // Some 300 stars and a planet, moving.
        EXPECT_GT(late.inkIn(0, 0, c.width, c.height), 300) << c.mode;
        // Counts the pixels that differ between the two shots, over the mode's full size.
        int moved = 0;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) moved += early.at(x, y) != late.at(x, y);
        EXPECT_GT(moved, 300) << c.mode;
    }
}

TEST_F(TimeAndSpaceProgram, FromTheMenuAndBack) { expectMenuRoundTrip(); }

TEST_F(TimeAndSpaceProgram, WithPasswordProtectionTheRightPasswordIsNeeded) { expectPasswordGate(); }

// Out-of-range settings must still let a key end the show normally after it has drawn.
TEST_F(TimeAndSpaceProgram, AHandEditedFileCannotStallIt) {
    // A delay below its range and a clock size far above it.
    settings([](SetRecord& s, StrRecord&) {
        s.timeSpaceDelay = -100;
        s.timeSpaceClockSize = 300;
        // Mode 0x13 fixes the 320x200 area that the shot's ink is counted over.
        s.timeSpaceScreenMode = 0x13;
    });
    const ProgramRun r = velmora4("3000 shot show.png\n3500 key Space\n6000 key Enter\n");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find(kFarewell), std::string::npos);
    EXPECT_GT(shot("show.png").inkIn(0, 0, 320, 200), 300);
}

}  // namespace
