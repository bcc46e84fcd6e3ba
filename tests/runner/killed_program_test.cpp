// The show runner's programs killed (SIGKILL) while they run: a show while
// it draws, Serenade with the player it started, the settings program while
// the runner waits for it. The test maps the run's machine to kill at a
// chosen machine time; the times are drawn at random from a printed seed,
// and the verdict holds whenever the kill comes. A run that does not end
// in time is killed and fails.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "pc/keyboard.h"
#include "pc/machine.h"
#include "tests/support/program_run.h"
#include "tests/support/resident_vector.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const std::string kDist = VELMORA_DIST_DIR;

void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Processes whose parent is `parent`.
std::vector<pid_t> childrenOf(pid_t parent) {
    std::vector<pid_t> found;
    for (const auto& e : fs::directory_iterator("/proc")) {
        const std::string name = e.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream in(e.path() / "stat");
        std::string all((std::istreambuf_iterator<char>(in)), {});
        const auto paren = all.rfind(')');
        if (paren == std::string::npos) continue;
        char state = 0;
        int ppid = 0;
        if (std::sscanf(all.c_str() + paren + 1, " %c %d", &state, &ppid) == 2 && ppid == parent && state != 'Z')
            found.push_back(std::stoi(name));
    }
    return found;
}

bool processGone(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string all((std::istreambuf_iterator<char>(in)), {});
    const auto paren = all.rfind(')');
    return all.empty() || (paren != std::string::npos && paren + 2 < all.size() && all[paren + 2] == 'Z');
}

class KilledProgram : public velmora::test::ProgramDir {
protected:
    void SetUp() override {
        ProgramDir::SetUp();
        for (const auto& e : fs::directory_iterator(kDist))
            if (e.is_regular_file() && (e.status().permissions() & fs::perms::owner_exec) == fs::perms::none)
                copyFromDist(kDist, e.path().filename().string());
        tag_ = "kp" + std::to_string(getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        vector_ = "/dev/shm/velmora-" + std::to_string(getuid()) + "-" + tag_ + "-int1C";
        const unsigned seed = std::random_device{}();
        std::cout << "seed " << seed << " (VELMORA_KILL_SEED=" << seed << " repeats it)\n";
        const char* given = std::getenv("VELMORA_KILL_SEED");
        random_.seed(given != nullptr ? static_cast<unsigned>(std::strtoul(given, nullptr, 10)) : seed);
    }
    void TearDown() override {
        if (host_ > 0) {
            kill(host_, SIGKILL);
            waitpid(host_, nullptr, 0);
        }
        if (const int pid = velmora::test::residentPlayerPid(vector_); pid > 0) kill(pid, SIGKILL);
        fs::remove(vector_);
        ProgramDir::TearDown();
    }

    // Starts VELMORA4 with `args` headless on the virtual clock, the run
    // ending at one hour of machine time, and maps its machine.
    void start(const std::vector<std::string>& args) {
        std::ofstream(dir_ / "input.txt") << "3600000 end\n";
        if (host_ > 0) {
            kill(host_, SIGKILL);
            waitpid(host_, nullptr, 0);
        }
        host_ = fork();
        if (host_ == 0) {
            setpgid(0, 0);  // a group of its own, as a shell gives a command
            if (chdir(dir_.c_str()) != 0) _exit(126);
            const int out = open("out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int err = open("err.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(out, 1);
            dup2(err, 2);
            setenv("VELMORA_DISPLAY", "headless", 1);
            setenv("VELMORA_CLOCK", "virtual", 1);
            setenv("VELMORA_INPUT", "input.txt", 1);
            setenv("VELMORA_MACHINE", "audio=none", 1);
            setenv("VELMORA_VECTORS", tag_.c_str(), 1);
            unsetenv("VELMORA_MACHINE_FD");
            unsetenv("DISPLAY");
            std::vector<std::string> words = {"VELMORA4"};
            words.insert(words.end(), args.begin(), args.end());
            std::vector<char*> argv;
            for (auto& w : words) argv.push_back(w.data());
            argv.push_back(nullptr);
            execv((kDist + "/VELMORA4").c_str(), argv.data());
            _exit(127);
        }
        ASSERT_GT(host_, 0);
        const auto giveUp = Clock::now() + std::chrono::seconds(20);
        while (!machine_ && Clock::now() < giveUp) {
            const fs::path fds = "/proc/" + std::to_string(host_) + "/fd";
            std::error_code ec;
            for (const auto& e : fs::directory_iterator(fds, ec)) {
                if (fs::read_symlink(e.path(), ec).string().find("velmora-machine") == std::string::npos) continue;
                const int fd = open(e.path().c_str(), O_RDWR | O_CLOEXEC);
                if (fd < 0) continue;
                try {
                    machine_ = std::make_unique<pc::Machine>(pc::Machine::attach(fd));
                } catch (const std::exception&) {
                    close(fd);
                }
                break;
            }
            if (!machine_) sleepMs(2);
        }
        ASSERT_TRUE(machine_) << "the run's machine was not found";
    }
    uint64_t machineMs() const { return machine_->state().clock.virtualNs.load() / 1000000; }
    // Waits (real time, up to 20 s) until the machine's clock reaches `ms`.
    bool reach(uint64_t ms) {
        const auto giveUp = Clock::now() + std::chrono::seconds(20);
        while (machineMs() < ms && Clock::now() < giveUp) std::this_thread::yield();
        return machineMs() >= ms;
    }
    // The program the host runs, once it exists.
    pid_t program() {
        for (int i = 0; i < 2000; ++i) {
            const std::vector<pid_t> c = childrenOf(host_);
            if (!c.empty()) return c.front();
            sleepMs(1);
        }
        return -1;
    }
    // The host's exit code; -2 when it had not ended within `seconds` (it is killed then).
    int waitHost(int seconds = 30) {
        const auto giveUp = Clock::now() + std::chrono::seconds(seconds);
        int status = 0;
        for (;;) {
            if (waitpid(host_, &status, WNOHANG) == host_) {
                host_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            if (Clock::now() >= giveUp) return -2;
            sleepMs(5);
        }
    }
    int randomIn(int from, int to) { return std::uniform_int_distribution<int>(from, to - 1)(random_); }

    std::string tag_, vector_;
    pid_t host_ = -1;
    std::unique_ptr<pc::Machine> machine_;
    std::mt19937 random_;
};

TEST_F(KilledProgram, AShowKilledAnyTimeEndsTheRunAndThePlayerItStarted) {
    struct Case {
        const char* letter;
        bool startsPlayer;
    } const cases[] = {{"M", false}, {"R", true}};
    for (const Case& c : cases) {
        for (int round = 0; round < 3; ++round) {
            const int killAt = randomIn(300, 6000);
            SCOPED_TRACE(std::string("show ") + c.letter + ", killed at machine time " + std::to_string(killAt) +
                         " ms");
            start({c.letter});
            const pid_t prog = program();
            ASSERT_GT(prog, 0);
            ASSERT_TRUE(reach(static_cast<uint64_t>(killAt)));
            int player = 0;
            if (c.startsPlayer) {
                for (int i = 0; i < 2000 && (player = velmora::test::residentPlayerPid(vector_)) <= 0; ++i) sleepMs(1);
                EXPECT_GT(player, 0) << "Serenade's player did not start";
            }
            kill(prog, SIGKILL);
            EXPECT_EQ(waitHost(), 128 + SIGKILL);
            machine_.reset();
            EXPECT_NE(velmora::test::readFile(dir_ / "err.txt").find("the program ended on signal 9"),
                      std::string::npos);
            // Once the host has gone, nothing of the run is left.
            EXPECT_FALSE(fs::exists(vector_)) << "the player's vector outlived the run";
            if (player > 0) {
                EXPECT_TRUE(processGone(player)) << "the player plays on after the run";
            }
            for (const char* name : {"VM4A.CFG", "VM4B.CFG"})
                EXPECT_EQ(velmora::test::readFile(dir_ / name), velmora::test::readFile(fs::path(kDist) / name));
            if (const int pid = velmora::test::residentPlayerPid(vector_); pid > 0) kill(pid, SIGKILL);
            fs::remove(vector_);
        }
    }
}

// Ctrl+C at the terminal reaches the host and its program (their process
// group); a plain kill or a closed terminal reaches the host alone. Either
// ends the run, and the player the show started, as closing the window does.
TEST_F(KilledProgram, AnInterruptedRunEndsItsPlayerToo) {
    struct Case {
        const char* what;
        int signal;
        bool wholeGroup;
    } const cases[] = {
        {"Ctrl+C", SIGINT, true}, {"SIGTERM to the host", SIGTERM, false}, {"hang-up of the host", SIGHUP, false}};
    for (const Case& c : cases) {
        const int at = randomIn(300, 6000);
        SCOPED_TRACE(std::string(c.what) + " at machine time " + std::to_string(at) + " ms");
        start({"R"});
        ASSERT_GT(program(), 0);
        ASSERT_TRUE(reach(static_cast<uint64_t>(at)));
        int player = 0;
        for (int i = 0; i < 2000 && (player = velmora::test::residentPlayerPid(vector_)) <= 0; ++i) sleepMs(1);
        ASSERT_GT(player, 0) << "Serenade's player did not start";
        if (c.wholeGroup)
            killpg(host_, c.signal);
        else
            kill(host_, c.signal);
        EXPECT_EQ(waitHost(), 128 + c.signal);
        machine_.reset();
        EXPECT_FALSE(fs::exists(vector_)) << "the player's vector outlived the run";
        EXPECT_TRUE(processGone(player)) << "the player plays on after the run";
        if (const int pid = velmora::test::residentPlayerPid(vector_); pid > 0) kill(pid, SIGKILL);
        fs::remove(vector_);
    }
}

TEST_F(KilledProgram, TheSettingsProgramKilledAnyTimeLeavesTheRunnerGoingOn) {
    for (int round = 0; round < 3; ++round) {
        start({"G"});
        const pid_t runner = program();
        ASSERT_GT(runner, 0);
        pid_t settings = -1;
        for (int i = 0; i < 5000 && settings <= 0; ++i) {
            const std::vector<pid_t> c = childrenOf(runner);
            if (!c.empty())
                settings = c.front();
            else
                sleepMs(1);
        }
        ASSERT_GT(settings, 0) << "the settings program did not start";
        const uint64_t killAt = machineMs() + static_cast<uint64_t>(randomIn(0, 4000));
        SCOPED_TRACE("settings program killed at machine time " + std::to_string(killAt) + " ms");
        ASSERT_TRUE(reach(killAt));
        kill(settings, SIGKILL);
        // The runner takes the settings as they are on disk and shows its
        // menu again; x there ends it as usual.
        int code = -2;
        const auto giveUp = Clock::now() + std::chrono::seconds(30);
        while (code == -2 && Clock::now() < giveUp) {
            if (!pc::keyWaiting(*machine_)) pc::pushKey(*machine_, 0x2D78);
            code = waitHost(0);
            sleepMs(20);
        }
        machine_.reset();
        EXPECT_EQ(code, 0) << velmora::test::readFile(dir_ / "err.txt");
        EXPECT_NE(velmora::test::readFile(dir_ / "out.txt").find("Thanks for watching!"), std::string::npos);
        for (const char* name : {"VM4A.CFG", "VM4B.CFG"})
            EXPECT_EQ(velmora::test::readFile(dir_ / name), velmora::test::readFile(fs::path(kDist) / name));
    }
}

}  // namespace
