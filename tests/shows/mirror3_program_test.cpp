// VELMORA4 M as a user runs it: headless, virtual clock, input scripts.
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

// Text whose presence in the program's output marks a normal exit through the menu.
const std::string kFarewell = "Thanks for watching!";

class Mirror3Program : public velmora::test::ProgramDir {
protected:
    void SetUp() override {
        ProgramDir::SetUp();
        // Both config files and the byte image are copied from the distribution into the test
        // directory before every test.
        for (const char* name : {"VM4A.CFG", "VM4B.CFG", "byte1.bif"}) copyFromDist(VELMORA_DIST_DIR, name);
    }
    // Changes the shipped settings before a run.
    void settings(const std::function<void(SetRecord&, StrRecord&)>& change) {
        velmora::test::changeSettings(dir_, change);
    }
    ProgramRun velmora4(const std::string& script) {
        // Runs the distributed VELMORA4 headless with the argument "M", which starts this show
        // directly, feeding it the timed input script.
        return run(std::string(VELMORA_DIST_DIR) + "/VELMORA4", kHeadless, script, "M");
    }
    Picture shot(const std::string& name) {
        Picture p;
        // A missing or unreadable PNG is recorded as a failure, but a default Picture is still
        // returned so later size checks fail rather than read nothing.
        EXPECT_TRUE(readPng((dir_ / name).string(), p)) << name;
        return p;
    }
};

TEST_F(Mirror3Program, DrawsInItsModeUntilAKeyThenTheMenuFollows) {
    const struct {
        int16_t mode;
        int width, height;
    } cases[] = {{0x13, 320, 200}, {0x101, 640, 480}, {0x105, 1024, 768}};
    for (const auto& c : cases) {
        settings([&](SetRecord& s, StrRecord&) { s.mirrorScreenMode = c.mode; });
        const ProgramRun r = velmora4("3000 shot show.png\n4000 key Space\n9000 key Enter\n");
        EXPECT_EQ(r.exitCode, 0) << c.mode << r.err;
        EXPECT_NE(r.out.find(kFarewell), std::string::npos) << c.mode;
        const Picture p = shot("show.png");
        ASSERT_EQ(p.width, c.width);
        ASSERT_EQ(p.height, c.height);
        // Ink must cover more than a twentieth of the screen: at 640x480 that is 15360 pixels.
        EXPECT_GT(p.inkIn(0, 0, p.width, p.height), p.width * p.height / 20) << c.mode;
    }
}

TEST_F(Mirror3Program, WithPasswordProtectionTheRightPasswordIsNeeded) {
    settings([](SetRecord& s, StrRecord& t) {
        s.passwordEnabled = 1;
        std::strcpy(t.password, "Velmora");
    });
    // A wrong password shows its message in the box and asks again.
    const ProgramRun r = velmora4(
        "3000 key Space\n5000 type velmora\n5000 key Enter\n5500 shot wrong.png\n6000 key x\n6500 shot again.png\n"
        "7000 type Velmora\n7000 key Enter\n12000 key Enter\n");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find(kFarewell), std::string::npos);
    const Picture wrong = shot("wrong.png"), again = shot("again.png");
    ASSERT_EQ(wrong.width, 640);
    // The text line inside the box at (226, 222)-(414, 258) changed.
    int differ = 0;
    // Rows 232 to 247 and columns 236 to 403 lie 10 pixels inside the box, so only the message
    // text is compared; over 100 pixels must differ.
    for (int y = 232; y < 248; ++y)
        for (int x = 236; x < 404; ++x) differ += wrong.at(x, y) != again.at(x, y);
    EXPECT_GT(differ, 100);

    // Without it the show never returns to the menu.
    const ProgramRun locked =
        velmora4("3000 key Space\n5000 type velmora\n5000 key Enter\n6000 key F1\n7000 key Enter\n20000 end\n");
    EXPECT_EQ(locked.out.find(kFarewell), std::string::npos) << locked.out;
}

}  // namespace
