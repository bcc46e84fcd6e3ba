// The configuration records and their files, byte for byte.
#include "config/config.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "pc/machine.h"
#include "tests/support/syscall_kill.h"
#include "tests/support/virtual_machine.h"

namespace fs = std::filesystem;

// The programs' own failure functions, recorded here.
namespace {
// Holds the last message given to errorMsg, so that a test can compare the exact text. SetUp and
// each failing case clear it beforehand.
std::string gReported;
// abortprogram throws this, so a test can catch the abort with EXPECT_THROW and carry on with
// further cases in the same process.
struct Aborted : std::runtime_error {
    Aborted() : std::runtime_error("abortprogram") {}
};
}  // namespace

// Records the message instead of showing it, and returns 0 as the tested code receives it.
int errorMsg(const char* msg) {
    gReported = msg;
    return 0;
}
// Throwing unwinds out of getConfigSettings or saveConfigSettings at the failing point, so nothing
// after the abortprogram call runs.
void abortprogram() { throw Aborted(); }

namespace {

// A missing file gives an empty string, which differs from every expected content used here.
std::string readFile(const char* name) {
    std::ifstream in(name, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Creates or truncates the file and writes the bytes unchanged. The temporary stream closes at the
// end of the statement, so the file is complete before the next line reads it.
void writeFile(const char* name, const std::string& bytes) { std::ofstream(name, std::ios::binary) << bytes; }

// Byte i is (i * 37 + seed) mod 256; seed 5 gives 5, 42, 79, and so on. Because 37 is odd, every
// value, zero included, appears once in each 256 bytes. A shorter pattern is always the start of a
// longer one with the same seed.
std::string pattern(size_t n, int seed) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 37 + static_cast<size_t>(seed)) & 0xFF);
    return s;
}

// Each test runs in a fresh directory under the temp directory, named by process id and made
// current, so the configuration files, opened by bare name, land there.
class ConfigTest : public velmora::test::VirtualMachineTest {
protected:
    void SetUp() override {
        VirtualMachineTest::SetUp();
        // The previous directory is kept so that TearDown can return to it before removing the
        // temporary one.
        old_ = fs::current_path();
        dir_ = fs::temp_directory_path() / ("velmora-config-" + std::to_string(getpid()));
        // Clears anything left by an earlier run that had the same process id.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        fs::current_path(dir_);
        // setrec and strrec are globals shared by all tests, so each test starts with zeroed
        // records and an empty report.
        setrec = SetRecord{};
        strrec = StrRecord{};
        gReported.clear();
    }
    void TearDown() override {
        fs::current_path(old_);
        fs::remove_all(dir_);
        VirtualMachineTest::TearDown();
    }
    fs::path old_, dir_;
};

// 10, 13 and 26 are line feed, carriage return and the DOS end-of-file byte. 0x0D0A and 0x1A1A put
// them in both bytes of a word, and -1 puts 0xFF in both. Any translation on save or reload would
// change the values or the file sizes checked.
TEST_F(ConfigTest, BytesThatLookLikeLineEndsSurviveASaveAndReload) {
    for (int16_t v : {10, 13, 26, -1, 0x0D0A, 0x1A1A}) {
        setrec = SetRecord{};
        setrec.mirrorDelay = v;
        setrec.nightDayFrequency = v;
        // The text also carries CR LF and 0x1A inside a string, which must come back unchanged.
        std::strcpy(strrec.screenMessageText, "line\r\nend\x1a");
        ASSERT_EQ(saveConfigSettings(), 0);
        EXPECT_EQ(fs::file_size("VM4A.CFG"), 208u);
        EXPECT_EQ(fs::file_size("VM4B.CFG"), 269u);
        setrec = SetRecord{};
        strrec = StrRecord{};
        ASSERT_EQ(getConfigSettings(), 0);
        EXPECT_EQ(setrec.mirrorDelay, v);
        EXPECT_EQ(setrec.nightDayFrequency, v);
        EXPECT_STREQ(strrec.screenMessageText, "line\r\nend\x1a");
    }
}

// Builds both files by hand to pin the layout. Words are little-endian, so bytes 0x34 and 0x12 at
// offset 0 read as 0x1234. The VM4B.CFG strings sit at offsets 11, 92 and 256 and are read up to
// their first NUL.
TEST_F(ConfigTest, FieldsSitAtTheirOffsetsLittleEndian) {
    std::string a(208, '\0');
    a[0] = 0x34, a[1] = 0x12;        // mirrorDelay
    a[112] = 0x05;                   // menuFadeSteps
    a[162] = 0x01;                   // passwordEnabled
    a[206] = static_cast<char>(0xFF), a[207] = static_cast<char>(0xFF);  // nightDayFrequency = -1
    std::string b(269, '\0');
    std::memcpy(&b[11], "Hello", 5);
    std::memcpy(&b[92], "secret", 6);
    std::memcpy(&b[256], "SONG1.SYP", 9);
    writeFile("VM4A.CFG", a);
    writeFile("VM4B.CFG", b);
    ASSERT_EQ(getConfigSettings(), 0);
    EXPECT_EQ(setrec.mirrorDelay, 0x1234);
    EXPECT_EQ(setrec.menuFadeSteps, 5);
    EXPECT_EQ(setrec.passwordEnabled, 1);
    EXPECT_EQ(setrec.nightDayFrequency, -1);
    EXPECT_STREQ(strrec.screenMessageText, "Hello");
    EXPECT_STREQ(strrec.password, "secret");
    EXPECT_STREQ(strrec.musicFileName, "SONG1.SYP");
}

TEST_F(ConfigTest, ShortFileFillsTheFrontAndLongFileIsCutAtTheNextSave) {
    setrec.nightDayFrequency = 7;  // a value from before the load
    writeFile("VM4A.CFG", std::string(100, '\x01'));
    writeFile("VM4B.CFG", pattern(300, 5));
    ASSERT_EQ(getConfigSettings(), 0);
    EXPECT_EQ(setrec.mirrorDelay, 0x0101);
    EXPECT_EQ(setrec.prismClearAfter, 0x0101);  // offset 98, the last word loaded
    EXPECT_EQ(setrec.prismPattern1, 0);         // offset 100: untouched
    EXPECT_EQ(setrec.nightDayFrequency, 7);
    ASSERT_EQ(saveConfigSettings(), 0);
    EXPECT_EQ(fs::file_size("VM4B.CFG"), 269u);
    EXPECT_EQ(readFile("VM4B.CFG"), pattern(269, 5));
}

// The patterns put nonzero bytes in reserved places and after each string's terminator. Saving the
// records unchanged must keep every byte, and no .NEW file may remain.
TEST_F(ConfigTest, SavingUnchangedRecordsWritesBackTheBytesLoaded) {
    const std::string a = pattern(208, 1), b = pattern(269, 2);  // reserved bytes and bytes after NULs included
    writeFile("VM4A.CFG", a);
    writeFile("VM4B.CFG", b);
    ASSERT_EQ(getConfigSettings(), 0);
    ASSERT_EQ(saveConfigSettings(), 0);
    EXPECT_EQ(readFile("VM4A.CFG"), a);
    EXPECT_EQ(readFile("VM4B.CFG"), b);
    EXPECT_FALSE(fs::exists("VM4A.NEW"));
    EXPECT_FALSE(fs::exists("VM4B.NEW"));
}

TEST_F(ConfigTest, FilesAreFoundWhateverTheirCase) {
    writeFile("vm4a.cfg", pattern(208, 3));
    writeFile("Vm4B.Cfg", pattern(269, 4));
    ASSERT_EQ(getConfigSettings(), 0);
    ASSERT_EQ(saveConfigSettings(), 0);
    EXPECT_EQ(readFile("vm4a.cfg"), pattern(208, 3));
    // VM4A.CFG may exist only if it is the same file as vm4a.cfg, as on a file system that ignores
    // case.
    EXPECT_FALSE(fs::exists("VM4A.CFG") && !fs::equivalent("VM4A.CFG", "vm4a.cfg"));
}

// Each case leaves one file out. The load must throw Aborted, and errorMsg must have received the
// message that names that file.
TEST_F(ConfigTest, MissingFilesAreReportedAndAbort) {
    struct Case {
        bool haveA, haveB;
        const char* message;
    } cases[] = {
        {false, true, "Configuration file VM4A.CFG missing or corrupt!"},
        {true, false, "Configuration file VM4B.CFG missing or corrupt!"},
    };
    for (const auto& c : cases) {
        fs::remove("VM4A.CFG");
        fs::remove("VM4B.CFG");
        if (c.haveA) writeFile("VM4A.CFG", pattern(208, 9));
        if (c.haveB) writeFile("VM4B.CFG", pattern(269, 9));
        setrec = SetRecord{};
        gReported.clear();
        EXPECT_THROW(getConfigSettings(), Aborted);
        EXPECT_EQ(gReported, c.message);
        // pattern(208, 9) begins with bytes 9 and 46, so mirrorDelay reads 0x2E09. That shows
        // VM4A.CFG was loaded before the missing VM4B.CFG stopped the load.
        if (c.haveA) {
            EXPECT_NE(setrec.mirrorDelay, 0) << "VM4A.CFG is loaded before VM4B.CFG is tried";
        }
    }
}

// Loading a read-only file still works. The save, though, must abort with that file's message and
// leave both files byte for byte as they were, the writable one too.
TEST_F(ConfigTest, ReadOnlyFileLoadsButStopsTheSaveWithNeitherFileChanged) {
    struct Case {
        const char* readOnly;
        const char* message;
    } cases[] = {
        {"VM4A.CFG", "Configuration file VM4A.CFG missing or corrupt!"},
        {"VM4B.CFG", "Configuration file VM4B.CFG missing or corrupt!"},
    };
    for (const auto& c : cases) {
        fs::remove("VM4A.CFG");
        fs::remove("VM4B.CFG");
        writeFile("VM4A.CFG", pattern(208, 6));
        writeFile("VM4B.CFG", pattern(269, 7));
        chmod(c.readOnly, 0444);
        ASSERT_EQ(getConfigSettings(), 0);
        setrec.mirrorDelay = 999;
        std::strcpy(strrec.password, "changed");
        gReported.clear();
        EXPECT_THROW(saveConfigSettings(), Aborted);
        EXPECT_EQ(gReported, c.message);
        EXPECT_EQ(readFile("VM4A.CFG"), pattern(208, 6));
        EXPECT_EQ(readFile("VM4B.CFG"), pattern(269, 7));
        EXPECT_FALSE(fs::exists("VM4A.NEW"));
        EXPECT_FALSE(fs::exists("VM4B.NEW"));
        chmod(c.readOnly, 0644);
    }
}

// A child saves a2 and a1 in turn without end. It is killed after 500 µs plus (round * 397) mod
// 3000 µs, so round 1 waits 897 µs and round 10 waits 1470 µs. After each kill, VM4A.CFG must be
// one of the two whole patterns, and VM4B.CFG must keep its 269 bytes.
TEST_F(ConfigTest, AKillDuringSavesNeverLeavesAShortOrMixedFile) {
    const std::string a1 = pattern(208, 11), a2 = pattern(208, 12);
    writeFile("VM4A.CFG", a1);
    writeFile("VM4B.CFG", pattern(269, 13));
    for (int round = 0; round < 20; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        // Only the kill ends the child, so it never returns into the test framework.
        if (child == 0) {
            for (int i = 0;; ++i) {
                const std::string& bytes = (i % 2) ? a1 : a2;
                // setrec alternates between a1 and a2, so consecutive saves write different bytes.
                decodeSetRecord(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), setrec);
                saveConfigSettings();
            }
        }
        usleep(static_cast<useconds_t>(500 + round * 397 % 3000));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        const std::string now = readFile("VM4A.CFG");
        ASSERT_TRUE(now == a1 || now == a2) << "round " << round << ": " << now.size() << " bytes";
        EXPECT_EQ(fs::file_size("VM4B.CFG"), 269u);
    }
}

// The save killed between every two of its system calls, with the files
// written beside the old ones and renamed (the usual way) and rewritten in
// place (a directory that takes no new file, old files of the same size).
TEST_F(ConfigTest, AKillAtEveryStepOfASaveLeavesEachFileOldOrNewWhole) {
    // Four distinct patterns tell the old and new content of each file apart.
    const std::string a1 = pattern(208, 21), a2 = pattern(208, 22), b1 = pattern(269, 23), b2 = pattern(269, 24);
    for (const bool inPlace : {false, true}) {
        SCOPED_TRACE(inPlace ? "rewritten in place" : "renamed into place");
        // Records which mix of old and new files the kills left behind, over all steps.
        bool seen[2][2] = {};  // [A is new][B is new]
        velmora::test::KillOutcome outcome = velmora::test::KillOutcome::Killed;
        int step = 0;
        // step is the system call at which the save is killed. The loop stops at the first step
        // where the save runs to its end, or after 2000 steps.
        for (; step < 2000 && outcome == velmora::test::KillOutcome::Killed; ++step) {
            // The directory is made writable so the files can be reset. For the in-place run it is
            // then made read-only, so the save cannot create files and has to write over the old
            // ones.
            chmod(".", 0755);
            writeFile("VM4A.CFG", a1);
            writeFile("VM4B.CFG", b1);
            if (inPlace) chmod(".", 0555);
            outcome = velmora::test::killAtSystemCall(step, [&] {
                decodeSetRecord(reinterpret_cast<const unsigned char*>(a2.data()), a2.size(), setrec);
                std::memcpy(&strrec, b2.data(), b2.size());
                saveConfigSettings();
            });
            if (outcome == velmora::test::KillOutcome::NoTracing) GTEST_SKIP() << "no process tracing here";
            const std::string a = readFile("VM4A.CFG"), b = readFile("VM4B.CFG");
            ASSERT_TRUE(a == a1 || a == a2)
                << "killed at system call " << step << ": VM4A.CFG has " << a.size() << " bytes, neither file";
            ASSERT_TRUE(b == b1 || b == b2)
                << "killed at system call " << step << ": VM4B.CFG has " << b.size() << " bytes, neither file";
            // The first index is whether VM4A.CFG is new, the second whether VM4B.CFG is.
            seen[a == a2][b == b2] = true;
            // A save killed before its rename leaves its unfinished copy
            // beside the file, under a name DOS cannot see; nothing else.
            for (const auto& e : fs::directory_iterator(".")) {
                // Any other file must be named after one of the two files plus a dot. The
                // directory is made writable so that file can be removed before the next step.
                const std::string name = e.path().filename().string();
                if (name == "VM4A.CFG" || name == "VM4B.CFG") continue;
                chmod(".", 0755);
                EXPECT_TRUE(name.rfind("VM4A.CFG.", 0) == 0 || name.rfind("VM4B.CFG.", 0) == 0) << name;
                fs::remove(e.path());
            }
        }
        chmod(".", 0755);
        // Finished means a step was reached at which the save ran to completion before being
        // killed.
        EXPECT_EQ(outcome, velmora::test::KillOutcome::Finished) << "the save never finished in " << step << " steps";
        // The kills must have left both files old, only A new, and both new. B new with A old must
        // never occur, so A is always replaced first.
        EXPECT_TRUE(seen[0][0] && seen[1][0] && seen[1][1]) << "the kills missed a stage of the save";
        EXPECT_FALSE(seen[0][1]) << "VM4B.CFG was replaced before VM4A.CFG";
    }
}

}  // namespace

// Stored values are clamped to 0..32000: -1 gives 0, 32767 gives 32000, and 12 stays 12.
TEST(FadeSettings, ValuesOutsideTheirRangeAreTakenAsTheNearestInRange) {
    struct Case {
        int16_t stored, steps, delay;
    } const cases[] = {{-1, 0, 0}, {0, 0, 0}, {12, 12, 12}, {32000, 32000, 32000}, {32767, 32000, 32000}};
    // This test has no fixture, so the global setrec is saved here and put back for the tests that
    // follow.
    const SetRecord saved = setrec;
    for (const Case& c : cases) {
        setrec.menuFadeSteps = c.stored;
        setrec.menuFadeDelay = c.stored;
        EXPECT_EQ(menuFadeStepsInRange(), c.steps) << c.stored;
        EXPECT_EQ(menuFadeDelayInRange(), c.delay) << c.stored;
    }
    setrec = saved;
}
