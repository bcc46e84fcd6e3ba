// Recordings of a scripted run, decoded and compared with screenshots
// taken at the same machine times; and the ways a recording refuses to
// start or fails without leaving a broken file behind.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/gif_read.h"
#include "tests/support/png_read.h"
#include "tests/support/program_run.h"

namespace {

using velmora::test::GifMovie;
using velmora::test::kHeadless;
using velmora::test::Picture;
using velmora::test::ProgramRun;
namespace fs = std::filesystem;

class RecordTest : public velmora::test::ProgramDir {
protected:
    ProgramRun demo(const std::string& script, const std::string& args, const std::string& env = kHeadless) {
        return ProgramDir::run(PCDEMO_PATH, env, script, args);
    }
    GifMovie gif(const std::string& name) {
        GifMovie g;
        EXPECT_TRUE(velmora::test::readGif((dir_ / name).string(), g)) << name;
        return g;
    }
    Picture png(const std::string& name) {
        Picture p;
        EXPECT_TRUE(velmora::test::readPng((dir_ / name).string(), p)) << name;
        return p;
    }
    static int differing(const std::vector<uint32_t>& frame, const Picture& p) {
        int n = 0;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) n += frame[static_cast<size_t>(y * p.width + x)] != p.at(x, y);
        return n;
    }
};

// Clicks, keys, a palette fade and the change to the text screen at the end.
const std::string kDemoScript =
    "300 click 100 100\n"
    "500 shot s0500.png\n"
    "700 key f\n"
    "800 shot s0800.png\n"
    "900 shot s0900.png\n"
    "1000 shot s1000.png\n"
    "1200 click 500 300\n"
    "1250 key x\n"
    "1500 shot s1500.png\n"
    "2000 key Esc\n";

TEST_F(RecordTest, GifShowsExactlyTheScreenshotsAtTheirTimes) {
    const ProgramRun r = demo(kDemoScript, "--record=demo.gif");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "PCDEMO done: 3 keys, 2 clicks.\n");
    const GifMovie g = gif("demo.gif");
    EXPECT_EQ(g.width, 640);
    EXPECT_EQ(g.height, 480);
    EXPECT_TRUE(g.loops);
    for (int ms : {500, 800, 900, 1000, 1500}) {
        const std::string name = "s" + std::string(ms < 1000 ? "0" : "") + std::to_string(ms) + ".png";
        const int at = g.frameAt(ms);
        ASSERT_GE(at, 0) << ms;
        EXPECT_EQ(differing(g.frames[static_cast<size_t>(at)], png(name)), 0) << name;
    }
    // The palette fade changes every pixel: whole frames; a cross, a small rectangle.
    EXPECT_EQ(g.rectPixels[static_cast<size_t>(g.frameAt(800))], 640 * 480);
    EXPECT_LT(g.rectPixels[static_cast<size_t>(g.frameAt(1500))], 640 * 40);
    // Frames come at most every 20 ms; still stretches merge into long ones.
    for (int d : g.delaysCs) EXPECT_GE(d, 2);
    EXPECT_LT(g.frames.size(), 100u);
    // The run ends with the program, a frame or so after Esc; the recording
    // keeps its first screen size whatever the mode is then.
    EXPECT_NEAR(g.totalCs(), 200, 3);
}

TEST_F(RecordTest, RecordSecondsEndsTheRunAtThatMachineTime) {
    const ProgramRun r = demo("", "--record=two.gif --record-seconds=2.5");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(gif("two.gif").totalCs(), 250);
}

TEST_F(RecordTest, AFileThatCannotBeWrittenStopsTheRunBeforeItStarts) {
    fs::create_directories(dir_ / "adir");
    ASSERT_EQ(mkfifo((dir_ / "pipe.gif").c_str(), 0600), 0);
    struct Case {
        std::string args, errorPart;
    } cases[] = {
        {"--record=nosuchdir/x.gif", "cannot record to nosuchdir/x.gif: No such file or directory"},
        {"--record=adir", "the name must end in .gif, .mp4 or .webm"},
        {"--record=adir.gif/x.gif", "cannot record to adir.gif/x.gif"},
        {"--record=/dev/full", "must end in"},
        {"--record=pipe.gif", "cannot record to pipe.gif: not a regular file"},
        {"--record=x.txt", "must end in"},
        {"--record=x.gif --record-seconds=soon", "--record-seconds: 'soon' is not a number of seconds"},
        {"--record=x.gif --record-seconds=0", "is not a number of seconds"},
    };
    for (const auto& c : cases) {
        const ProgramRun r = demo("100 key Esc\n", c.args);
        EXPECT_EQ(r.exitCode, 2) << c.args;
        EXPECT_NE(r.err.find(c.errorPart), std::string::npos) << c.args << ": " << r.err;
        EXPECT_EQ(r.out, "") << c.args << ": the program never ran";
    }
    EXPECT_FALSE(fs::exists(dir_ / "x.txt"));
    EXPECT_FALSE(fs::exists(dir_ / "x.gif"));
}

TEST_F(RecordTest, AFileThatStopsGrowingMidRunIsRemovedAndTheRunFails) {
    // The shell's file size limit stands in for a disk that fills up.
    // Fades, each a run of whole frames, until the file outgrows 4 MB (the
    // machine's own memory, a file too, stays below that).
    std::ofstream script(dir_ / "input.txt");
    for (int ms = 300; ms < 12000; ms += 300) script << ms << " key f\n";
    script << "12000 key Esc\n";
    script.close();
    const std::string cmd = "cd '" + dir_.string() + "' && ulimit -f 4096 && env -u DISPLAY -u VELMORA_MACHINE_FD " +
                            kHeadless + " VELMORA_INPUT=input.txt '" PCDEMO_PATH "' --record=big.gif 2>err.txt";
    const int status = std::system(cmd.c_str());
    EXPECT_EQ(WEXITSTATUS(status), 2);
    const std::string err = velmora::test::readFile(dir_ / "err.txt");
    EXPECT_NE(err.find("recording big.gif failed: big.gif: File too large; nothing was kept"), std::string::npos)
        << err;
    EXPECT_FALSE(fs::exists(dir_ / "big.gif"));
}

}  // namespace
