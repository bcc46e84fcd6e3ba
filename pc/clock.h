// The machine clock: real (monotonic time since the machine started) or
// virtual (advanced only by waits and polls, so runs repeat exactly).
// Vertical retrace is derived from it: the last part of every frame period.
#pragma once

#include <cstdint>

#include "pc/machine.h"

namespace pc {

inline constexpr uint64_t kPollQuantumNs = 1000000;  // one poll of keyboard or mouse: 1 ms

/// Machine time in nanoseconds since the machine started.
uint64_t nowNs(Machine& m);
/// Waits `ns` of machine time: sleeps with the real clock, advances the
/// virtual one (delivering scripted input that falls due on the way).
void waitNs(Machine& m, uint64_t ns);
/// One poll of the keyboard or mouse. The virtual clock advances by the poll
/// quantum; with the real clock a program that polls without drawing sleeps a
/// quantum, so that waiting for a key does not spin.
void pollTick(Machine& m);
/// Small time cost of a port read that programs may spin on.
void portTick(Machine& m);
/// The time an I/O write takes on the bus (a DAC component, say): the
/// virtual clock advances by it; the real clock sleeps once enough is owed.
void ioCost(Machine& m, uint64_t ns);

/// Frame period and retrace length for the profile's refresh rate.
uint64_t framePeriodNs(const Machine& m);
uint64_t retraceNs(const Machine& m);
/// True while the vertical retrace is in progress.
bool inRetrace(Machine& m);
/// Returns at once during a retrace, else waits (sleeping) for the next one.
void waitForRetrace(Machine& m);

/// Time of day in seconds since 1970, as the machine's clock shows it.
int64_t calendarSeconds(Machine& m);
/// The same at machine time `ns` (one reading serves a whole time of day).
int64_t calendarSecondsAt(const Machine& m, uint64_t ns);

/// Ends this program when the host has ended the run (window closed,
/// script `end`). Called at every wait and poll.
void checkQuit(Machine& m);

}  // namespace pc
