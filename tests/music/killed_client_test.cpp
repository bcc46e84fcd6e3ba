// MELODRIX and TQLIBX killed at every step of installing a player and of
// loading a song into one. The player follows this test's machine on the
// virtual clock, so it ticks only when the test moves the clock: what a
// killed program left is seen before the player acts on it.
#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "music/melodrix.h"
#include "music/player_image.h"
#include "music/tqlibx.h"
#include "pc/host/sound.h"
#include "pc/resident.h"
#include "tests/music/song_fixture.h"
#include "tests/support/resident_vector.h"
#include "tests/support/syscall_kill.h"

namespace {

namespace fs = std::filesystem;
using velmora::test::KillOutcome;

class KilledClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        const std::string tag = "k" + std::to_string(getpid()) + "-" + name;
        setenv("VELMORA_VECTORS", tag.c_str(), 1);
        prefix_ = "velmora-" + std::to_string(getuid()) + "-" + tag + "-int";
        old_ = fs::current_path();
        dir_ = fs::temp_directory_path() / ("velmora-" + tag);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        fs::current_path(dir_);
        using velmora::test::repeated;
        // FIRST plays 20 ticks (1.1 s). BIG is 9 KB of song (more than a
        // buffered read takes at once) and plays 150 ticks (8.2 s).
        velmora::test::writeSyp("FIRST.SYP", velmora::test::songData({{0, 250, repeated(69, 4, 5)}}));
        std::vector<uint8_t> chords;
        for (int g = 0; g < 150; ++g) {
            for (uint8_t n = 40; n < 100; ++n) chords.push_back(n);
            chords.push_back(0);
            chords.push_back(1);
        }
        chords.push_back(2);
        velmora::test::writeSyp("BIG.SYP", velmora::test::songData({{0, 250, chords}}));

        pc::host::installSoundBackends();
        pc::Profile p;
        ASSERT_EQ(p.applyWords("clock=virtual audio=none"), "");
        machine_ = std::make_unique<pc::Machine>(pc::Machine::create(p));
        pc::installMachine(machine_.get());
    }
    void TearDown() override {
        endPlayer();
        pc::installMachine(nullptr);
        fs::current_path(old_);
        fs::remove_all(dir_);
        unsetenv("VELMORA_VECTORS");
    }

    // This test's objects in /dev/shm.
    std::vector<std::string> objects() const {
        std::vector<std::string> found;
        for (const auto& e : fs::directory_iterator("/dev/shm"))
            if (e.path().filename().string().rfind(prefix_, 0) == 0) found.push_back(e.path().filename().string());
        return found;
    }
    pc::HandlerImage player() { return pc::readVector(*machine_, pc::kTimerTickInterrupt); }
    // Moves the machine's clock on; the player catches up before this returns.
    void advance(int ms) {
        machine_->state().clock.virtualNs.fetch_add(static_cast<uint64_t>(ms) * 1000000);
        player();
    }
    // Installs a player of FIRST.SYP with room for BIG.SYP, as MELODRIX
    // does, in a child of this process.
    void install() {
        const pid_t child = fork();
        if (child == 0) {
            char a0[] = "MELODRIX", a1[] = "FIRST", a2[] = "/M", a3[] = "/B:20000";
            char* argv[] = {a0, a1, a2, a3, nullptr};
            _exit(music::melodrixMain(4, argv));
        }
        int status = 0;
        waitpid(child, &status, 0);
    }
    // Ends a player a failed test left, and its object.
    void endPlayer() {
        const fs::path vector = fs::path("/dev/shm") / (prefix_ + "1C");
        if (const int pid = velmora::test::residentPlayerPid(vector); pid > 0) kill(pid, SIGKILL);
        for (const std::string& name : objects()) fs::remove(fs::path("/dev/shm") / name);
    }

    std::unique_ptr<pc::Machine> machine_;
    std::string prefix_;
    fs::path old_, dir_;
};

TEST_F(KilledClientTest, AClientKilledDuringASongChangeLeavesAPlayerThatPlaysOnAndEnds) {
    int interrupted = 0;  // kills that left the load standing half-done
    KillOutcome outcome = KillOutcome::Killed;
    for (int step = 0; step < 1000 && outcome == KillOutcome::Killed; ++step) {
        install();
        ASSERT_TRUE(music::hasSignature(player())) << "no player at step " << step;
        advance(100);
        outcome = velmora::test::killAtSystemCall(step, [] { tq_play("BIG", 255, 0); });
        if (outcome == KillOutcome::NoTracing) GTEST_SKIP() << "no process tracing here";
        if (const pc::HandlerImage image = player();
            image && music::loadCommand(music::blockOf(image)) == music::CMD_LOADING)
            ++interrupted;
        // Either song ends within 20 s; the player then leaves by itself.
        for (int i = 0; i < 40 && player(); ++i) advance(500);
        EXPECT_FALSE(player()) << "killed at system call " << step << ": the player never ended";
        endPlayer();
        ASSERT_TRUE(objects().empty()) << "step " << step;
    }
    EXPECT_EQ(outcome, KillOutcome::Finished);
    EXPECT_GT(interrupted, 0) << "no kill fell inside the load";
}

TEST_F(KilledClientTest, AnInstallerKilledAtAnyStepLeavesNothingOnceItsMachineIsOff) {
    int leftBehind = 0;  // kills that left an object no live player owns
    KillOutcome outcome = KillOutcome::Killed;
    for (int step = 0; step < 2000 && outcome == KillOutcome::Killed; ++step) {
        outcome = velmora::test::killAtSystemCall(step, [] {
            char a0[] = "MELODRIX", a1[] = "FIRST", a2[] = "/M";
            char* argv[] = {a0, a1, a2, nullptr};
            music::melodrixMain(3, argv);
        });
        if (outcome == KillOutcome::NoTracing) GTEST_SKIP() << "no process tracing here";
        if (!objects().empty() && !player()) ++leftBehind;
        // What the host does when its program was killed.
        pc::switchOffResidents(*machine_, 2000);
        pc::removeDeadVectors();
        EXPECT_TRUE(objects().empty()) << "killed at system call " << step << ": " << objects().front();
        endPlayer();
        machine_->state().quit.store(0);
    }
    EXPECT_EQ(outcome, KillOutcome::Finished);
    EXPECT_GT(leftBehind, 0) << "no kill fell between creating the image and going resident";
}

}  // namespace
