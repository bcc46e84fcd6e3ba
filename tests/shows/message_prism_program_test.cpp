// VELMORA4 S (Screen Message) and N (Rad Azare) as a user runs them:
// headless, virtual clock, input scripts, from the command line and from
// the menu.
#include <cstring>
#include <string>

#include "tests/shows/show_program.h"

namespace velmora::test {
namespace {

// Pairs a show's command-line letter with a pointer-to-member naming its screen-mode field in
// SetRecord, so one loop can set either show's mode through s.*show.mode.
struct Show {
    const char* letter;
    int16_t SetRecord::*mode;
};
const Show kShows[] = {{"S", &SetRecord::messageScreenMode}, {"N", &SetRecord::prismScreenMode}};

class MessagePrismProgram : public ShowProgram {
protected:
    void SetUp() override {
        ShowProgram::SetUp();
        setUpWith({"byte1.bif", "VM4LOGO.LGO", "VM4MENU.LGO"});
    }
};

TEST_F(MessagePrismProgram, EachDrawsInItsModeUntilAKeyThenTheMenuFollows) {
    // Each mode with the size its screenshots must have: 0x13 gives 320x200 and 0x105 gives
    // 1024x768.
    const struct {
        int16_t mode;
        int width, height;
    } modes[] = {{0x13, 320, 200}, {0x105, 1024, 768}};
    for (const Show& show : kShows) {
        for (const auto& m : modes) {
            settings([&](SetRecord& s, StrRecord&) { s.*show.mode = m.mode; });
            // Three shots 600 ms apart while the show runs, Space at 4 s, a shot at 6 s, then
            // Enter at 9 s; kFarewell in the output shows the run reached the menu and ended
            // normally.
            const ProgramRun r = velmora4Args(show.letter,
                                          "2000 shot a.png\n2600 shot b.png\n3200 shot c.png\n4000 key Space\n"
                                          "6000 shot after.png\n9000 key Enter\n");
            const std::string what = std::string(show.letter) + " in " + std::to_string(m.mode);
            EXPECT_EQ(r.exitCode, 0) << what << r.err;
            EXPECT_NE(r.out.find(kFarewell), std::string::npos) << what;
            const Picture a = shot("a.png"), b = shot("b.png"), c = shot("c.png"), after = shot("after.png");
            ASSERT_EQ(a.width, m.width) << what;
            ASSERT_EQ(a.height, m.height) << what;
            // It draws, and the picture changes.
            EXPECT_GT(std::max({a.inkIn(0, 0, m.width, m.height), b.inkIn(0, 0, m.width, m.height),
                                c.inkIn(0, 0, m.width, m.height)}),
                      0)
                << what;
            EXPECT_GT(differing(a, b) + differing(b, c), 0) << what;
            // 2 s after the key the show has ended: the menu's screen.
            EXPECT_EQ(after.width, 640) << what;
        }
    }
}

TEST_F(MessagePrismProgram, EachRunsFromTheMenuAndTheMenuComesBack) {
    for (const Show& show : kShows) {
        // The menu key is the letter in lower case: adding 32 to an ASCII capital gives its
        // lower-case form, so "S" becomes "s".
        const std::string key(1, static_cast<char>(show.letter[0] + 32));
        const ProgramRun r =
            velmora4Args("", "2000 key " + key + "\n4000 shot show.png\n6000 key Space\n9000 shot menu.png\n10000 key x\n");
        EXPECT_EQ(r.exitCode, 0) << show.letter << r.err;
        EXPECT_NE(r.out.find(kFarewell), std::string::npos) << show.letter;
        const Picture s = shot("show.png"), m = shot("menu.png");
        ASSERT_EQ(s.width, 640);  // both ship in 640x480
        // More than 1% of the 640x480 pixels (3072) must differ between show and menu, and the
        // menu must have ink on more than a tenth (30720).
        EXPECT_GT(differing(s, m), 640 * 480 / 100) << show.letter;
        EXPECT_GT(m.inkIn(0, 0, 640, 480), 640 * 480 / 10) << show.letter << ": the menu";
    }
}

TEST_F(MessagePrismProgram, WithPasswordProtectionOnlyTheRightPasswordLeads) {
    settings([](SetRecord& s, StrRecord& t) {
        s.passwordEnabled = 1;
        std::strcpy(t.password, "Velmora");
    });
    for (const Show& show : kShows) {
        const ProgramRun right =
            velmora4Args(show.letter, "3000 key Space\n5000 type Velmora\n5000 key Enter\n10000 key Enter\n");
        EXPECT_EQ(right.exitCode, 0) << show.letter << right.err;
        EXPECT_NE(right.out.find(kFarewell), std::string::npos) << show.letter;
        const ProgramRun wrong =
            velmora4Args(show.letter, "3000 key Space\n5000 type velmora\n5000 key Enter\n10000 key Enter\n20000 end\n");
        EXPECT_EQ(wrong.out.find(kFarewell), std::string::npos) << show.letter;
    }
}

}  // namespace
}  // namespace velmora::test
