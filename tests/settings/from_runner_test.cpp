// End to end: VELMORA4's Settings button starts VM4MENUS on the same screen;
// a value changed there is what the next show runs with.
#include <string>

#include "tests/settings/settings_fixture.h"

namespace {

using velmora::test::kHeadless;
using velmora::test::Picture;
using velmora::test::ProgramRun;
using velmora::test::screenRow;
using velmora::test::shownLine;

class FromRunner : public velmora::test::SettingsProgram {};

TEST_F(FromRunner, ASettingChangedFromTheMainMenuIsWhatTheShowRunsWith) {
    for (const char* picture : {"VM4LOGO.LGO", "VM4MENU.LGO"}) copyFromDist(VELMORA_DIST_DIR, picture);
    startFrom({{&SetRecord::mirrorScreenMode, 0x101}});
    // Settings in the main menu; in the settings menu Doverovi VUD, its
    // screen mode 1 (320x200), Exit; back in the main menu Doverovi VUD.
    const std::string script =
        "1000 shot main.png\n1100 click 250 270\n"
        "3000 shot settings.png\n3100 type M\n"
        "4500 shot screen.png\n4600 type K\n4600 key Enter\n4600 type 1\n4600 key Enter\n4600 key Enter\n"
        "6600 click 460 270\n"
        "9000 shot back.png\n9100 click 200 150\n"
        "12000 shot show.png\n12100 key Enter\n"
        "15000 key X\n";
    const ProgramRun r = run(std::string(VELMORA_DIST_DIR) + "/VELMORA4", kHeadless, script);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(config().mirrorScreenMode, 0x13);

    const Picture main = shot("main.png");
    EXPECT_GT(main.inkIn(0, 0, 640, 100), 10000) << "the main menu's logo";
    const Picture settings = shot("settings.png");
    EXPECT_EQ(settings.inkIn(0, 0, 640, 100), 0) << "the settings menu has no logo";
    EXPECT_GT(settings.inkIn(124, 144, 516, 296), 10000) << "but the same buttons";
    EXPECT_EQ(screenRow(shot("screen.png"), 19), shownLine("   K) Screen Mode (1,2,3,4,5)............. 3"));
    EXPECT_GT(shot("back.png").inkIn(0, 0, 640, 100), 10000) << "the main menu again";
    const Picture show = shot("show.png");
    EXPECT_EQ(show.width, 320);
    EXPECT_EQ(show.height, 200);
    EXPECT_GT(show.inkIn(0, 0, 320, 200), 0);
}

}  // namespace
