/*
 * Runs the recording-frame handshake on RecordSync's counters with process-shared futexes. A
 * program that moves the clock raises requested and sleeps on answered. The host sleeps on
 * requested, reads frameNs, and answers by copying requested into answered, which releases every
 * ticket up to that value.
 */
#include "pc/record_sync.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include "pc/clock.h"

namespace pc {
namespace {

// The machine is shared memory between processes: process-shared futexes.
void futexWait(std::atomic<uint32_t>& word, uint32_t seen, int timeoutMs) {
    // The timeout is relative, and the wait also returns at once when the word no longer holds
    // seen, so callers check their condition again after it.
    timespec ts{timeoutMs / 1000, static_cast<long>(timeoutMs % 1000) * 1000000L};
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAIT, seen, &ts, nullptr, 0);
}

void futexWakeAll(std::atomic<uint32_t>& word) {
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAKE, 0x7FFFFFFF, nullptr, nullptr, 0);
}

}  // namespace

void recordFramesCrossed(Machine& m, uint64_t fromNs, uint64_t toNs) {
    RecordSync& r = m.state().record;
    if (r.active.load(std::memory_order_acquire) == 0 || toNs <= fromNs) return;
    const uint64_t period = framePeriodNs(m);
    // This is the first frame start after fromNs: with a period of 10, fromNs 25 gives 30, which
    // is requested only when toNs is 30 or more.
    const uint64_t frame = (fromNs / period + 1) * period;
    if (frame > toNs) return;
    // Tickets: should two processes ever move the clock at once, the host's
    // answer releases both.
    r.frameNs = frame;
    const uint32_t ticket = r.requested.fetch_add(1, std::memory_order_acq_rel) + 1;
    futexWakeAll(r.requested);
    for (;;) {
        const uint32_t answered = r.answered.load(std::memory_order_acquire);
        // The signed difference keeps tickets ordered across 32-bit wrap-around. The 50 ms wake
        // checks whether recording stopped or the run ended.
        if (static_cast<int32_t>(answered - ticket) >= 0 || r.active.load() == 0 || m.state().quit.load() != 0) break;
        futexWait(r.answered, answered, 50);
    }
}

void setRecordRequests(Machine& m, bool on) {
    RecordSync& r = m.state().record;
    r.active.store(on ? 1 : 0, std::memory_order_release);
    if (!on) {
        r.answered.store(r.requested.load());
        futexWakeAll(r.answered);
    }
}

bool waitFrameRequest(Machine& m, int timeoutMs, uint64_t& frameNs) {
    RecordSync& r = m.state().record;
    const uint32_t requested = r.requested.load(std::memory_order_acquire);
    if (requested == r.answered.load()) {
        futexWait(r.requested, requested, timeoutMs);
        if (r.requested.load(std::memory_order_acquire) == r.answered.load()) return false;
    }
    frameNs = r.frameNs;
    return true;
}

void answerFrame(Machine& m) {
    RecordSync& r = m.state().record;
    r.answered.store(r.requested.load(), std::memory_order_release);
    futexWakeAll(r.answered);
}

}  // namespace pc
