// Program tests of the host: the demonstration program run as a user would
// run it, headless with the virtual clock and an input script, checking exit
// codes, what reaches the terminal and the screenshots.
#include <fstream>
#include <string>

#include "tests/support/program_run.h"

namespace {

using velmora::test::kHeadless;
using velmora::test::ProgramRun;
using velmora::test::readFile;

// Fixes the demo program's path so that each test passes only the environment, the input script
// and the arguments. Files named in the script, such as screenshots, are read back from dir_.
class ProgramTest : public velmora::test::ProgramDir {
protected:
    ProgramRun run(const std::string& env, const std::string& script, const std::string& args = "") {
        return ProgramDir::run(PCDEMO_PATH, env, script, args);
    }
};

TEST_F(ProgramTest, ScriptedKeysAndClicksReachTheProgramAndItsSummaryTheTerminal) {
    // Script lines read "<machine ms> <action> <args>". The expected summary counts three keys (h
    // and i from "type hi", then Esc) and one click, so the right click at 250 is not among the
    // clicks the program counts.
    const ProgramRun r = run(kHeadless, "100 type hi\n200 click 100 100\n250 click 120 100 right\n400 key Esc\n");
    // Printing stderr on failure shows the host's own error message.
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "PCDEMO done: 3 keys, 1 clicks.\n");
}

TEST_F(ProgramTest, SameScriptGivesBitIdenticalScreenshots) {
    // The script holds the same input at the same machine times in both runs, so on the virtual
    // clock the two runs must write byte-identical PNG files.
    const std::string script =
        "50 move 200 200\n100 click 300 150\n150 key f\n900 shot a.png\n950 key c\n960 key x\n1000 shot b.png\n"
        "1100 key Esc\n";
    // A first run that fails leaves nothing to compare, so the test stops here.
    ASSERT_EQ(run(kHeadless, script).exitCode, 0);
    const std::string a1 = readFile(dir_ / "a.png"), b1 = readFile(dir_ / "b.png");
    // The second run writes a.png and b.png into the same directory, so the reads below see the
    // second run's files while a1 and b1 keep the first run's.
    ASSERT_EQ(run(kHeadless, script).exitCode, 0);
    // This excludes the case where both runs wrote nothing, in which the equality checks would
    // pass without proving anything.
    EXPECT_FALSE(a1.empty());
    EXPECT_EQ(a1, readFile(dir_ / "a.png"));
    EXPECT_EQ(b1, readFile(dir_ / "b.png"));
    EXPECT_NE(a1, b1);  // the child drew on the same screen in between
}

TEST_F(ProgramTest, ChildStartedByTheCommandProcessorSharesScreenAndKeyboard) {
    const ProgramRun r = run(kHeadless, "100 key c\n200 key x\n300 shot s.png\n400 key Esc\n");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "PCDEMO done: 2 keys, 0 clicks.\n");
    // The screenshot is 640x480 RGB: check the PNG header's size fields.
    const std::string png = readFile(dir_ / "s.png");
    // Width and height occupy bytes 16 to 23, so at least 24 bytes are needed.
    ASSERT_GT(png.size(), 24u);
    // A PNG file starts with the byte 0x89 followed by "PNG", so bytes 1 to 3 are compared.
    EXPECT_EQ(png.substr(1, 3), "PNG");
    // Reads a big-endian 32-bit value. IHDR's width sits at offset 16 and its height at 20: an
    // 8-byte signature, a 4-byte chunk length and a 4-byte chunk type come first.
    auto be32 = [&](size_t at) {
        return (static_cast<unsigned char>(png[at]) << 24) | (static_cast<unsigned char>(png[at + 1]) << 16) |
               (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
    };
    EXPECT_EQ(be32(16), 640);
    EXPECT_EQ(be32(20), 480);
}

// Three ways to choose the machine. The default profile prints 6.22, VELMORA_MACHINE selects 3.1,
// and the third case sets display and clock through options instead of the environment, where
// --dos=5 is printed as 5.0.
TEST_F(ProgramTest, TextModeOutputAndProfileReachTheTerminal) {
    struct Case {
        std::string env, args, expect;
    } cases[] = {
        {kHeadless, "text", "PCDEMO in text mode.\nDOS version 6.22\n"},
        {kHeadless + " VELMORA_MACHINE='dos=3.1 vga=no'", "text", "PCDEMO in text mode.\nDOS version 3.1\n"},
        {"", "--display=headless --clock=virtual --dos=5 text", "PCDEMO in text mode.\nDOS version 5.0\n"},
    };
    for (const auto& c : cases) {
        // An empty script gives the program no input at all.
        const ProgramRun r = run(c.env, "", c.args);
        EXPECT_EQ(r.exitCode, 0) << c.args << ": " << r.err;
        EXPECT_EQ(r.out, c.expect) << c.env << " " << c.args;
    }
}

TEST_F(ProgramTest, BadHostInputIsRefusedBeforeAnythingStarts) {
    struct Case {
        std::string env, script, errorPart;
    } cases[] = {
        {kHeadless + " VELMORA_MACHINE='cpu=386 colour=yes'", "", "unknown key 'colour'"},
        {kHeadless + " VELMORA_MACHINE='vram=100'", "", "bad value '100' for vram"},
        {kHeadless, "100 key Esc\n50 key x\n", "input.txt line 2: times must not decrease"},
        {kHeadless, "# comment\n100 jump 3\n", "input.txt line 2: unknown action 'jump'"},
        {kHeadless, "100 key Hyper\n", "line 1: unknown key 'Hyper'"},
        {"VELMORA_DISPLAY=sideways", "", "VELMORA_DISPLAY"},
    };
    for (const auto& c : cases) {
        const ProgramRun r = run(c.env, c.script);
        EXPECT_EQ(r.exitCode, 2) << c.errorPart;
        EXPECT_NE(r.err.find(c.errorPart), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

TEST_F(ProgramTest, MissingDisplayNamesTheHeadlessChoice) {
    // The error for an unusable display must name the headless setting as the way out.
    const ProgramRun r = run("VELMORA_DISPLAY=window", "");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("VELMORA_DISPLAY=headless"), std::string::npos) << r.err;
}

TEST_F(ProgramTest, ScriptWithoutEndStillEndsWithTheVirtualClock) {
    // The program waits for Esc forever; the host ends the run a minute of
    // machine time after the last event instead of spinning.
    const ProgramRun r = run(kHeadless, "100 key a\n");
    // Only the exit code is checked, because reaching it at all shows that the run ended.
    EXPECT_EQ(r.exitCode, 0) << r.err;
}

TEST_F(ProgramTest, KilledProgramLeavesNoMachineBehind) {
    // Real clock, endless wait: note the inode of this run's machine, kill
    // the program, and look for that machine in every process afterwards
    // (other tests running meanwhile have machines of their own).
    const std::string cmd = "cd '" + dir_.string() +
                            "' || exit 1; env -u DISPLAY -u VELMORA_MACHINE_FD VELMORA_DISPLAY=headless '" PCDEMO_PATH
                            "' >out.txt 2>err.txt & host=$!; "
                            "for i in $(seq 100); do child=$(pgrep -P $host); [ -n \"$child\" ] && break; sleep 0.05; done; "
                            "sleep 0.2; "
                            "for f in /proc/$host/fd/*; do case $(readlink $f) in *velmora-machine*) stat -L -c %i $f; esac; "
                            "done > inode.txt; "
                            "kill -9 $child; wait $host; echo $? > code.txt; "
                            "find -L /proc/[0-9]*/fd -maxdepth 1 -inum $(cat inode.txt) 2>/dev/null | wc -l > left.txt";
    // The script starts the host in the background and polls up to 100 times, every 50 ms, for its
    // child. It waits another 0.2 s, writes the inode of each host descriptor that links to a
    // velmora-machine file, and SIGKILLs the child. It then saves the host's status and counts the
    // descriptors in all processes that still refer to that inode.
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    // 137 is the shell's 128 plus signal 9, passed on by the host after its child was killed.
    EXPECT_EQ(readFile(dir_ / "code.txt"), "137\n");
    EXPECT_NE(readFile(dir_ / "err.txt").find("signal 9"), std::string::npos);
    // An empty inode.txt means no descriptor of the host referred to a machine, so the count below
    // would prove nothing.
    ASSERT_FALSE(readFile(dir_ / "inode.txt").empty()) << "the host held no machine";
    EXPECT_EQ(readFile(dir_ / "left.txt"), "0\n") << "the machine is still mapped somewhere";
}

TEST_F(ProgramTest, WindowUnderXvfbShowsTheSamePictureAsHeadless) {
    // The test is skipped rather than failed on machines without an X server wrapper.
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
    const std::string script = "300 shot w.png\n400 key Esc\n";
    // This run goes through the shell rather than run(), so the script is written to the file that
    // VELMORA_INPUT names.
    std::ofstream(dir_ / "input.txt") << script;
    const std::string cmd = "cd '" + dir_.string() +
                            "' && env -u VELMORA_MACHINE_FD VELMORA_CLOCK=virtual VELMORA_INPUT=input.txt "
                            "xvfb-run -a -s '-screen 0 1024x768x24' '" PCDEMO_PATH "' >out.txt 2>err.txt";
    const int status = std::system(cmd.c_str());
    // std::system returns a wait status, and WEXITSTATUS extracts the program's exit code from it.
    ASSERT_EQ(WEXITSTATUS(status), 0) << readFile(dir_ / "err.txt");
    const std::string windowShot = readFile(dir_ / "w.png");
    // The headless run of the same script overwrites w.png. The window's bytes are already held in
    // windowShot, so the comparison below is between the two runs.
    ASSERT_EQ(run(kHeadless, script).exitCode, 0);
    EXPECT_FALSE(windowShot.empty());
    EXPECT_EQ(windowShot, readFile(dir_ / "w.png"));
}

}  // namespace
