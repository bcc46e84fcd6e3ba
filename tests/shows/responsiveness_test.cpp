// How fast every show answers a key at the shipped settings. Each show runs
// as VELMORA4 runs it (the shipped VM4A.CFG and VM4B.CFG and the files of
// the program directory, 640x480 set up first) on the virtual clock, and a
// key arrives at many moments drawn from a seeded generator; the figure is
// the machine time from the key until the show has returned to the runner.
//
// One long run serves all moments of a show: at each moment the process
// forks, the child gets a private copy of the machine, takes the key and
// reports when the show has ended, while the parent goes on without the key.
// Serenade starts the resident player, a process of its own on the machine,
// so each of its moments is a run of its own from the start.
//
// The worst moment of each show is then played through VELMORA4 itself: the
// runner's menu is back within the show's bound.
//
// VELMORA_RESPONSE_LONG=1 selects the long variant (more moments over a
// longer run) and prints the worst moment of every show.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "config/config.h"
#include "pc/clock.h"
#include "pc/keyboard.h"
#include "pc/machine.h"
#include "pc/profile.h"
#include "pc/script.h"
#include "pc/sys.h"
#include "runner/runner.h"
#include "shows/doodle.h"
#include "shows/menagerie2.h"
#include "shows/mirror3.h"
#include "shows/newprism.h"
#include "shows/nightday.h"
#include "shows/pcxshow.h"
#include "shows/screenmessage2.h"
#include "shows/serenade.h"
#include "shows/timeandspace.h"
#include "shows/weaver.h"
#include "tests/shows/show_program.h"

namespace {

namespace fs = std::filesystem;
using velmora::test::Picture;
using velmora::test::readPng;

constexpr int64_t kLimitMs = 2000;
// Doodle's Start button: the picture is shown until a key from here on;
// before it Esc ends the show at once.
constexpr uint64_t kDoodleStartMs = 1500;
// A show that has not ended this long after its key never will.
constexpr uint64_t kOverdueMs = 120000;
// A child whose show has stopped the clock is stopped after this much wall time.
constexpr unsigned kChildWallLimitS = 600;

struct Show {
    char letter;
    int (*run)();
    int64_t limitMs = kLimitMs;
};

// The show's letter in test names and messages.
void PrintTo(const Show& show, std::ostream* out) { *out << show.letter; }

// Two shows draw figures that look at the keyboard only when they are
// complete, at every setting that still paces their drawing: Diziriruz ID
// polls between elements, and a figure of thousands of stamps pauses the
// stamp delay after each; Serenade polls between figures and palette sweeps
// (a sweep with any delay waits a retrace per colour, over 4 s) and, after
// the key, stops the music in a fixed 2 s. Their bounds guard what the
// shipped settings give.
constexpr int64_t kFigureShowLimitMs = 10000;
constexpr int64_t kSerenadeLimitMs = 20000;

struct Plan {
    int moments;
    uint64_t firstMs, lastMs;
};

bool longVariant() {
    const char* v = std::getenv("VELMORA_RESPONSE_LONG");
    return v != nullptr && *v != 0 && *v != '0';
}

// The moments a key arrives, in machine milliseconds, in increasing order.
std::vector<uint64_t> moments(char letter, const Plan& plan) {
    std::mt19937_64 random(static_cast<uint64_t>(letter) * 7919 + 18);
    std::uniform_int_distribution<uint64_t> at(plan.firstMs, plan.lastMs);
    std::vector<uint64_t> out;
    for (int k = 0; k < plan.moments; ++k) out.push_back(at(random));
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

struct Answer {
    uint64_t atMs = 0;
    int64_t tookMs = -1;  // -1: the show never ended
};

class Responsiveness : public ::testing::TestWithParam<Show> {
protected:
    void SetUp() override {
        home_ = fs::current_path();
        dir_ = fs::temp_directory_path() / ("velmora-resp-" + std::to_string(getpid()) + "-" + GetParam().letter);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        for (const auto& e : fs::directory_iterator(VELMORA_DIST_DIR))
            if (e.is_regular_file()) fs::copy_file(e.path(), dir_ / e.path().filename());
        fs::current_path(dir_);
        tag_ = "resp" + std::to_string(getpid()) + GetParam().letter;
        setenv("VELMORA_VECTORS", tag_.c_str(), 1);
        // Serenade finds the player on the path, as it would beside VELMORA4.
        const char* path = std::getenv("PATH");
        oldPath_ = path != nullptr ? path : "";
        setenv("PATH", (std::string(VELMORA_DIST_DIR) + ":" + oldPath_).c_str(), 1);
    }
    void TearDown() override {
        pc::installMachine(nullptr);
        machine_.reset();
        unsetenv(pc::kMachineFdVariable);
        setenv("PATH", oldPath_.c_str(), 1);
        fs::current_path(home_);
        fs::remove_all(dir_);
        fs::remove("/dev/shm/velmora-" + std::to_string(getuid()) + "-" + tag_ + "-int1C");
    }

    // A fresh machine on the virtual clock, started as VELMORA4 starts:
    // settings read, 640x480 set, its palette saved.
    void startMachine() {
        pc::installMachine(nullptr);
        machine_.reset();
        pc::Profile p;
        std::string error = p.applyWords("clock=virtual audio=none");
        ASSERT_TRUE(error.empty()) << error;
        machine_ = std::make_unique<pc::Machine>(pc::Machine::create(p));
        pc::installMachine(machine_.get());
        // The resident player the show starts attaches to this machine.
        setenv(pc::kMachineFdVariable, std::to_string(machine_->fd()).c_str(), 1);
        getConfigSettings();
        modeselector(0x101);
        saveStdPal();
    }

    // The script: Doodle's Start, a probe at every moment, and a last event
    // long after the last moment for a show that a key never ends.
    void installProbes(const std::vector<uint64_t>& at) {
        std::string text;
        if (GetParam().letter == 'D') text += std::to_string(kDoodleStartMs) + " click 25 356\n";
        for (uint64_t t : at) text += std::to_string(t) + " shot probe\n";
        text += std::to_string(at.back() + kOverdueMs) + " shot overdue\n";
        pc::Script s;
        std::string error;
        ASSERT_TRUE(pc::parseScript(text, s, error)) << error;
        std::stable_sort(s.events.begin(), s.events.end(),
                         [](const pc::ScriptEvent& a, const pc::ScriptEvent& b) { return a.atNs < b.atNs; });
        ASSERT_TRUE(pc::installScript(*machine_, s, error)) << error;
    }

    [[noreturn]] static void neverEnded(uint64_t keyMs) {
        std::fprintf(stderr, "a key at %llu ms never ended show %c\n", static_cast<unsigned long long>(keyMs),
                     GetParam().letter);
        std::fflush(nullptr);
        _exit(1);
    }

    // The key that ends the show at machine time `ms`.
    static uint16_t keyAt(uint64_t ms) {
        uint16_t word = 0;
        pc::keyWordForName(GetParam().letter == 'D' && ms < kDoodleStartMs ? "Esc" : "Space", word);
        return word;
    }

    // Every moment in one run, forking at each; the last one the run's own.
    std::vector<Answer> measureForked(const std::vector<uint64_t>& at) {
        startMachine();
        installProbes(at);
        std::vector<Answer> answers;
        bool child = false;
        int reportFd = -1;
        uint64_t keyMs = 0;
        size_t next = 0;
        auto report = [&](int64_t took) {
            const ssize_t n = write(reportFd, &took, sizeof took);
            _exit(n == static_cast<ssize_t>(sizeof took) ? 0 : 4);
        };
        machine_->shotWriter = [&](pc::Machine& m, const std::string& name) {
            const uint64_t now = pc::machineMillis();
            if (child) {
                if (name == "overdue" || now - keyMs > kOverdueMs) report(-1);
                return;
            }
            if (name == "overdue") neverEnded(keyMs);
            ++next;
            if (next == at.size()) {  // the last moment: this run takes the key
                keyMs = now;
                pc::pushKey(m, keyAt(now));
                return;
            }
            int fds[2];
            if (pipe(fds) != 0) return;
            std::fflush(nullptr);
            const pid_t pid = fork();
            if (pid == 0) {
                close(fds[0]);
                // The child's machine: a private copy, so the parent's stays as it was.
                void* base = &m.state();
                if (mmap(base, m.state().totalBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_FIXED, m.fd(), 0) !=
                    base)
                    _exit(3);
                alarm(kChildWallLimitS);
                child = true;
                reportFd = fds[1];
                keyMs = now;
                pc::pushKey(m, keyAt(now));
                return;
            }
            close(fds[1]);
            Answer a;
            a.atMs = now;
            int64_t took = -1;
            if (pid > 0 && read(fds[0], &took, sizeof took) == static_cast<ssize_t>(sizeof took)) a.tookMs = took;
            close(fds[0]);
            if (pid > 0) waitpid(pid, nullptr, 0);
            answers.push_back(a);
        };
        GetParam().run();
        const int64_t took = static_cast<int64_t>(pc::machineMillis() - keyMs);
        if (child) report(took);
        machine_->shotWriter = nullptr;
        Answer last;
        last.atMs = keyMs;
        last.tookMs = keyMs != 0 ? took : -1;
        answers.push_back(last);
        return answers;
    }

    // Every moment in a run of its own from the start.
    std::vector<Answer> measureEach(const std::vector<uint64_t>& at) {
        std::vector<Answer> answers;
        for (uint64_t t : at) {
            startMachine();
            installProbes({t});
            uint64_t keyMs = 0;
            machine_->shotWriter = [&](pc::Machine& m, const std::string& name) {
                if (name == "overdue") neverEnded(keyMs);
                keyMs = pc::machineMillis();
                pc::pushKey(m, keyAt(keyMs));
            };
            GetParam().run();
            machine_->shotWriter = nullptr;
            Answer a;
            a.atMs = t;
            a.tookMs = keyMs != 0 ? static_cast<int64_t>(pc::machineMillis() - keyMs) : -1;
            answers.push_back(a);
        }
        return answers;
    }

    // VELMORA4 with the show's letter, a key at `keyMs` and a screenshot
    // `limitMs` later; the menu's buttons, from a run of VELMORA4 alone.
    void playThroughVelmora4(uint64_t keyMs, int64_t limitMs, Picture& after, Picture& menu) {
        const std::string start = GetParam().letter == 'D' ? std::to_string(kDoodleStartMs) + " click 25 356\n" : "";
        const std::string key = GetParam().letter == 'D' && keyMs < kDoodleStartMs ? "Esc" : "Space";
        const uint64_t shotMs = keyMs + static_cast<uint64_t>(limitMs);
        velmora4(std::string(1, GetParam().letter), start + std::to_string(keyMs) + " key " + key + "\n" +
                                                        std::to_string(shotMs) + " shot after.png\n" +
                                                        std::to_string(shotMs + 100) + " key X\n");
        velmora4("", "3000 shot menu.png\n3100 key X\n");
        EXPECT_TRUE(readPng((dir_ / "after.png").string(), after));
        EXPECT_TRUE(readPng((dir_ / "menu.png").string(), menu));
    }
    void velmora4(const std::string& args, const std::string& script) {
        std::FILE* f = std::fopen((dir_ / "input.txt").c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs(script.c_str(), f);
        std::fclose(f);
        const std::string cmd = "cd '" + dir_.string() + "' && env -u DISPLAY -u " + pc::kMachineFdVariable +
                                " VELMORA_DISPLAY=headless VELMORA_CLOCK=virtual VELMORA_MACHINE=audio=none "
                                "VELMORA_INPUT=input.txt ./VELMORA4 " +
                                args + " >out.txt 2>&1";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << args << ": " << script;
    }
    std::unique_ptr<pc::Machine> machine_;
    fs::path dir_, home_;
    std::string tag_, oldPath_;
};

TEST_P(Responsiveness, AKeyAtAnyMomentEndsTheShowInTime) {
    const bool serenade = GetParam().letter == 'R';
    const bool full = longVariant();
    // Serenade's runs each start from the beginning: fewer and shorter.
    const Plan plan = serenade ? (full ? Plan{120, 1000, 1200000} : Plan{12, 1000, 240000})
                               : (full ? Plan{2000, 200, 7200000} : Plan{120, 200, 600000});
    const std::vector<uint64_t> at = moments(GetParam().letter, plan);
    const std::vector<Answer> answers = serenade ? measureEach(at) : measureForked(at);
    ASSERT_EQ(answers.size(), at.size());
    const int64_t limit = GetParam().limitMs;
    Answer worst = answers.front();
    for (const Answer& a : answers) {
        EXPECT_GE(a.tookMs, 0) << "a key at " << a.atMs << " ms never ended the show";
        EXPECT_LE(a.tookMs, limit) << "a key at " << a.atMs << " ms";
        if (worst.tookMs >= 0 && (a.tookMs < 0 || a.tookMs > worst.tookMs)) worst = a;
    }
    if (worst.tookMs >= 0 && !serenade) {
        Picture after, menu;
        playThroughVelmora4(worst.atMs, limit, after, menu);
        EXPECT_EQ(velmora::test::menuPanelDifference(after, menu), 0)
            << "VELMORA4 with a key at " << worst.atMs << " ms";
    }
    if (full)
        std::printf("show %c: %zu moments up to %llu ms, worst %lld ms (key at %llu ms)\n", GetParam().letter,
                    answers.size(), static_cast<unsigned long long>(plan.lastMs), static_cast<long long>(worst.tookMs),
                    static_cast<unsigned long long>(worst.atMs));
}

INSTANTIATE_TEST_SUITE_P(Shows, Responsiveness,
                         ::testing::Values(Show{'M', mirror3}, Show{'S', screenMessage2}, Show{'N', newPrism},
                                           Show{'P', pcxDisplay}, Show{'D', doodle},
                                           Show{'E', menagerie2, kFigureShowLimitMs}, Show{'W', weaver},
                                           Show{'I', nightAndDay}, Show{'T', timeAndSpace},
                                           Show{'R', serenade, kSerenadeLimitMs}),
                         [](const ::testing::TestParamInfo<Show>& info) { return std::string(1, info.param.letter); });

}  // namespace
