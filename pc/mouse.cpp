/*
 * Implements the interrupt 33h functions and the host's pointer and button updates on the
 * MouseState in the shared machine. Every path that reads or changes that state holds its
 * SharedLock, so a program calling the interrupt and the host moving the pointer see one
 * consistent pointer. The host side adds up position, motion and per-button press and release
 * counts; the interrupt reads them out, and functions 5, 6 and 0x0B clear what they report.
 */
#include "pc/mouse.h"

#include <algorithm>
#include <mutex>

namespace pc {
namespace {

// std::clamp requires lo <= hi, so hi is raised to lo when it is below it: lo 10 with hi 5 gives
// 10 for any v.
int16_t clamp16(int v, int lo, int hi) { return static_cast<int16_t>(std::clamp(v, lo, std::max(lo, hi))); }

void clampPosition(MouseState& s) {
    s.x = clamp16(s.x, s.minX, s.maxX);
    s.y = clamp16(s.y, s.minY, s.maxY);
}

}  // namespace

void mouseInterrupt(Machine& m, MouseRegs& r) {
    if (!m.profile().mouse) {
        if (r.ax == 0x00) r.ax = 0;  // reset answers "no driver"; the rest change nothing
        return;
    }
    MouseState& s = m.state().mouse;
    std::lock_guard<SharedLock> guard(s.lock);
    switch (r.ax) {
        case 0x00: {  // reset: whole screen, pointer centred, counters cleared
            const auto& a = m.state().adapter;
            s.minX = 0;
            s.minY = 0;
            // A 640x480 mode gives 0..639 by 0..479 and the centre (320, 240). Text mode, with
            // xres and yres 0, gives 0..639 by 0..199 and the centre (320, 100).
            s.maxX = static_cast<int16_t>(a.xres ? a.xres - 1 : 639);
            s.maxY = static_cast<int16_t>(a.yres ? a.yres - 1 : 199);
            s.x = static_cast<int16_t>((s.maxX + 1) / 2);
            s.y = static_cast<int16_t>((s.maxY + 1) / 2);
            s.counts[0] = s.counts[1] = MouseButtonCounts{};
            s.motionX = s.motionY = 0;
            // 0xFFFF tells the caller a driver is present, and BX gives the number of buttons, the
            // two that counts holds.
            r.ax = 0xFFFF;
            r.bx = 2;
            break;
        }
        case 0x03:
            r.bx = s.buttons;
            r.cx = static_cast<uint16_t>(s.x);
            r.dx = static_cast<uint16_t>(s.y);
            break;
        case 0x04:
            s.x = static_cast<int16_t>(r.cx);
            s.y = static_cast<int16_t>(r.dx);
            clampPosition(s);
            break;
        case 0x05:
        case 0x06: {
            // Only buttons 0 and 1 have counts; any other number gets the button state and a zero
            // count.
            if (r.bx > 1) {
                r.ax = s.buttons;
                r.bx = 0;
                break;
            }
            MouseButtonCounts& c = s.counts[r.bx];
            const bool press = r.ax == 0x05;
            r.ax = s.buttons;
            r.bx = press ? c.presses : c.releases;
            r.cx = static_cast<uint16_t>(press ? c.pressX : c.releaseX);
            r.dx = static_cast<uint16_t>(press ? c.pressY : c.releaseY);
            (press ? c.presses : c.releases) = 0;
            break;
        }
        case 0x07:
        case 0x08: {
            // The limits are compared as signed values and sorted, so they may come in either
            // order; the pointer is then pulled into the new range.
            const auto lo = static_cast<int16_t>(std::min<int16_t>(static_cast<int16_t>(r.cx), static_cast<int16_t>(r.dx)));
            const auto hi = static_cast<int16_t>(std::max<int16_t>(static_cast<int16_t>(r.cx), static_cast<int16_t>(r.dx)));
            (r.ax == 0x07 ? s.minX : s.minY) = lo;
            (r.ax == 0x07 ? s.maxX : s.maxY) = hi;
            clampPosition(s);
            break;
        }
        case 0x0B:
            // The 32-bit totals are cut to 16 bits, so more than 32767 mickeys since the last call
            // wrap around.
            r.cx = static_cast<uint16_t>(static_cast<int16_t>(s.motionX));
            r.dx = static_cast<uint16_t>(static_cast<int16_t>(s.motionY));
            s.motionX = s.motionY = 0;
            break;
        case 0x1A:
            s.sensitivityX = r.bx;
            s.sensitivityY = r.cx;
            s.doubleSpeed = r.dx;
            break;
        case 0x1B:
            r.bx = s.sensitivityX;
            r.cx = s.sensitivityY;
            r.dx = s.doubleSpeed;
            break;
        default:
            break;
    }
}

void mouseMoveTo(Machine& m, int x, int y) {
    MouseState& s = m.state().mouse;
    std::lock_guard<SharedLock> guard(s.lock);
    const int oldX = s.x, oldY = s.y;
    s.x = clamp16(x, s.minX, s.maxX);
    s.y = clamp16(y, s.minY, s.maxY);
    // The driver's default ratio: 8 mickeys per 8 pixels across, 16 per 8 down.
    // Counted from the clamped positions: a host pointer beyond the range
    // must not turn a move back towards it into motion away from it.
    s.motionX += s.x - oldX;
    // Example: a move from (100, 100) to (103, 103) adds 3 to motionX and 6 to motionY.
    s.motionY += (s.y - oldY) * 2;
}

void mouseButton(Machine& m, int button, bool down) {
    if (button < 0 || button > 1) return;
    MouseState& s = m.state().mouse;
    std::lock_guard<SharedLock> guard(s.lock);
    const uint16_t bit = static_cast<uint16_t>(1u << button);
    const bool wasDown = (s.buttons & bit) != 0;
    // A repeated press of a button already held, or a repeated release, changes no counter.
    if (down == wasDown) return;
    MouseButtonCounts& c = s.counts[button];
    if (down) {
        s.buttons |= bit;
        ++c.presses;
        c.pressX = s.x;
        c.pressY = s.y;
    } else {
        s.buttons &= static_cast<uint16_t>(~bit);
        ++c.releases;
        c.releaseX = s.x;
        c.releaseY = s.y;
    }
}

}  // namespace pc
