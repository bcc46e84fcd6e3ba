// The Microsoft-compatible mouse driver (interrupt 33h) and the host's side
// of it: where the pointer is and which buttons are down.
#pragma once

#include <cstdint>

#include "pc/machine.h"

namespace pc {

struct MouseRegs {
    uint16_t ax = 0, bx = 0, cx = 0, dx = 0;
};

/// One call of interrupt 33h. Functions 0, 3, 4, 5, 6, 7, 8, 0x0B, 0x1A and
/// 0x1B; without a driver (profile mouse=no) function 0 answers 0 and the
/// others leave the registers unchanged.
void mouseInterrupt(Machine& m, MouseRegs& r);

/// The host moved the pointer to (x, y) in screen pixels; clamped to the range.
void mouseMoveTo(Machine& m, int x, int y);
/// The host pressed or released a button (0 left, 1 right).
void mouseButton(Machine& m, int button, bool down);

}  // namespace pc
