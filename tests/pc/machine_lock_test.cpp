// The machine's shared locks when a process dies holding one.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "pc/keyboard.h"
#include "pc/machine.h"
#include "pc/mouse.h"

namespace {

class MachineLockTest : public ::testing::Test {
   protected:
    static pc::Machine make() {
        pc::Profile p;
        p.clock = pc::ClockKind::Virtual;
        return pc::Machine::create(p);
    }
    // Runs `body` in a child that the alarm ends should it hang; its exit status.
    template <class Body>
    static int inChild(Body body) {
        const pid_t pid = fork();
        if (pid == 0) {
            alarm(20);
            body();
            _exit(0);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        return status;
    }
    // Starts a child that takes `lock` and is killed holding it; the child's pid, not yet reaped.
    static pid_t killedHolding(pc::SharedLock& lock) {
        int ready[2];
        if (pipe(ready) != 0) return -1;
        const pid_t owner = fork();
        if (owner == 0) {
            lock.lock();
            (void)!write(ready[1], "x", 1);
            pause();  // killed here, the lock still held
            _exit(0);
        }
        char c = 0;
        const bool held = read(ready[0], &c, 1) == 1;
        close(ready[0]);
        close(ready[1]);
        kill(owner, SIGKILL);
        return held ? owner : -1;
    }
    pc::Machine m = make();
};

TEST_F(MachineLockTest, MouseLockOfAKilledProgramPassesToTheNextTaker) {
    const pid_t owner = killedHolding(m.state().mouse.lock);
    ASSERT_GT(owner, 0);

    // While the dead owner is not yet reaped (as when its parent is the one waiting).
    const int status = inChild([&] { pc::mouseMoveTo(m, 100, 50); });
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the next taker hung or failed: status " << status;
    waitpid(owner, nullptr, 0);

    // The lock stays usable: this process takes it again and again, and sees the move.
    pc::mouseMoveTo(m, 10, 20);
    pc::MouseRegs r{};
    r.ax = 3;
    pc::mouseInterrupt(m, r);
    EXPECT_EQ(r.cx, 10);
    EXPECT_EQ(r.dx, 20);
}

TEST_F(MachineLockTest, KeyWriterKilledMidKeyLeavesTheBufferUsable) {
    ASSERT_TRUE(pc::pushKey(m, 0x1E61));
    const pid_t owner = killedHolding(m.state().keyboard.writers);
    ASSERT_GT(owner, 0);
    const int status = inChild([&] {
        if (!pc::pushKey(m, 0x3062)) _exit(1);
    });
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the next writer hung or failed: status " << status;
    waitpid(owner, nullptr, 0);
    ASSERT_TRUE(pc::pushKey(m, 0x2E63));
    for (uint16_t k : {0x1E61, 0x3062, 0x2E63}) EXPECT_EQ(pc::popKey(m), k);
    EXPECT_FALSE(pc::keyWaiting(m));
}

}  // namespace
