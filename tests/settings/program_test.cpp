// The settings program as a whole: its command line, the menu's keys and
// clicks, the password in front of the control functions, the help and
// about pages, and when both configuration files are written.
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/settings/settings_fixture.h"

namespace {

using velmora::test::kHeadless;
using velmora::test::Picture;
using velmora::test::ProgramRun;
using velmora::test::screenRow;
using velmora::test::shownLine;
using velmora::test::typedLines;
using S = SetRecord;

// The one line written to standard output on each abort these tests provoke: a machine that cannot
// run the program, a missing configuration, a save that fails.
const std::string kAbortLine = "        Program Abort, Function Unavailable.\n";

class Program : public velmora::test::SettingsProgram {
protected:
    // Mode 0444 clears every write bit of the named file in dir_.
    void readOnly(const char* name) { std::filesystem::permissions(dir_ / name, std::filesystem::perms(0444)); }

    /// Runs and counts the saves: each one renames a new VM4A.CFG into place.
    ProgramRun runCountingSaves(const std::string& args, const std::string& script, int& saves) {
        // Non-blocking, so the read loop below stops once the queue is empty rather than waiting;
        // the watch exists before the run, so every rename during it is queued and counted only
        // after the program has ended.
        const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        // IN_MOVED_TO reports each name renamed into dir_, which is how a save that replaces the
        // file shows up.
        EXPECT_GE(inotify_add_watch(fd, dir_.c_str(), IN_MOVED_TO), 0);
        const ProgramRun r = vm4menus(args, script);
        saves = 0;
        // Aligned for inotify_event so the casts below read properly aligned records.
        alignas(inotify_event) char events[4096];
        // Each read returns whole events; the loop drains the queue until read returns 0 or -1.
        for (ssize_t n; (n = read(fd, events, sizeof events)) > 0;) {
            for (ssize_t at = 0; at < n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(events + at);
                // An event with len 0 carries no name; only renames onto VM4A.CFG count, so other
                // files moved into the directory are ignored.
                if (e->len > 0 && std::string(e->name) == "VM4A.CFG") ++saves;
                // Events differ in size: the fixed header plus len bytes of name, padding
                // included.
                at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
            }
        }
        close(fd);
        return r;
    }

    /// The number of pixels of a colour in a rectangle [x0, x1) x [y0, y1).
    static int count(const Picture& p, uint32_t colour, int x0, int y0, int x1, int y1) {
        int n = 0;
        // Only exact matches of the colour count.
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += p.at(x, y) == colour;
        return n;
    }
};

// Each argument names no screen, so the program ends at once with exit code 0, prints nothing and
// leaves VM4A.CFG as shipped.
TEST_F(Program, LettersThatNameNothingEndAtOnce) {
    for (const char* arg : {"Q", "q", "B", "X", "x", "Z", "1", "''", "{"}) {
        const ProgramRun r = vm4menus(arg);
        EXPECT_EQ(r.exitCode, 0) << arg << ": " << r.err;
        EXPECT_EQ(r.out, "") << arg;
    }
    EXPECT_EQ(config().mirrorDelay, shipped_.mirrorDelay);
}

TEST_F(Program, TwoArgumentsGiveTheUsage) {
    // vga=no alone makes the program abort (next test), but two arguments give the usage even
    // then, so the argument count is checked before the machine.
    for (const std::string& env : {kHeadless, kHeadless + " VELMORA_MACHINE=vga=no"}) {
        const ProgramRun r = vm4menus("M X", "", env);
        EXPECT_EQ(r.exitCode, 1);
        // rfind at position 0 checks that the output starts with the usage line.
        EXPECT_EQ(r.out.rfind("Usage: VM4MENUS menuchoice\n", 0), 0u) << r.out;
    }
}

TEST_F(Program, MachinesThatCannotRunItAbort) {
    // Each machine description alone makes the program abort with exit code 1, even with a letter
    // that names nothing.
    for (const char* words : {"cpu=286", "vga=no", "vesa=no", "modes=100,103"}) {
        const ProgramRun r = vm4menus("Q", "", kHeadless + " VELMORA_MACHINE=" + words);
        EXPECT_EQ(r.exitCode, 1) << words;
        EXPECT_EQ(r.out, kAbortLine) << words;
    }
}

TEST_F(Program, MissingConfigurationIsReportedAndAborts) {
    // Absent, or a name that is no file: a directory opens as nothing, as on DOS.
    for (const bool directory : {false, true})
        for (const char* missing : {"VM4A.CFG", "VM4B.CFG"}) {
            // Four rounds: each file in turn absent, then replaced by a directory.
            std::filesystem::remove(dir_ / missing);
            if (directory) std::filesystem::create_directory(dir_ / missing);
            // Enter dismisses the report so the program can end.
            const ProgramRun r = vm4menus("Q", "1000 shot report.png\n1100 key Enter\n");
            EXPECT_EQ(r.exitCode, 1) << missing << directory;
            EXPECT_EQ(r.out, kAbortLine);
            EXPECT_EQ(screenRow(shot("report.png"), 1),
                      std::string("Configuration file ") + missing + " missing or corrupt!");
            // Restores the shipped file so the next round has only one file missing.
            std::filesystem::remove(dir_ / missing);
            copyFromDist(VELMORA_DIST_DIR, missing);
        }
}

// H shows the help first; Enter leaves it for the menu, where I, A and 7 set the night and day
// delay, which only the menu could have reached.
TEST_F(Program, HelpFirstThenTheMenu) {
    const ProgramRun r = vm4menus(
        "H", "1000 shot help.png\n1100 key Enter\n1500 type I\n" + typedLines({"A", "7", ""}, 1500) + "1500 key X\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const Picture help = shot("help.png");
    // 0xFF5555 is how colour 12 appears in the shot; over 200 such pixels in the title strip show
    // the title was drawn.
    EXPECT_GT(count(help, 0xFF5555, 176, 20, 448, 36), 200) << "the title in colour 12";
    EXPECT_EQ(config().nightDayDelay, 7) << "the menu came next";
}

// The lower-case letter opens the same screen as G, which shows the shipped fade delay of 12 on
// row 9 before 123 is typed.
TEST_F(Program, LowerCaseGOpensTheControlFunctionsFirst) {
    const ProgramRun r = vm4menus("g", "1000 shot control.png\n" + typedLines({"A", "123", ""}, 1100) + "1100 key X\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(screenRow(shot("control.png"), 9), shownLine("   A) Menu Screen Fading Delay:........... 12"));
    EXPECT_EQ(config().menuFadeDelay, 123);
}

// Only the exact password opens the control functions: a different case, nothing, or one character
// too many is refused, and the fade delay keeps its shipped 12.
TEST_F(Program, TheControlFunctionsOpenOnlyWithThePassword) {
    struct Case {
        const char* typed;
        int16_t fadeDelay;
    };
    for (const Case& c : {Case{"Open4me", 777}, Case{"open4me", 12}, Case{"", 12}, Case{"Open4me!", 12}}) {
        // Each case starts afresh with protection on and its password written into VM4B.CFG.
        startFrom({{&S::passwordEnabled, 1}});
        StrRecord text = shippedText_;
        std::strcpy(text.password, "Open4me");
        writeConfig(text);
        // After a refusal the key that dismisses the box and the rest go to
        // the menu, where A is the About page and 7 ends the program.
        const std::string script = "1000 shot box.png\n" + typedLines({c.typed}, 1100) +
                                   "1500 shot answer.png\n1600 key Tab\n" + typedLines({"A", "777", ""}, 2000) +
                                   "2500 key X\n";
        const ProgramRun r = vm4menus("G", script);
        EXPECT_EQ(r.exitCode, 0) << c.typed << r.err;
        EXPECT_EQ(config().menuFadeDelay, c.fadeDelay) << c.typed;
        const Picture box = shot("box.png");
        // Two points on the box's frame match each other and differ from its fill, and the pixel
        // just left of the frame is black.
        EXPECT_EQ(box.at(226, 240), box.at(414, 240)) << "the frame";
        EXPECT_NE(box.at(226, 240), box.at(300, 252)) << "frame and fill";
        EXPECT_EQ(box.at(225, 240), 0u);
    }
}

TEST_F(Program, TheMenuTakesKeysAndClicksOnButtons) {
    struct Case {
        const char* what;
        std::string script;
        int16_t S::*field;
        int16_t value;
    };
    // A click at 200,150 opens the Doverovi VUD screen, whose entry A is the mirror delay, and
    // 460,270 is Exit; 316,164 still lies inside that show button, while 317,164, 320,150 and
    // 320,256 fall between buttons.
    const Case cases[] = {
        {"a click on a show button", "500 click 200 150\n" + typedLines({"A", "5", ""}, 1000) + "2000 click 460 270\n",
         &S::mirrorDelay, 5},
        {"the bottom right corner of a button",
         "500 click 316 164\n" + typedLines({"A", "6", ""}, 1000) + "2000 key X\n", &S::mirrorDelay, 6},
        {"a click between buttons does nothing",
         "500 click 320 150\n500 click 317 164\n500 click 320 256\n1000 type I\n" + typedLines({"A", "7", ""}, 1000) +
             "2000 key X\n",
         &S::nightDayDelay, 7},
        {"a right click does nothing",
         "500 click 200 150 right\n1000 type i\n" + typedLines({"A", "8", ""}, 1000) + "2000 key X\n",
         &S::nightDayDelay, 8},
        {"the Settings button", "500 click 250 270\n" + typedLines({"B", "9", ""}, 1000) + "2000 key x\n",
         &S::menuFadeSteps, 9},
        {"a lower-case letter", "500 type w\n" + typedLines({"a", "11", ""}) + "2000 key X\n", &S::weaverDelay, 11},
    };
    for (const Case& c : cases) {
        startFrom({});
        // No argument starts on the menu.
        const ProgramRun r = vm4menus("", c.script);
        EXPECT_EQ(r.exitCode, 0) << c.what << r.err;
        EXPECT_EQ(config().*c.field, c.value) << c.what;
    }
}

TEST_F(Program, EnterAndEscPressExitAndOtherKeysEndWithoutIt) {
    struct Case {
        const char* key;
        bool exitPressed;
    };
    // Enter, Esc and X press the Exit button before the program ends; B and 1 end it without
    // pressing it, and every case exits with 0.
    for (const Case& c :
         {Case{"Enter", true}, Case{"Esc", true}, Case{"X", true}, Case{"B", false}, Case{"1", false}}) {
        const ProgramRun r = vm4menus("", std::string("1000 key ") + c.key + "\n1200 shot pressed.png\n");
        EXPECT_EQ(r.exitCode, 0) << c.key << r.err;
        const Picture p = shot("pressed.png");
        // The pressed look: dark edges above and left, the label drawn.
        EXPECT_EQ(p.inkIn(424, 258, 515, 296) > 0, c.exitPressed) << c.key;
        EXPECT_EQ(p.inkIn(124, 144, 317, 253), 0) << c.key;
    }
}

TEST_F(Program, EachScreenLeftWithEnterAloneWritesNothing) {
    // Every screen and page in turn, each left with Enter alone, then one
    // change and the one save there is.
    std::string script;
    // Thirteen letters: each screen, the help and the about page, each opened and left with Enter
    // alone.
    for (const char* letter : {"M", "S", "N", "P", "D", "E", "W", "I", "T", "R", "G", "H", "A"})
        script += std::string("500 type ") + letter + "\n500 key Enter\n";
    script += "500 type I\n" + typedLines({"A", "3", ""}) + "500 key X\n";
    // A save renames a new file into place, so a changed inode shows that a save happened.
    const ino_t a = inode("VM4A.CFG");
    int saves = 0;
    const ProgramRun r = runCountingSaves("", script, saves);
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    // Only the change on the last screen saves; the thirteen screens left with Enter alone wrote
    // nothing.
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(config().nightDayDelay, 3);
    EXPECT_NE(inode("VM4A.CFG"), a);
}

TEST_F(Program, NothingIsWrittenWithoutAChange) {
    // A read-only VM4A.CFG makes a save fail with exit code 1 (see
    // AReadOnlyConfigurationStopsTheFirstSave), so exit 0 and the unchanged inodes here show that
    // no save was tried.
    readOnly("VM4A.CFG");
    readOnly("VM4B.CFG");
    const ino_t a = inode("VM4A.CFG"), b = inode("VM4B.CFG");
    // The Doverovi VUD screen and then R, the serenade screen, are both left with Enter alone
    // before X.
    const ProgramRun r = vm4menus("M", "500 key Enter\n500 type R\n500 key Enter\n500 key X\n");
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_EQ(inode("VM4A.CFG"), a);
    EXPECT_EQ(inode("VM4B.CFG"), b);
}

TEST_F(Program, ALetterWithTheSameValueWritesBothFiles) {
    const std::string before = velmora::test::readFile(dir_ / "VM4A.CFG");
    const std::string beforeText = velmora::test::readFile(dir_ / "VM4B.CFG");
    const ino_t a = inode("VM4A.CFG"), b = inode("VM4B.CFG");
    // Typing the shipped delay again counts as a change: both files are replaced with new inodes,
    // their bytes stay as they were, and no .NEW file is left behind.
    const ProgramRun r = vm4menus("M", typedLines({"A", std::to_string(shipped_.mirrorDelay), ""}) + "500 key X\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(inode("VM4A.CFG"), a);
    EXPECT_NE(inode("VM4B.CFG"), b);
    EXPECT_EQ(velmora::test::readFile(dir_ / "VM4A.CFG"), before);
    EXPECT_EQ(velmora::test::readFile(dir_ / "VM4B.CFG"), beforeText);
    EXPECT_FALSE(std::filesystem::exists(dir_ / "VM4A.NEW"));
    EXPECT_FALSE(std::filesystem::exists(dir_ / "VM4B.NEW"));
}

// A change is saved on leaving its screen, and opening the help or about page right after saves it
// again; once another screen or the control functions have been left in between, the page causes
// no second save.
TEST_F(Program, HelpOrAboutRightAfterAChangeWritesAgain) {
    struct Case {
        const char* what;
        std::string after;  // keys after a change on the first screen
        int saves;
    };
    const Case cases[] = {
        {"one change, one save", "", 1},
        {"help after the change", "500 type H\n500 key Enter\n", 2},
        {"about after the change", "500 type a\n500 key Enter\n", 2},
        {"a screen without a change in between", "500 type S\n500 key Enter\n500 type H\n500 key Enter\n", 1},
        {"the control functions without a change in between", "500 type G\n500 key Enter\n500 type A\n500 key Enter\n",
         1},
    };
    for (const Case& c : cases) {
        startFrom({});
        int saves = 0;
        // Each case starts afresh and ends with X typed on the menu.
        const ProgramRun r = runCountingSaves("M", typedLines({"A", "5", ""}) + c.after + "500 type X\n", saves);
        EXPECT_EQ(r.exitCode, 0) << c.what << r.err;
        EXPECT_EQ(saves, c.saves) << c.what;
        EXPECT_EQ(config().mirrorDelay, 5) << c.what;
    }
}

// With protection on, the G refused after the change leaves the change to be written once more, so
// there are two saves in all; Tab dismisses the refusal and X ends the program.
TEST_F(Program, AWrongPasswordLeavesTheChangeToBeWrittenAgain) {
    startFrom({{&S::passwordEnabled, 1}});
    int saves = 0;
    const ProgramRun r = runCountingSaves("M",
                                          typedLines({"A", "5", ""}) +
                                              "2000 type G\n3000 type wrong\n3000 key Enter\n3500 key Tab\n"
                                              "4500 key X\n",
                                          saves);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(saves, 2);
    EXPECT_EQ(config().mirrorDelay, 5);
}

// With VM4A.CFG read-only the first save fails: exit code 1, the abort line, both files as
// shipped, and a report on screen.
TEST_F(Program, AReadOnlyConfigurationStopsTheFirstSave) {
    readOnly("VM4A.CFG");
    const ProgramRun r = vm4menus("M", typedLines({"A", "5", ""}) + "1500 shot report.png\n1600 key Enter\n");
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_EQ(r.out, kAbortLine);
    EXPECT_EQ(config().mirrorDelay, shipped_.mirrorDelay);
    EXPECT_EQ(velmora::test::readFile(dir_ / "VM4B.CFG"),
              std::string(reinterpret_cast<const char*>(&shippedText_), sizeof shippedText_));
    const Picture p = shot("report.png");
    bool reported = false;
    // The report is looked for on any row from 1 to 29, its second line directly below the first.
    for (int row = 1; row < 30; ++row)
        reported |= screenRow(p, row) == "Configuration file VM4A.CFG missing or corrupt!" &&
                    screenRow(p, row + 1) == "Unable to plot this show with current settings. Press a key to exit.";
    EXPECT_TRUE(reported);
}

TEST_F(Program, AnEightCharacterPasswordAndEnterOpenTheControlFunctions) {
    // The Enter added after the eighth character does not leave the screen.
    startFrom({{&S::passwordEnabled, 1}});
    StrRecord text = shippedText_;
    std::strcpy(text.password, "Open4me!");
    writeConfig(text);
    // The eighth character is typed and then Enter; the control screen must follow, still showing
    // the shipped 12.
    const ProgramRun r = vm4menus("G", "1100 type Open4me!\n1100 key Enter\n1500 shot control.png\n" +
                                           typedLines({"A", "123", ""}, 2000) + "2500 key X\n");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(screenRow(shot("control.png"), 9), shownLine("   A) Menu Screen Fading Delay:........... 12"));
    EXPECT_EQ(config().menuFadeDelay, 123);
}

// A change on the first screen, saved; the keys that end the program.
const std::string kOneChange = typedLines({"A", "5", ""}) + "500 key X\n";

// Both files become links into kept, VM4B.CFG through a second link; a save must write the targets
// and leave the links in place.
TEST_F(Program, SavesThroughSymbolicLinksReachTheirTargets) {
    namespace fs = std::filesystem;
    fs::create_directory(dir_ / "kept");
    for (const char* name : {"VM4A.CFG", "VM4B.CFG"}) {
        fs::rename(dir_ / name, dir_ / "kept" / name);
        fs::create_symlink(fs::path("kept") / name, dir_ / name);
    }
    fs::create_symlink("kept", dir_ / "other");  // a link's target found through another link
    fs::remove(dir_ / "VM4B.CFG");
    fs::create_symlink(fs::path("other") / "VM4B.CFG", dir_ / "VM4B.CFG");
    const ProgramRun r = vm4menus("M", kOneChange);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    for (const char* name : {"VM4A.CFG", "VM4B.CFG"}) EXPECT_TRUE(fs::is_symlink(dir_ / name)) << name;
    EXPECT_EQ(config().mirrorDelay, 5);
    // VM4B.CFG is rewritten with its unchanged contents, read here through its chain of links.
    EXPECT_EQ(velmora::test::readFile(dir_ / "VM4B.CFG"),
              std::string(reinterpret_cast<const char*>(&shippedText_), sizeof shippedText_));
    std::vector<std::string> kept;
    // Lists kept to catch a temporary file left beside the targets.
    for (const auto& e : fs::directory_iterator(dir_ / "kept")) kept.push_back(e.path().filename().string());
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, (std::vector<std::string>{"VM4A.CFG", "VM4B.CFG"})) << "no temporary file left";
}

// A save must keep each file's mode 0600 and, when the tests run as root, the owner and group it
// was given; files the user made under the .NEW names must survive.
TEST_F(Program, SavesKeepModeOwnerAndTheUsersOwnFiles) {
    namespace fs = std::filesystem;
    const bool root = geteuid() == 0;
    for (const char* name : {"VM4A.CFG", "VM4B.CFG"}) {
        fs::permissions(dir_ / name, fs::perms(0600));
        if (root) {
            ASSERT_EQ(chown((dir_ / name).c_str(), 4321, 4322), 0);
        }
    }
    // Files of the user's own under the .NEW names, which a save must neither use nor remove.
    std::ofstream(dir_ / "VM4A.NEW") << "mine";
    std::ofstream(dir_ / "VM4B.NEW") << "mine too";
    const ProgramRun r = vm4menus("M", kOneChange);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(config().mirrorDelay, 5);
    for (const char* name : {"VM4A.CFG", "VM4B.CFG"}) {
        struct stat st {};
        ASSERT_EQ(stat((dir_ / name).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0600u) << name;
        if (root) {
            EXPECT_EQ(st.st_uid, 4321u) << name;
            EXPECT_EQ(st.st_gid, 4322u) << name;
        }
    }
    EXPECT_EQ(velmora::test::readFile(dir_ / "VM4A.NEW"), "mine");
    EXPECT_EQ(velmora::test::readFile(dir_ / "VM4B.NEW"), "mine too");
}

TEST_F(Program, ADirectoryThatTakesNoNewFileIsSavedInPlace) {
    // The files are writable, their directory is not (the owner's write
    // bit clear, which counts for root too).
    namespace fs = std::filesystem;
    // The files the run writes in dir_ are made before the directory is locked, since it can then
    // take no new files.
    for (const char* name : {"out.txt", "err.txt", "input.txt"}) std::ofstream(dir_ / name).flush();
    const ino_t a = inode("VM4A.CFG"), b = inode("VM4B.CFG");
    // 0555 clears the directory's write bits, so no new file can be made there.
    fs::permissions(dir_, fs::perms(0555));
    const ProgramRun r = vm4menus("M", kOneChange);
    // Write permission is restored before any check, so the directory can be cleaned up whatever
    // the result.
    fs::permissions(dir_, fs::perms(0755));
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_EQ(config().mirrorDelay, 5);
    // The same inodes and the records' exact sizes show the files were rewritten in place, not
    // replaced.
    EXPECT_EQ(inode("VM4A.CFG"), a);
    EXPECT_EQ(inode("VM4B.CFG"), b);
    EXPECT_EQ(fs::file_size(dir_ / "VM4A.CFG"), kSetRecordBytes);
    EXPECT_EQ(fs::file_size(dir_ / "VM4B.CFG"), kStrRecordBytes);
}

// The help and about pages: each title in colour 12 where given, the prompt at the bottom, a frame
// and bevel, and after a key the menu again with the page gone.
TEST_F(Program, ThePagesAreFramedAndWaitForAKey) {
    struct Case {
        const char* letter;
        int titleX0, titleX1;  // where the title in colour 12 lies
        int promptX;
        bool keywords;  // whether the body has words in colour 12
    };
    // The help has words in colour 12 in its body; the about page has none.
    for (const Case& c : {Case{"H", 176, 448, 230, true}, Case{"A", 24, 560, 235, false}}) {
        const ProgramRun r = vm4menus(c.letter, "1000 shot page.png\n1100 key Enter\n1500 shot menu.png\n1600 key X\n");
        ASSERT_EQ(r.exitCode, 0) << c.letter << r.err;
        const Picture p = shot("page.png");
        EXPECT_GT(count(p, 0xFF5555, c.titleX0, 20, c.titleX1, 36), 200) << c.letter;
        EXPECT_GT(count(p, 0xFF5555, c.promptX, 454, c.promptX + 168, 470), 100) << c.letter;
        EXPECT_EQ(count(p, 0xFF5555, 0, 40, 640, 450) > 0, c.keywords) << c.letter;
        // Opposite corners share the frame colour; the bevel is black at 3,3 and white at 636,476.
        EXPECT_EQ(p.at(0, 0), p.at(639, 479)) << "the frame";
        EXPECT_EQ(p.at(3, 3), 0u) << "the dark bevel";
        EXPECT_EQ(p.at(636, 476), 0xFFFFFFu) << "the light bevel";
        EXPECT_EQ(shot("menu.png").inkIn(0, 0, 640, 120), 0) << "the page is gone";
    }
}

}  // namespace
