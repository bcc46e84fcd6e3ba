// Kills a piece of work at an exact point: a child process runs it under
// this process's tracing and is killed as it enters its n-th system call.
// Stepping n from 0 up kills it between every two of its system calls, so a
// test sees every state the work can leave on disk or in shared memory.
#pragma once

#include <signal.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

namespace velmora::test {

enum class KillOutcome { Killed, Finished, NoTracing };

/// Runs `work` in a child killed on entering its system call number `n`
/// (0: the first). Finished when the work ended before that; NoTracing
/// when this system does not let a process trace its child. A child that
/// hangs inside a system call ends the test process by the alarm.
template <class Work>
KillOutcome killAtSystemCall(int n, Work work, unsigned hangSeconds = 60) {
    const pid_t child = fork();
    if (child < 0) return KillOutcome::NoTracing;
    if (child == 0) {
        if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) _exit(99);
        raise(SIGSTOP);
        try {
            work();
        } catch (...) {
            _exit(98);  // never back into the test's own code
        }
        _exit(0);
    }
    alarm(hangSeconds);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFSTOPPED(status)) {
        alarm(0);
        return KillOutcome::NoTracing;
    }
    ptrace(PTRACE_SETOPTIONS, child, nullptr, reinterpret_cast<void*>(PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL));
    int entries = 0, signal = 0;
    bool inCall = false;  // stops alternate: entry, then exit
    for (;;) {
        if (ptrace(PTRACE_SYSCALL, child, nullptr, reinterpret_cast<void*>(static_cast<long>(signal))) != 0) break;
        signal = 0;
        if (waitpid(child, &status, 0) != child || WIFEXITED(status) || WIFSIGNALED(status)) {
            alarm(0);
            return KillOutcome::Finished;
        }
        if (!WIFSTOPPED(status)) continue;
        if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
            signal = WSTOPSIG(status);  // the child's own signal, passed on
            continue;
        }
        inCall = !inCall;
        if (inCall && entries++ == n) break;
    }
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    alarm(0);
    return KillOutcome::Killed;
}

}  // namespace velmora::test
