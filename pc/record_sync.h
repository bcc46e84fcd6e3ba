// Frames for a recording with the virtual clock. The clock only moves when a
// program waits or polls, so the host cannot sample the display on its own:
// while a recording runs, whoever moves the clock across the start of a
// display frame asks the host to take that frame and waits until it has,
// much as a real display scans out the frame buffer whatever the program
// is doing. With the real clock the host samples at its own refresh.
#pragma once

#include <cstdint>

#include "pc/machine.h"

namespace pc {

/// Called by the clock before it moves from `fromNs` to `toNs`: when a
/// recording is on and a frame starts in (fromNs, toNs], asks the host to
/// take the picture as it is now, shown from that frame's start, and waits
/// until the host has taken it.
void recordFramesCrossed(Machine& m, uint64_t fromNs, uint64_t toNs);

// --- The host's side --------------------------------------------------------

/// Turns frame requests on or off. Off also releases a program waiting.
void setRecordRequests(Machine& m, bool on);
/// Waits up to `timeoutMs` of real time for a frame request. True with the
/// frame's machine time when one is pending; answer it with answerFrame.
bool waitFrameRequest(Machine& m, int timeoutMs, uint64_t& frameNs);
/// Lets the program that asked go on.
void answerFrame(Machine& m);

}  // namespace pc
