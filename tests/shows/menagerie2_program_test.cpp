// VELMORA4 E as a user runs it: headless, virtual clock, input scripts.
#include <cstring>

#include "tests/shows/show_program.h"

namespace {

using velmora::test::kFarewell;
using velmora::test::Picture;
using velmora::test::ProgramRun;

class Menagerie2Program : public velmora::test::ShowProgram {
protected:
    void SetUp() override {
        ShowProgram::SetUp();
        setUpWith({"byte1.bif", "planets.bif", "weavepat.bif"});
        // No plot delays, quick palette shifts and no screen clears (whose
        // effects run for seconds), so that input ends an element soon.
        settings([](SetRecord& s, StrRecord&) {
            s.menagerieDelay = 0;
            s.menagerieClearRate = 0;
            s.menagerieShiftQty = 2;
            s.paletteClearDelay = 0;
        });
    }
};

TEST_F(Menagerie2Program, DrawsInEachModeFromTheCommandLineAndFromTheMenuUntilAKey) {
    const struct {
        int16_t mode;
        int width, height;
        const char* args;
        const char* start;  // what starts the show
    } cases[] = {
        {0x101, 640, 480, "E", ""},
        {0x103, 800, 600, "e", ""},
        {0x105, 1024, 768, "", "500 key e\n"},
        {0x13, 640, 480, "E", ""},  // a damaged file's mode: 640x480
    };
    for (const auto& c : cases) {
        settings([&](SetRecord& s, StrRecord&) { s.menagerieScreenMode = c.mode; });
        const ProgramRun r = velmora4Args(c.args, std::string(c.start) +
                                                  "4000 shot one.png\n8000 shot two.png\n8500 key Space\n"
                                                  "12000 shot menu.png\n13000 key Enter\n");
        EXPECT_EQ(r.exitCode, 0) << c.mode << r.err;
        EXPECT_NE(r.out.find(kFarewell), std::string::npos) << c.mode << ": the menu came back and ended";
        const Picture one = shot("one.png"), two = shot("two.png");
        ASSERT_EQ(one.width, c.width) << c.mode;
        ASSERT_EQ(one.height, c.height);
        EXPECT_GT(one.inkIn(0, 0, one.width, one.height), one.width * one.height / 20) << c.mode;
        EXPECT_GT(differing(one, two), one.width * one.height / 50) << c.mode << ": it goes on drawing";
        EXPECT_EQ(shot("menu.png").width, 640);
    }
}

// The menu installs the mouse driver; a click then ends the show as a key does.
TEST_F(Menagerie2Program, AMouseButtonEndsItTooAndThePasswordIsAskedFirst) {
    settings([](SetRecord& s, StrRecord& t) {
        s.passwordEnabled = 1;
        std::strcpy(t.password, "Velmora");
    });
    // Without the password the show never returns to the menu.
    const ProgramRun locked = velmora4Args(
        "", "500 key e\n3000 click 100 100\n12000 type velmora\n12000 key Enter\n13000 key Enter\n30000 end\n");
    EXPECT_EQ(locked.out.find(kFarewell), std::string::npos) << locked.out;
    const ProgramRun r = velmora4Args(
        "",
        "500 key e\n3000 click 100 100\n11000 shot box.png\n12000 type Velmora\n12000 key Enter\n16000 key Enter\n");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find(kFarewell), std::string::npos) << r.out;
    // The box in the middle of the screen: its text on black.
    const Picture box = shot("box.png");
    const int inside = (404 - 236) * (248 - 232);
    EXPECT_GT(inside - box.inkIn(236, 232, 404, 248), inside / 2);
    EXPECT_GT(box.inkIn(236, 232, 404, 248), 100);
}

}  // namespace
