#include "pc/clock.h"

#include <time.h>

#include <cstdio>
#include <cstdlib>

#include "pc/record_sync.h"
#include "pc/script.h"
#include "pc/sys.h"

namespace pc {
namespace {

int64_t monotonicNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

bool isVirtual(const Machine& m) { return m.profile().clock == ClockKind::Virtual; }

void sleepNs(uint64_t ns) {
    timespec ts{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
    while (nanosleep(&ts, &ts) != 0) {
    }
}

// Moves the virtual clock to `target`, delivering every scripted event that
// falls due on the way at its own time.
void advanceVirtual(Machine& m, uint64_t target) {
    auto& clk = m.state().clock.virtualNs;
    recordFramesCrossed(m, clk.load(), target);
    for (;;) {
        const uint64_t due = nextScriptEventNs(m);
        if (due > target) break;
        if (due > clk.load()) clk.store(due);
        if (!deliverNextScriptEvent(m)) break;  // keyboard full: the event waits
    }
    if (target > clk.load()) clk.store(target);
}

}  // namespace

uint64_t nowNs(Machine& m) {
    if (isVirtual(m)) return m.state().clock.virtualNs.load();
    const int64_t d = monotonicNs() - m.state().clock.realStartNs;
    return d > 0 ? static_cast<uint64_t>(d) : 0;
}

void checkQuit(Machine& m) {
    if (m.state().quit.load(std::memory_order_relaxed) != 0) {
        endProcess(0);
    }
}

void waitNs(Machine& m, uint64_t ns) {
    checkQuit(m);
    if (isVirtual(m)) {
        advanceVirtual(m, nowNs(m) + ns);
    } else {
        // Sleep in slices so that a closed window ends a long wait promptly.
        const uint64_t end = nowNs(m) + ns;
        for (uint64_t now = nowNs(m); now < end; now = nowNs(m)) {
            const uint64_t left = end - now;
            sleepNs(left < 50000000 ? left : 50000000);
            checkQuit(m);
        }
    }
    m.local.idlePolls = 0;
    checkQuit(m);
}

void pollTick(Machine& m) {
    checkQuit(m);
    if (isVirtual(m)) {
        advanceVirtual(m, nowNs(m) + kPollQuantumNs);
        checkQuit(m);
        return;
    }
    const auto& a = m.state().adapter;
    const uint32_t gen = a.vramGeneration.load(std::memory_order_relaxed) + a.dacGeneration.load(std::memory_order_relaxed);
    if (gen == m.local.lastPollGeneration) {
        // Waiting for input: a quantum at first, ten once the wait has lasted
        // a while, so that an idle program costs next to nothing.
        ++m.local.idleStreak;
        sleepNs(m.local.idleStreak > 200 ? 10 * kPollQuantumNs : kPollQuantumNs);
    } else {
        m.local.idleStreak = 0;
    }
    m.local.lastPollGeneration = gen;
}

void portTick(Machine& m) {
    if (isVirtual(m)) {
        advanceVirtual(m, nowNs(m) + 1000);
    } else if (++m.local.idlePolls % 64 == 0) {
        sleepNs(20000);
    }
    checkQuit(m);
}

void ioCost(Machine& m, uint64_t ns) {
    if (isVirtual(m)) {
        advanceVirtual(m, nowNs(m) + ns);
        return;
    }
    m.local.ioDebtNs += ns;
    if (m.local.ioDebtNs >= 500000) {
        sleepNs(m.local.ioDebtNs);
        m.local.ioDebtNs = 0;
    }
}

uint64_t framePeriodNs(const Machine& m) { return 1000000000ULL / static_cast<uint64_t>(m.profile().refreshHz); }

// The vertical blanking of a VGA frame: 45 of its 525 lines.
uint64_t retraceNs(const Machine& m) { return framePeriodNs(m) * 45 / 525; }

bool inRetrace(Machine& m) {
    const uint64_t period = framePeriodNs(m);
    return nowNs(m) % period >= period - retraceNs(m);
}

void waitForRetrace(Machine& m) {
    const uint64_t period = framePeriodNs(m);
    const uint64_t phase = nowNs(m) % period;
    const uint64_t start = period - retraceNs(m);
    if (phase >= start) return;
    waitNs(m, start - phase);
    // A real sleep may wake a little early; the retrace lasts long enough
    // that a second short wait always lands inside it.
    if (!inRetrace(m)) {
        const uint64_t p2 = nowNs(m) % period;
        if (p2 < start) waitNs(m, start - p2);
    }
}

int64_t calendarSeconds(Machine& m) { return calendarSecondsAt(m, nowNs(m)); }

int64_t calendarSecondsAt(const Machine& m, uint64_t ns) {
    return m.state().clock.startEpoch + static_cast<int64_t>(ns / 1000000000ULL);
}

}  // namespace pc
