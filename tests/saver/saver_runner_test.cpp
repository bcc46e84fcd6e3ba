// The show runner run as a hack (VELMORA_HACK, which the host sets in hack
// mode), headless with the virtual clock: one show, no menu, no password
// box, and a reason on the screen when the show ends by itself.
#include <cstring>
#include <fstream>
#include <string>

#include "tests/shows/show_program.h"

namespace {

using velmora::test::kFarewell;
using velmora::test::kHeadless;
using velmora::test::Picture;
using velmora::test::ProgramRun;

const std::string kHack = kHeadless + " VELMORA_HACK=1";

class SaverRunner : public velmora::test::ShowProgram {
protected:
    void SetUp() override {
        ShowProgram::SetUp();
        setUpWith({"byte1.bif"});
    }
    /// The reason is one line of teletype text at the top of a blank screen.
    void expectOnlyTheReason(const char* name) {
        const Picture p = shot(name);
        ASSERT_EQ(p.width, 640) << name;
        EXPECT_GT(p.inkIn(0, 0, 640, 16), 100) << name << ": no reason";
        EXPECT_EQ(p.inkIn(0, 16, 640, 480), 0) << name << ": more than the reason";
    }
};

TEST_F(SaverRunner, AShowThatEndsGoesToItsReasonNeverToThePasswordOrTheMenu) {
    // Password protection on (VM4A.CFG offset 162) with a password (VM4B.CFG offset 92).
    std::fstream a(dir_ / "VM4A.CFG", std::ios::in | std::ios::out | std::ios::binary);
    a.seekp(162).write("\1\0", 2);
    std::fstream b(dir_ / "VM4B.CFG", std::ios::in | std::ios::out | std::ios::binary);
    b.seekp(92).write("Velmora\0", 8);
    a.close(), b.close();
    const ProgramRun r = velmora4Args("M",
                                  "3000 key Space\n6000 shot ended.png\n9000 key Enter\n12000 shot still.png\n"
                                  "12100 end\n",
                                  kHack);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out.find(kFarewell), std::string::npos) << "the hack ended by itself";
    expectOnlyTheReason("ended.png");
    expectOnlyTheReason("still.png");
}

TEST_F(SaverRunner, LettersThatAreNoShowAreNamedAndNothingElseRuns) {
    // No letter, the settings program's letters, Exit and a letter that names nothing.
    for (const char* args : {"", "G", "H", "A", "X", "z"}) {
        const ProgramRun r = velmora4Args(args, "3000 shot why.png\n3100 end\n", kHack);
        EXPECT_EQ(r.exitCode, 0) << args << r.err;
        EXPECT_EQ(r.out.find(kFarewell), std::string::npos) << args;
        expectOnlyTheReason("why.png");
    }
}

TEST_F(SaverRunner, TheModeOptionSetsTheModeOfShowsThatHaveOne) {
    const struct {
        const char* letter;
        const char* mode;
        int width, height;
    } cases[] = {
        {"M", "1", 320, 200}, {"m", "5", 1024, 768},
        {"E", "4", 800, 600}, {"E", "2", 640, 480},  // Diziriruz ID has no 640x400: the settings' mode
        {"M", "9", 640, 480},                        // out of range: the settings' mode
        {"M", "", 640, 480},  {"M", "34", 640, 480},
    };
    for (const auto& c : cases) {
        const ProgramRun r =
            velmora4Args(c.letter, "2000 shot show.png\n2100 end\n", kHack + " VELMORA_SHOW_MODE=" + c.mode);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        const Picture p = shot("show.png");
        EXPECT_EQ(p.width, c.width) << c.letter << " " << c.mode;
        EXPECT_EQ(p.height, c.height) << c.letter << " " << c.mode;
    }
}

}  // namespace
