// VM4TEST run as a user runs it: headless, virtual clock, an input script
// with the answers, on machines with and without what the shows need;
// checked by the exit code, everything written to the terminal, and the
// screens the questions are asked on.
#include <string>
#include <vector>

#include "tests/support/png_read.h"
#include "tests/support/program_run.h"

namespace {

using velmora::test::kHeadless;
using velmora::test::Picture;
using velmora::test::ProgramRun;
using velmora::test::readPng;

// A run that reaches the report prints exactly this header, then the rows, the warnings and
// kClosing. The tests compare the whole text with EXPECT_EQ, so any extra or missing character
// fails them.
const std::string kHeader =
    "Video test on your system found:\n"
    "\n"
    "Mode        Supported?   # Pages   Mem Avail(kB)   Mem Req'd(kB)   Enough Mem?\n";
// Identical in every completed run. Its two leading newlines come straight after the last warning,
// or after the last row when there are no warnings.
const std::string kClosing =
    "\n"
    "\n"
    "System checking completed. If your system passed the first four tests,\n"
    "then it is compatible. If the video tests indicate that the 640x480 mode is\n"
    "working (Yes for both Supported and Enough Mem), then you have the minimum\n"
    "video memory required, and should be able to run Velmora V.4. There are\n"
    "circumstances where your video card may not accept the program, however; or\n"
    "you may need to install a VESA Bios TSR.\n"
    "\n"
    "If Velmora V.4 does not run although this test says it should, please report\n"
    "it on the Velmora project's issue tracker, with this table and your card.\n"
    "VM4TEST.EXE System checking program for Velmora V.4.\n";
// The four check lines up to where the VESA result is printed. Only the vesa=no case appends its
// failure here, because every other failure stops at an earlier check.
const std::string kChecksPassed =
    "Checking DOS version... Compatible DOS version!\n"
    "\n"
    "Checking for Processor type... 80386 or higher. Processor ok!\n"
    "\n"
    "Checking for VGA card... VGA card installed... ok!\n"
    "\n"
    "Checking for VESA compatibility... ";

// Warning for a mode whose Supported column is N. The mode name is joined to the front with a
// space, as in "1024x768 Mode is not supported...".
std::string notSupported(const std::string& mode) {
    return mode +
           " Mode is not supported on your system, even though VESA compatible!\n"
           "Graphics displays in this mode will not work correctly.\n";
}
// Warning for a mode whose last column is N. A mode can get both warnings, as in the unreadable
// 1024x768 case, and there notSupported comes first.
std::string notEnoughMemory(const std::string& mode) {
    return mode +
           " Mode is supported, but insufficient video memory to use it.\n"
           "Graphics displays in this mode will not work correctly.\n";
}

// The intro's key, the instructions' key, then one key per question.
std::string answering(const std::vector<std::string>& keys) {
    // Each script line is a time, an action and its argument. The two Enter presses at 100 and 200
    // pass the intro and instruction screens, so the first question is answered at 300.
    std::string s = "100 key Enter\n200 key Enter\n";
    // Keys go 100 apart, so five answers land at 300, 400, 500, 600 and 700, and eight answers end
    // at 1000.
    int at = 300;
    for (const auto& k : keys) {
        s += std::to_string(at) + " key " + k + "\n";
        at += 100;
    }
    return s;
}

// ProgramDir supplies run() and dir_, the folder where the script's shot lines leave their
// pictures.
class SystemTest : public velmora::test::ProgramDir {
protected:
    // An empty machine string runs the default machine with no VELMORA_MACHINE at all. Otherwise
    // the value is single-quoted, so "dos=2 cpu=286 vga=no" reaches the program as one value.
    ProgramRun vm4test(const std::string& machine, const std::string& script) {
        const std::string env = kHeadless + (machine.empty() ? "" : " VELMORA_MACHINE='" + machine + "'");
        // The program is taken from the distribution folder whose path the build passes in as
        // VELMORA_DIST_DIR.
        return run(std::string(VELMORA_DIST_DIR) + "/VM4TEST", env, script);
    }
};

// Each failure prints the passed checks and then its own line, and exits with code 1. No question
// is asked, so one Enter for the intro is the whole script. For v20 and v30 no processor name is
// printed before "Incompatible processor.", unlike the Intel parts.
TEST_F(SystemTest, EachFailingCheckStopsWithItsLine) {
    const struct {
        const char* machine;
        std::string out;
    } cases[] = {
        {"dos=2.11", "Checking DOS version... Incompatible DOS version!\n"},
        {"dos=1", "Checking DOS version... Incompatible DOS version!\n"},
        {"cpu=286",
         "Checking DOS version... Compatible DOS version!\n\n"
         "Checking for Processor type... 80286... Incompatible processor.\n"},
        {"cpu=186",
         "Checking DOS version... Compatible DOS version!\n\n"
         "Checking for Processor type... 80186... Incompatible processor.\n"},
        {"cpu=188",
         "Checking DOS version... Compatible DOS version!\n\n"
         "Checking for Processor type... 80188... Incompatible processor.\n"},
        {"cpu=86",
         "Checking DOS version... Compatible DOS version!\n\n"
         "Checking for Processor type... 8086... Incompatible processor.\n"},
        {"cpu=88",
         "Checking DOS version... Compatible DOS version!\n\n"
         "Checking for Processor type... 8088... Incompatible processor.\n"},
        {"cpu=v20",
         "Checking DOS version... Compatible DOS version!\n\n"
         "Checking for Processor type... Incompatible processor.\n"},
        {"cpu=v30",
         "Checking DOS version... Compatible DOS version!\n\n"
         "Checking for Processor type... Incompatible processor.\n"},
        {"vga=no",
         "Checking DOS version... Compatible DOS version!\n\n"
         "Checking for Processor type... 80386 or higher. Processor ok!\n\n"
         "Checking for VGA card... No VGA video card found... Incompatible.\n"},
        {"vesa=no", kChecksPassed + "System is not VESA compatible, or\n        VESA driver not installed!\n"},
        // The first failing check is the one reported.
        {"dos=2 cpu=286 vga=no", "Checking DOS version... Incompatible DOS version!\n"},
    };
    for (const auto& c : cases) {
        // The machine string is printed with any failing expectation, which tells the cases apart.
        const ProgramRun r = vm4test(c.machine, "100 key Enter\n");
        EXPECT_EQ(r.exitCode, 1) << c.machine << ": " << r.err;
        EXPECT_EQ(r.out, c.out) << c.machine;
    }
}

// For VESA rows, Mem Avail is the card's memory and # Pages is that figure divided by 64: 1024
// gives 16, 512 gives 8, and 256 gives 4. Mem Req'd is width times height over 1024, so 800x600 is
// 480000 / 1024 = 468.75, shown as 468.8. The last column is the key typed. N or n adds a
// notEnoughMemory warning, and a mode missing from modes= adds a notSupported warning. The
// warnings follow the row order.
TEST_F(SystemTest, TheReportOfEachMachineAndAnswers) {
    const struct {
        const char* name;
        const char* machine;
        std::vector<std::string> answers;
        std::string rows, warnings;
    } cases[] = {
        {"answers Y y Y N Y on the default machine",
         "",
         {"Y", "y", "Y", "N", "Y"},
         "320x200         Y           1          64              64             Y\n"
         "640x400         Y           16         1024            250            Y\n"
         "640x480         Y           16         1024            300            Y\n"
         "800x600         Y           16         1024            468.8          N\n"
         "1024x768        Y           16         1024            768            Y\n",
         notEnoughMemory("800x600")},
        {"DOS 3.0 and 512 KB of video memory",
         "dos=3.0 vram=512",
         {"Y", "Y", "Y", "Y", "N"},
         "320x200         Y           1          64              64             Y\n"
         "640x400         Y           8          512             250            Y\n"
         "640x480         Y           8          512             300            Y\n"
         "800x600         Y           8          512             468.8          Y\n"
         "1024x768        Y           8          512             768            N\n",
         notEnoughMemory("1024x768")},
        {"no 1024x768, readable",
         "modes=100,101,103",
         {"Y", "Y", "Y", "Y", "Y"},
         "320x200         Y           1          64              64             Y\n"
         "640x400         Y           16         1024            250            Y\n"
         "640x480         Y           16         1024            300            Y\n"
         "800x600         Y           16         1024            468.8          Y\n"
         "1024x768        N           16         1024            768            Y\n",
         notSupported("1024x768")},
        {"no 1024x768, unreadable",
         "modes=100,101,103",
         {"Y", "Y", "Y", "Y", "n"},
         "320x200         Y           1          64              64             Y\n"
         "640x400         Y           16         1024            250            Y\n"
         "640x480         Y           16         1024            300            Y\n"
         "800x600         Y           16         1024            468.8          Y\n"
         "1024x768        N           16         1024            768            N\n",
         notSupported("1024x768") + notEnoughMemory("1024x768")},
        {"other keys are printed as typed (Enter as a carriage return) and warn of nothing; extended keys are no "
         "answer",
         "",
         {"Y", "Up", "q", "F1", "Y", "Enter", "Right", "?"},
         "320x200         Y           1          64              64             Y\n"
         "640x400         Y           16         1024            250            Q\n"
         "640x480         Y           16         1024            300            Y\n"
         "800x600         Y           16         1024            468.8\n"
         "1024x768        Y           16         1024            768            ?\n",
         ""},
        {"no 640x400: its row keeps the count in force before",
         "modes=101,103,105 vram=256",
         {"Y", "Y", "N", "N", "N"},
         "320x200         Y           1          64              64             Y\n"
         "640x400         N           0          0               250            Y\n"
         "640x480         Y           4          256             300            N\n"
         "800x600         Y           4          256             468.8          N\n"
         "1024x768        Y           4          256             768            N\n",
         notSupported("640x400") + notEnoughMemory("640x480") + notEnoughMemory("800x600") +
             notEnoughMemory("1024x768")},
    };
    // A completed run exits with 0 whatever the answers were, including N answers and unsupported
    // modes.
    for (const auto& c : cases) {
        const ProgramRun r = vm4test(c.machine, answering(c.answers));
        EXPECT_EQ(r.exitCode, 0) << c.name << ": " << r.err;
        EXPECT_EQ(r.out, kHeader + c.rows + c.warnings + kClosing) << c.name;
    }
}

// Only the 320x200 row, shown on the m13 screen, keeps its Y, 1 and 64. Every other row drops to
// N, 0 and 0 even though every answer is Y.
TEST_F(SystemTest, CardsWhoseWindowsTheKitCannotUseFailEveryVesaMode) {
    // Set codes 3 (granularity) and 4 (split windows): four warnings, and
    // the whole report still reaches the terminal although it scrolled.
    const std::string rows =
        "320x200         Y           1          64              64             Y\n"
        "640x400         N           0          0               250            Y\n"
        "640x480         N           0          0               300            Y\n"
        "800x600         N           0          0               468.8          Y\n"
        "1024x768        N           0          0               768            Y\n";
    const std::string warnings =
        notSupported("640x400") + notSupported("640x480") + notSupported("800x600") + notSupported("1024x768");
    // Both machine settings must give the same output, character for character.
    for (const char* machine : {"granularity=4", "windows=split"}) {
        const ProgramRun r = vm4test(machine, answering({"Y", "Y", "Y", "Y", "Y"}));
        EXPECT_EQ(r.exitCode, 0) << machine;
        EXPECT_EQ(r.out, kHeader + rows + warnings + kClosing) << machine;
    }
}

// Each question is shot 50 before the key that answers it. The keys land at 300 to 700, the same
// times answering() uses.
TEST_F(SystemTest, EachQuestionIsAskedOnItsOwnScreen) {
    std::string script = "50 shot intro.png\n100 key Enter\n150 shot checks.png\n200 key Enter\n";
    const char* shots[] = {"m13.png", "m100.png", "m101.png", "m103.png", "m105.png"};
    for (int i = 0; i < 5; ++i) {
        // i = 0 gives a shot at 250 and Y at 300. i = 4 gives a shot at 650 and Y at 700.
        const int at = 250 + 100 * i;
        script += std::to_string(at) + " shot " + shots[i] + "\n" + std::to_string(at + 50) + " key Y\n";
    }
    const ProgramRun r = vm4test("", script);
    ASSERT_EQ(r.exitCode, 0) << r.err;

    // p is reused for every file, and each readPng fills it again.
    Picture p;
    for (const char* text : {"intro.png", "checks.png"}) {
        ASSERT_TRUE(readPng((dir_ / text).string(), p)) << text;
        EXPECT_EQ(p.width, 640) << text;  // the text screen
        EXPECT_EQ(p.height, 400) << text;
        // The text screens must show more than 300 inked pixels in their top 16 pixel rows.
        EXPECT_GT(p.inkIn(0, 0, 640, 16), 300) << text;
    }
    // Each question screen is in its mode's resolution. At 320x200 the question takes two 8-pixel
    // lines, and in the other modes one 16-pixel line.
    const struct {
        const char* shot;
        int width, height, lineHeight, lines;
    } screens[] = {
        {"m13.png", 320, 200, 8, 2},   {"m100.png", 640, 400, 16, 1},  {"m101.png", 640, 480, 16, 1},
        {"m103.png", 800, 600, 16, 1}, {"m105.png", 1024, 768, 16, 1},
    };
    for (const auto& s : screens) {
        ASSERT_TRUE(readPng((dir_ / s.shot).string(), p)) << s.shot;
        EXPECT_EQ(p.width, s.width) << s.shot;
        EXPECT_EQ(p.height, s.height) << s.shot;
        // Every text line must hold more than 100 inked pixels.
        for (int line = 0; line < s.lines; ++line)
            EXPECT_GT(p.inkIn(0, line * s.lineHeight, s.width, (line + 1) * s.lineHeight), 100) << s.shot;
        // Everything below the last text line must be blank. For m13 that is rows 16 to 199.
        EXPECT_EQ(p.inkIn(0, s.lines * s.lineHeight, s.width, s.height), 0) << s.shot;
    }
}

// The shot at 650 is taken while the 800x600 question, answered at 700, is on screen. The two N
// keys answer the 800x600 and 1024x768 questions.
TEST_F(SystemTest, AModeTooLargeForTheCardIsVisiblyGarbled) {
    // 800x600 needs 469 KB: on a 256 KB card the display shows the start of
    // video memory again from byte 262144 on, the question with it.
    const ProgramRun r = vm4test("vram=256", answering({"Y", "Y", "Y"}) + "650 shot small.png\n700 key N\n800 key N\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    Picture p;
    ASSERT_TRUE(readPng((dir_ / "small.png").string(), p));
    ASSERT_EQ(p.width, 800);
    const int wrapRow = 262144 / 800;  // 327, and 544 pixels into it
    // The question itself appears on the first text line.
    EXPECT_GT(p.inkIn(0, 0, 800, 16), 100);
    // Rows 16 to 326 are blank, so between the question and the wrap point the screen shows
    // nothing.
    EXPECT_EQ(p.inkIn(0, 16, 800, wrapRow), 0);
    // The copy starts 544 pixels into row 327, so its 16-pixel line reaches row 343. That is why
    // the band is 17 rows high.
    EXPECT_GT(p.inkIn(0, wrapRow, 800, wrapRow + 17), 100);
}

}  // namespace
