// VELMORA4 run as a user runs it: headless, virtual clock, input scripts;
// checking exit codes, what is left on the terminal and the screen.
#include <string>

#include "tests/support/png_read.h"
#include "tests/support/program_run.h"

namespace {

using velmora::test::kHeadless;
using velmora::test::Picture;
using velmora::test::ProgramRun;
using velmora::test::readPng;

const std::string kBanner =
    "╔══════════════════════════════════════════════════════════════════════════════╗\n\n"
    "║  Velmora V4 - ten screen shows for your VGA. Thanks for watching!            ║\n\n"
    "╚══════════════════════════════════════════════════════════════════════════════╝\n";
const std::string kAbortLine = "        Program abort, fatal error or function unavailable.\n";

class RunnerTest : public velmora::test::ProgramDir {
protected:
    void SetUp() override {
        ProgramDir::SetUp();
        copyFromDist(VELMORA_DIST_DIR, "VM4A.CFG");
        copyFromDist(VELMORA_DIST_DIR, "VM4B.CFG");
    }
    ProgramRun velmora4(const std::string& args, const std::string& script = "", const std::string& env = kHeadless) {
        return run(std::string(VELMORA_DIST_DIR) + "/VELMORA4", env, script, args);
    }
};

TEST_F(RunnerTest, LettersThatNameNothingGoStraightToTheClosingBanner) {
    for (const char* arg : {"X", "Z", "1", "''", "x", "Q", "{"}) {
        const ProgramRun r = velmora4(arg);
        EXPECT_EQ(r.exitCode, 0) << arg << ": " << r.err;
        EXPECT_EQ(r.out, kBanner) << arg;
    }
}

TEST_F(RunnerTest, TwoArgumentsGiveTheUsageAndTouchNothingElse) {
    for (const std::string& env : {kHeadless, kHeadless + " VELMORA_MACHINE=vga=no"}) {
        const ProgramRun r = velmora4("M X", "", env);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.out.rfind("Usage: VELMORA4 saverchoice\n", 0), 0u) << r.out;
    }
}

TEST_F(RunnerTest, MachinesThatCannotRunTheShowsAbort) {
    for (const char* words : {"cpu=286", "cpu=v30", "vga=no", "vesa=no"}) {
        const ProgramRun r = velmora4("X", "", kHeadless + " VELMORA_MACHINE=" + words);
        EXPECT_EQ(r.exitCode, 1) << words;
        EXPECT_EQ(r.out, kAbortLine) << words;
    }
}

TEST_F(RunnerTest, MenuModeTheCardRefusesAborts) {
    const ProgramRun r = velmora4("X", "", kHeadless + " VELMORA_MACHINE=modes=100,103");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, kAbortLine);
}

TEST_F(RunnerTest, MissingConfigurationIsShownWaitsForAKeyAndAborts) {
    // Absent, or a directory of that name, which opens as nothing.
    for (const bool directory : {false, true})
        for (const char* missing : {"VM4A.CFG", "VM4B.CFG"}) {
            std::filesystem::remove(dir_ / missing);
            if (directory) std::filesystem::create_directory(dir_ / missing);
            const ProgramRun r = velmora4("X", "1000 shot msg.png\n1100 key Enter\n");
            EXPECT_EQ(r.exitCode, 1) << missing << directory;
            EXPECT_EQ(r.out, kAbortLine);
            // The report is teletype text on the 640x480 screen: two lines of ink.
            Picture p;
            ASSERT_TRUE(readPng((dir_ / "msg.png").string(), p));
            ASSERT_EQ(p.width, 640);
            EXPECT_GT(p.inkIn(0, 0, 640, 16), 200) << "first line";
            EXPECT_GT(p.inkIn(0, 16, 640, 32), 200) << "second line";
            EXPECT_EQ(p.inkIn(0, 32, 640, 480), 0);
            std::filesystem::remove(dir_ / missing);
            copyFromDist(VELMORA_DIST_DIR, missing);
        }
}

TEST_F(RunnerTest, WithoutAKeyTheConfigurationReportStaysUp) {
    std::filesystem::remove(dir_ / "VM4B.CFG");
    const ProgramRun r = velmora4("X", "5000 shot still.png\n");
    Picture p;
    ASSERT_TRUE(readPng((dir_ / "still.png").string(), p));
    EXPECT_GT(p.inkIn(0, 0, 640, 16), 200);
}

TEST_F(RunnerTest, SettingsLettersRunTheChildThenTheMenuAsks) {
    // G opens the settings menu, A and H a page first; Enter leaves each in
    // turn, and the last Enter ends the show runner's own menu.
    for (const char* letter : {"G", "h", "A"}) {
        const ProgramRun r = velmora4(letter, "2000 key Enter\n4000 key Enter\n6000 key Enter\n");
        EXPECT_EQ(r.exitCode, 0) << letter << r.err;
        EXPECT_EQ(r.out, kBanner) << letter;
    }
}

TEST_F(RunnerTest, AMissingSettingsProgramIsReportedAndTheMenuStillAsks) {
    // Run from a copy of the runner alone: the command processor finds no
    // VM4MENUS beside it, says so, and the runner carries on.
    std::filesystem::copy_file(std::string(VELMORA_DIST_DIR) + "/VELMORA4", dir_ / "VELMORA4");
    const ProgramRun r = run((dir_ / "VELMORA4").string(), kHeadless, "1000 shot bad.png\n2000 key Enter\n", "G");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, kBanner);
}

}  // namespace
