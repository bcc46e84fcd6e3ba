// VELMORA4 as XScreenSaver runs it: drawing into a window it did not make,
// on a private Xvfb, ended by SIGTERM or by the window's end.
#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/saver/x_server.h"

namespace {

namespace fs = std::filesystem;
using velmora::test::inkIn;
using velmora::test::XServer;
using velmora::test::XWindow;
using Clock = std::chrono::steady_clock;

XServer* gServer = nullptr;

bool waitUntil(const std::function<bool()>& done, int ms) {
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < end) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return done();
}

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Processes whose environment holds `marker`: everything a run started.
int processesWith(const std::string& marker) {
    int n = 0;
    for (const auto& e : fs::directory_iterator("/proc")) {
        const std::string name = e.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        const std::string env = readAll(e.path() / "environ");
        if (env.find(marker + '\0') != std::string::npos) ++n;
    }
    return n;
}

// System V shared-memory segments that process `pid` created.
int segmentsOf(pid_t pid) {
    std::istringstream in(readAll("/proc/sysvipc/shm"));
    std::string line;
    std::getline(in, line);  // the heading
    int n = 0;
    while (std::getline(in, line)) {
        std::istringstream f(line);
        long key, id, perms, size, cpid;
        if (f >> key >> id >> perms >> size >> cpid && cpid == pid) ++n;
    }
    return n;
}

int shmObjectsWith(const std::string& tag) {
    int n = 0;
    for (const auto& e : fs::directory_iterator("/dev/shm"))
        if (e.path().filename().string().find(tag) != std::string::npos) ++n;
    return n;
}

class HackTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        gServer = new XServer;
        if (!gServer->start("1920x1080x24")) {
            delete gServer;
            gServer = nullptr;
        }
    }
    static void TearDownTestSuite() {
        delete gServer;
        gServer = nullptr;
    }

    void SetUp() override {
        if (gServer == nullptr) GTEST_SKIP() << "Xvfb cannot be started";
        tag_ = "hack" + std::to_string(getpid()) + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        dir_ = fs::temp_directory_path() / ("velmora-" + tag_);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        // The resource files, as the launcher links them into the user's directory.
        for (const auto& e : fs::directory_iterator(VELMORA_DIST_DIR)) {
            if (!e.is_regular_file()) continue;
            if ((fs::status(e.path()).permissions() & fs::perms::owner_exec) != fs::perms::none) continue;
            fs::copy_file(e.path(), dir_ / e.path().filename());
        }
    }
    void TearDown() override {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (!dir_.empty()) fs::remove_all(dir_);
    }

    /// Starts VELMORA4 with `args` as a hack of `window`, given the way
    /// `how` says: "env" (XSCREENSAVER_WINDOW) or "option" (-window-id ID).
    void startHack(const XWindow& window, const std::vector<std::string>& args, const std::string& how = "env",
                   const std::string& machine = "") {
        pid_ = fork();
        if (pid_ != 0) return;
        if (chdir(dir_.c_str()) != 0) _exit(126);
        const std::string id = std::to_string(window.id());
        setenv("DISPLAY", gServer->display().c_str(), 1);
        setenv("VELMORA_VECTORS", tag_.c_str(), 1);
        unsetenv("VELMORA_MACHINE_FD");
        unsetenv("VELMORA_DISPLAY");
        unsetenv("VELMORA_CLOCK");
        setenv("VELMORA_MACHINE", ("audio=none " + machine).c_str(), 1);
        std::vector<std::string> argv{"VELMORA4"};
        if (how == "env")
            setenv("XSCREENSAVER_WINDOW", id.c_str(), 1);
        else
            argv.insert(argv.end(), {"-window-id", id});
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<char*> av;
        for (auto& a : argv) av.push_back(a.data());
        av.push_back(nullptr);
        if (!freopen("out.txt", "w", stdout) || !freopen("err.txt", "w", stderr)) _exit(126);
        const std::string path = std::string(VELMORA_DIST_DIR) + "/VELMORA4";
        execv(path.c_str(), av.data());
        _exit(127);
    }

    /// Waits for the hack to end; its exit code, or -1 when it did not end within `ms`.
    int waitForEnd(int ms) {
        int status = 0;
        const bool ended = waitUntil([&] { return waitpid(pid_, &status, WNOHANG) == pid_; }, ms);
        if (!ended) return -1;
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    /// SIGTERM ends the run at once, cleanly, leaving nothing behind.
    void expectCleanEndOnSignal(int sig) {
        const pid_t host = pid_;
        kill(pid_, sig);
        // A hang guard only: how fast the end comes is a measurement, not a test.
        const int code = waitForEnd(5000);
        EXPECT_EQ(code, 0) << readAll(dir_ / "err.txt");
        EXPECT_EQ(processesWith("VELMORA_VECTORS=" + tag_), 0) << "processes left";
        EXPECT_EQ(shmObjectsWith(tag_), 0) << "vector objects left in /dev/shm";
        EXPECT_EQ(segmentsOf(host), 0) << "shared-memory segments left";
    }

    std::string tag_;
    fs::path dir_;
    pid_t pid_ = -1;
};

TEST_F(HackTest, TheShowFillsTheWindowAtItsSizeAndSigtermEndsIt) {
    struct Case {
        int w, h;
        const char* how;
        int x, y, pw, ph;  // where the 640x480 picture lands
    } cases[] = {
        {800, 600, "env", 80, 60, 640, 480},
        {1920, 1080, "option", 320, 60, 1280, 960},
        {400, 250, "env", 33, 0, 333, 250},  // a preview smaller than the picture: fitted at 4:3
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        XWindow window(gServer->display(), c.w, c.h);
        ASSERT_TRUE(window.ok());
        startHack(window, {"M"}, c.how);
        std::vector<uint32_t> px;
        const bool drawn = waitUntil(
            [&] {
                px = window.read();
                return !px.empty() && inkIn(px, c.w, c.x, c.y, c.x + c.pw, c.y + c.ph) > 2000;
            },
            8000);
        ASSERT_TRUE(drawn) << readAll(dir_ / "err.txt");
        EXPECT_EQ(inkIn(px, c.w, 0, 0, c.w, c.y), 0) << "above the picture";
        EXPECT_EQ(inkIn(px, c.w, 0, c.y + c.ph, c.w, c.h), 0) << "below the picture";
        EXPECT_EQ(inkIn(px, c.w, 0, 0, c.x, c.h), 0) << "left of the picture";
        EXPECT_EQ(inkIn(px, c.w, c.x + c.pw, 0, c.w, c.h), 0) << "right of the picture";
        expectCleanEndOnSignal(SIGTERM);
    }
}

TEST_F(HackTest, AResizedWindowGetsThePictureAtItsNewSize) {
    XWindow window(gServer->display(), 640, 480);
    ASSERT_TRUE(window.ok());
    startHack(window, {"M"});
    ASSERT_TRUE(waitUntil([&] { return inkIn(window.read(), 640, 0, 0, 640, 480) > 2000; }, 8000));
    window.resize(1280, 960);  // the picture now fills it at twice the size
    EXPECT_TRUE(waitUntil([&] { return inkIn(window.read(), 1280, 640, 480, 1280, 960) > 2000; }, 8000));
    window.resize(800, 600);  // back to one, centred: the old picture's edges are black
    std::vector<uint32_t> px;
    EXPECT_TRUE(waitUntil(
        [&] {
            px = window.read();
            return inkIn(px, 800, 0, 0, 800, 60) == 0 && inkIn(px, 800, 0, 0, 80, 600) == 0 &&
                   inkIn(px, 800, 80, 60, 720, 540) > 2000;
        },
        8000));
    expectCleanEndOnSignal(SIGTERM);
}

TEST_F(HackTest, SerenadeEndsWithItsMusicPlayerOnSigint) {
    XWindow window(gServer->display(), 640, 480);
    ASSERT_TRUE(window.ok());
    startHack(window, {"R"});
    ASSERT_TRUE(waitUntil([&] { return shmObjectsWith(tag_) == 1; }, 8000)) << "the player never started";
    ASSERT_TRUE(waitUntil([&] { return inkIn(window.read(), 640, 0, 0, 640, 480) > 500; }, 8000));
    expectCleanEndOnSignal(SIGINT);
}

TEST_F(HackTest, TheWindowsEndEndsTheHack) {
    XWindow window(gServer->display(), 640, 480);
    ASSERT_TRUE(window.ok());
    startHack(window, {"E"});
    ASSERT_TRUE(waitUntil([&] { return inkIn(window.read(), 640, 0, 0, 640, 480) > 500; }, 8000));
    window.destroy();
    EXPECT_EQ(waitForEnd(2000), 0);
    EXPECT_EQ(processesWith("VELMORA_VECTORS=" + tag_), 0);
    // One line, not a storm of X errors.
    EXPECT_EQ(readAll(dir_ / "err.txt"), "");
}

TEST_F(HackTest, AShowThatEndsByItselfShowsWhyAndWaitsToBeEnded) {
    // The slide show without pictures reports and returns, and that report
    // stays up; "X" names no show; a card without the show's mode ends the
    // program, whose last words stay up.
    struct Case {
        const char* letter;
        const char* machine;
    } cases[] = {{"P", ""}, {"X", ""}, {"M", "modes=100,103"}};
    for (const auto& e : fs::directory_iterator(dir_))
        if (e.path().extension() == ".PCX") fs::remove(e.path());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.letter + std::string(" ") + c.machine);
        XWindow window(gServer->display(), 640, 480);
        ASSERT_TRUE(window.ok());
        startHack(window, {c.letter}, "env", c.machine);
        ASSERT_TRUE(waitUntil([&] { return inkIn(window.read(), 640, 0, 0, 640, 16) > 100; }, 8000))
            << "no reason on the screen";
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        int status = 0;
        EXPECT_EQ(waitpid(pid_, &status, WNOHANG), 0) << "the hack ended by itself";
        const std::vector<uint32_t> px = window.read();
        EXPECT_GT(inkIn(px, 640, 0, 0, 640, 16), 100) << "the reason went away";
        EXPECT_EQ(inkIn(px, 640, 0, 100, 640, 480), 0) << "more than the reason: the menu?";
        expectCleanEndOnSignal(SIGTERM);
    }
}

TEST_F(HackTest, AWindowThatDoesNotExistIsRefused) {
    XWindow window(gServer->display(), 64, 64);
    ASSERT_TRUE(window.ok());
    window.destroy();
    startHack(window, {"M"});
    EXPECT_EQ(waitForEnd(5000), 2);
    EXPECT_NE(readAll(dir_ / "err.txt").find("does not exist"), std::string::npos) << readAll(dir_ / "err.txt");
}

}  // namespace
