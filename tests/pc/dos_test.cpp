/*
 * Tests the DOS layer over the host filesystem and PATH. Names are checked against 8.3 rules and
 * matched against wildcards field by field; resolveDosName maps them to existing host files
 * ignoring case or gives a new file an upper-case spelling, and dosOpen, dosRename, dosRemove and
 * the find calls go through that mapping. Streams from dosOpen are tracked in m.local.openFiles so
 * dosFlushAll and dosCloseAll can act on them. Commands run by finding a host executable named
 * after the program on PATH and give its exit status, or print a DOS error and give -1.
 */
#include "pc/dos.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pc/console.h"

namespace {

namespace fs = std::filesystem;

// Runs each test in a fresh empty current directory and restores the old one.
class DosTest : public ::testing::Test {
protected:
    // A machine on the virtual clock; its text screen shows what the command processor printed.
    static pc::Machine make(const std::string& words = "") {
        pc::Profile p;
        EXPECT_EQ(p.applyWords("clock=virtual " + words), "");
        return pc::Machine::create(p);
    }
    void SetUp() override {
        // The old directory is saved before moving, so TearDown can return there.
        oldCwd = fs::current_path();
        std::string pattern = (fs::temp_directory_path() / "velmora-dos-XXXXXX").string();
        // mkdtemp replaces the XXXXXX inside the string itself, which then names the new
        // directory.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        // The DOS calls resolve names against the current directory, so each test sees only its
        // own files.
        fs::current_path(dir);
    }
    void TearDown() override {
        // Streams a test left open are closed before their directory is removed.
        pc::dosCloseAll(m);
        fs::current_path(oldCwd);
        fs::remove_all(dir);
    }
    static void write(const std::string& name, const std::string& content) {
        // Binary mode keeps the content byte for byte.
        std::ofstream(name, std::ios::binary) << content;
    }
    static std::string read(const std::string& name) {
        std::ifstream in(name, std::ios::binary);
        // Reads the whole file; a file that cannot be opened gives "".
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    pc::Machine m = make();
    fs::path oldCwd, dir;
};

TEST(DosNames, EightDotThreeWithoutForbiddenCharacters) {
    const struct {
        const char* name;
        bool valid;
    } cases[] = {
        {"A", true},          {"VM4SET.CFG", true},
        {"vm4set.cfg", true}, {"ABCDEFGH.TXT", true},
        {"ND01.VMA", true},   {"A-B_C$~1.X!", true},
        {"X.A", true},        {"", false},
        {"ABCDEFGHI", false}, {"ABCDEFGHI.TXT", false},
        {"A.ABCD", false},    {"A.", false},
        {".A", false},        {".", false},
        {"A.B.C", false},     {"A B", false},
        {"A*", false},        {"A?.TXT", false},
        {"DIR/A", false},     {"DIR\\A", false},
        {"C:A", false},       {"A+B", false},
        {"A;1", false},       {"A\x01", false},
        {"A.T\tX", false},
    };
    // At most 8 characters before one optional dot and 1 to 3 after it; lower case counts, and -,
    // _, $, ~ and ! are accepted, while spaces, wildcards, path and drive separators, + and ; and
    // control characters are not.
    for (const auto& c : cases) EXPECT_EQ(pc::isDosFileName(c.name), c.valid) << c.name;
}

TEST(DosNames, WildcardsMatchBaseAndExtensionSeparately) {
    const struct {
        const char* pattern;
        const char* name;
        bool matches;
    } cases[] = {
        {"*.*", "A.TXT", true},        {"*.*", "NOEXT", true},         {"*", "NOEXT", true},
        {"*", "A.TXT", false},         {"*.", "NOEXT", true},          {"*.", "A.B", false},
        {"*.PCX", "pic.pcx", true},    {"*.pcx", "PIC.PCX", true},     {"*.PCX", "PIC.PC", false},
        {"*.PC", "PIC.PCX", false},    {"*.PCX", "PCX", false},        {"?.TXT", "A.TXT", true},
        {"?.TXT", "AB.TXT", false},    {"??.TXT", "A.TXT", true},      {"A*.TXT", "ABC.TXT", true},
        {"A*.TXT", "A.TXT", true},     {"A*.TXT", "BA.TXT", false},    {"A*B.TXT", "AXYZ.TXT", true},
        {"ND*.VMA", "ND01.VMA", true}, {"ND*.VMA", "MD01.VMA", false}, {"*.V?A", "X.VMA", true},
        {"*.V?A", "X.VA", false},      {"*.V?A", "X.VMB", false},      {"VM4*.*", "vm4set.cfg", true},
        {"ABC.TXT", "abc.txt", true},  {"ABC.TXT", "ABCD.TXT", false}, {"????????.???", "ABCDEFGH.TXT", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pc::dosNameMatches(c.pattern, c.name), c.matches) << c.pattern << " ~ " << c.name;
}

TEST_F(DosTest, VersionComesFromTheProfile) {
    EXPECT_EQ(pc::dosVersion(m), 0x1606);  // 6.22: major in the low byte
    for (const auto& [words, version] :
         std::vector<std::pair<std::string, uint16_t>>{{"dos=2", 0x0002}, {"dos=3.30", 0x1E03}, {"dos=5.0", 0x0005}}) {
        m = make(words);
        EXPECT_EQ(pc::dosVersion(m), version) << words;
    }
}

TEST_F(DosTest, NamesResolveWithoutRegardToCase) {
    write("Vm4Set.Cfg", "x");
    write("readme.txt", "x");
    fs::create_directory("data.dir");
    // An existing file keeps its host spelling whatever case the DOS name uses.
    EXPECT_EQ(pc::resolveDosName("VM4SET.CFG"), "Vm4Set.Cfg");
    EXPECT_EQ(pc::resolveDosName("vm4set.cfg"), "Vm4Set.Cfg");
    EXPECT_EQ(pc::resolveDosName("README.TXT"), "readme.txt");
    EXPECT_EQ(pc::resolveDosName("new.dat"), "NEW.DAT");    // a new file gets the DOS spelling
    EXPECT_EQ(pc::resolveDosName("DATA.DIR"), "DATA.DIR");  // directories are not files
    // Names that are not DOS names, including any with a path, resolve to the empty string.
    EXPECT_EQ(pc::resolveDosName("toolongname.txt"), "");
    EXPECT_EQ(pc::resolveDosName("../x.txt"), "");
}

TEST_F(DosTest, OpenReadsAndWritesByDosNames) {
    write("Vm4Set.Cfg", "settings");
    // The read goes through the resolved host spelling, Vm4Set.Cfg.
    std::FILE* in = pc::dosOpen(m, "VM4SET.CFG", "rb");
    ASSERT_NE(in, nullptr);
    char buf[16] = {};
    EXPECT_EQ(std::fread(buf, 1, sizeof buf, in), 8u);
    EXPECT_EQ(std::string(buf), "settings");
    EXPECT_EQ(pc::dosClose(m, in), 0);

    std::FILE* out = pc::dosOpen(m, "new.dat", "wb");
    ASSERT_NE(out, nullptr);
    std::fputs("abc", out);
    EXPECT_EQ(pc::dosClose(m, out), 0);
    EXPECT_EQ(read("NEW.DAT"), "abc");

    // Writing an existing file by another spelling replaces it rather than adding one.
    out = pc::dosOpen(m, "vm4set.cfg", "wb");
    ASSERT_NE(out, nullptr);
    std::fputs("new", out);
    pc::dosClose(m, out);
    EXPECT_EQ(read("Vm4Set.Cfg"), "new");
    // The existing file was replaced; no upper-case twin appeared.
    EXPECT_FALSE(fs::exists(dir / "VM4SET.CFG"));
}

TEST_F(DosTest, OpenFailuresSetErrno) {
    errno = 0;
    EXPECT_EQ(pc::dosOpen(m, "MISSING.DAT", "rb"), nullptr);
    // A missing file and an invalid name both fail with ENOENT, and the invalid name creates
    // nothing.
    EXPECT_EQ(errno, ENOENT);
    errno = 0;
    EXPECT_EQ(pc::dosOpen(m, "not a dos name", "wb"), nullptr);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_FALSE(fs::exists(dir / "not a dos name"));
    // A name that is no regular file opens as nothing, for reading or
    // writing, and without blocking on a pipe.
    fs::create_directory(dir / "VM4A.CFG");
    // The pipe has no writer, so a plain blocking open for reading would hang.
    ASSERT_EQ(mkfifo("PIPE.DAT", 0644), 0);
    for (const char* name : {"VM4A.CFG", "vm4a.cfg", "PIPE.DAT"})
        for (const char* mode : {"rb", "r+b", "wb", "ab"}) {
            errno = 0;
            EXPECT_EQ(pc::dosOpen(m, name, mode), nullptr) << name << " " << mode;
            EXPECT_NE(errno, 0) << name << " " << mode;
        }
    // Failed opens leave no stream in the machine's list.
    EXPECT_TRUE(m.local.openFiles.empty());
}

TEST_F(DosTest, FlushAllWritesBufferedDataAndCloseAllCountsTheStreams) {
    std::FILE* a = pc::dosOpen(m, "A.DAT", "wb");
    std::FILE* b = pc::dosOpen(m, "B.DAT", "wb");
    std::FILE* c = pc::dosOpen(m, "C.DAT", "wb");
    ASSERT_TRUE(a && b && c);
    std::fputs("aaa", a);
    std::fputs("bb", b);
    EXPECT_EQ(read("A.DAT"), "");  // still in the stream's buffer
    // Flushing all open streams returns 0 and pushes the buffered bytes to disk.
    EXPECT_EQ(pc::dosFlushAll(m), 0);
    EXPECT_EQ(read("A.DAT"), "aaa");
    EXPECT_EQ(read("B.DAT"), "bb");
    EXPECT_EQ(pc::dosClose(m, b), 0);
    // b was closed on its own, so close-all counts only a and c; a second call finds nothing to
    // close.
    EXPECT_EQ(pc::dosCloseAll(m), 2);
    EXPECT_EQ(pc::dosCloseAll(m), 0);
    EXPECT_EQ(pc::dosFlushAll(m), 0);
}

TEST_F(DosTest, RemoveAndRenameByDosNames) {
    write("old.txt", "1");
    write("gone.txt", "2");
    EXPECT_EQ(pc::dosRename(m, "OLD.TXT", "NEW.TXT"), 0);
    EXPECT_EQ(read("NEW.TXT"), "1");
    EXPECT_FALSE(fs::exists(dir / "old.txt"));
    EXPECT_EQ(pc::dosRemove(m, "GONE.TXT"), 0);
    EXPECT_FALSE(fs::exists(dir / "gone.txt"));
    // Removing a file that is gone gives -1, as do renaming a missing file and renaming to a name
    // that is not a DOS name.
    EXPECT_EQ(pc::dosRemove(m, "GONE.TXT"), -1);
    EXPECT_EQ(pc::dosRename(m, "MISSING.TXT", "X.TXT"), -1);
    EXPECT_EQ(pc::dosRename(m, "NEW.TXT", "bad name.txt"), -1);
}

TEST_F(DosTest, FindFirstAndNextListNormalFilesInNameOrder) {
    write("b.pcx", "12");
    write("A.PCX", "1");
    write("z.Pcx", "1234");
    write("c.txt", "");
    write("Long_name.pcx", "");
    write("noext", "");
    fs::create_directory("D.PCX");
    fs::create_directory("sub");
    // A symbolic link whose target does not exist.
    ASSERT_EQ(symlink("missing-target", "E.PCX"), 0);

    const struct {
        const char* pattern;
        std::vector<std::string> names;
    } cases[] = {
        {"*.PCX", {"A.PCX", "B.PCX", "Z.PCX"}},
        {"*.pcx", {"A.PCX", "B.PCX", "Z.PCX"}},
        {"*.*", {"A.PCX", "B.PCX", "C.TXT", "NOEXT", "Z.PCX"}},
        {"?.TXT", {"C.TXT"}},
        {"*", {"NOEXT"}},
        {"B.PCX", {"B.PCX"}},
        {"*.BMP", {}},
    };
    // Only regular files with valid DOS names are listed, upper-cased and sorted: Long_name.pcx is
    // too long, D.PCX and sub are directories and E.PCX points at nothing.
    for (const auto& c : cases) {
        pc::DosFind f;
        std::vector<std::string> found;
        // f carries the search from dosFindFirst to each dosFindNext; both give 0 while there is a
        // name and -1 at the end.
        for (int r = pc::dosFindFirst(m, c.pattern, f); r == 0; r = pc::dosFindNext(m, f)) found.push_back(f.name);
        EXPECT_EQ(found, c.names) << c.pattern;
        // Past the end the search keeps giving -1.
        EXPECT_EQ(pc::dosFindNext(m, f), -1) << c.pattern;
    }

    pc::DosFind f;
    ASSERT_EQ(pc::dosFindFirst(m, "Z.PCX", f), 0);
    // size holds the file's length in bytes.
    EXPECT_EQ(f.size, 4u);
    ASSERT_EQ(pc::dosFindFirst(m, "B.PCX", f), 0);
    EXPECT_EQ(f.size, 2u);
}

TEST_F(DosTest, MissingProgramGivesBadCommandAndMinusOne) {
    // The error message lands on the machine's text screen.
    EXPECT_EQ(pc::dosRunCommand(m, "NOSUCHPG.EXE A"), -1);
    EXPECT_EQ(pc::textScreenUtf8(m), "Bad command or file name\n");
    EXPECT_EQ(pc::resolveProgram("NOSUCHPG.EXE"), "");
    EXPECT_EQ(pc::dosRunCommand(m, "   "), 0);  // an empty command line runs nothing
    EXPECT_EQ(pc::textScreenUtf8(m), "Bad command or file name\n");
}

// A directory put in front of the PATH for one test, with small shell scripts in it.
class PathTest : public DosTest {
protected:
    void SetUp() override {
        DosTest::SetUp();
        fs::create_directory(dir / "bin");
        const char* path = std::getenv("PATH");
        oldPath = path != nullptr ? path : "";
        // bin goes first, so its scripts are found before any host program of the same name.
        setenv("PATH", ((dir / "bin").string() + ":" + oldPath).c_str(), 1);
    }
    void TearDown() override {
        setenv("PATH", oldPath.c_str(), 1);
        DosTest::TearDown();
    }
    // The default 0755 makes the script executable; 0644 leaves it a plain file.
    void script(const std::string& name, const std::string& body, mode_t mode = 0755) {
        const std::string path = (dir / "bin" / name).string();
        write(path, "#!/bin/sh\n" + body + "\n");
        ASSERT_EQ(chmod(path.c_str(), mode), 0);
    }
    std::string oldPath;
};

TEST_F(PathTest, ProgramsAreFoundAlongThePathAndGiveTheirExitCode) {
    // The script exits 3 only when given exactly A then b, and 4 otherwise, so the code shows how
    // the arguments arrived.
    script("myprog", "[ \"$1\" = A ] && [ \"$2\" = b ] && exit 3\nexit 4");
    // The .EXE or .COM extension and the case are dropped, so MYPROG.EXE, MYPROG.COM and myprog
    // all find myprog.
    EXPECT_EQ(pc::resolveProgram("MYPROG.EXE"), (dir / "bin" / "myprog").string());
    EXPECT_EQ(pc::resolveProgram("myprog"), (dir / "bin" / "myprog").string());
    EXPECT_EQ(pc::dosRunCommand(m, "MYPROG.EXE A b"), 3);
    // Extra spaces and tabs between words are dropped when the line is split.
    EXPECT_EQ(pc::dosRunCommand(m, "  MYPROG.EXE\tA   b  "), 3);
    EXPECT_EQ(pc::dosRunCommand(m, "MYPROG.COM"), 4);
    // dosSpawn takes the arguments already split.
    EXPECT_EQ(pc::dosSpawn(m, "myprog.exe", {"A", "b"}), 3);
    // A program that runs adds nothing to the DOS screen.
    EXPECT_EQ(pc::textScreenUtf8(m), "");
}

TEST_F(PathTest, ProgramRunsInTheCurrentDirectoryAndSeesTheEnvironment) {
    script("touchit", "echo \"$VELMORA_DOS_TEST\" > RESULT.TXT");
    setenv("VELMORA_DOS_TEST", "hello", 1);
    // dosGetEnv reads the host environment at the time of the call, and the program inherits that
    // environment.
    EXPECT_EQ(pc::dosGetEnv(m, "VELMORA_DOS_TEST"), "hello");
    EXPECT_EQ(pc::dosRunCommand(m, "TOUCHIT"), 0);
    unsetenv("VELMORA_DOS_TEST");
    // The program ran in the test's directory, where RESULT.TXT is read back.
    EXPECT_EQ(read("RESULT.TXT"), "hello\n");
    EXPECT_EQ(pc::dosGetEnv(m, "VELMORA_DOS_TEST"), "");
}

TEST_F(PathTest, AFileThatCannotRunIsNotAProgram) {
    script("plain", "exit 0", 0644);
    // A file without execute permission is not taken as a program.
    EXPECT_EQ(pc::resolveProgram("PLAIN.EXE"), "");
    EXPECT_EQ(pc::dosRunCommand(m, "PLAIN.EXE"), -1);
    EXPECT_EQ(pc::textScreenUtf8(m), "Bad command or file name\n");
    EXPECT_EQ(pc::resolveProgram("bin/plain"), "");  // no paths, only names
}

}  // namespace
