// The software mouse cursor, the mouse driver calls and the keyboard reads.
#include "draw/mouse.h"

#include "draw/state.h"
#include "pc/clock.h"
#include "pc/keyboard.h"
#include "pc/mouse.h"
#include "pc/sys.h"

uint16_t mouseColor = 68;
uint8_t mousepixels[24 * 2] = {
    0x00, 0x00, 0x80, 0x00, 0xC0, 0x00, 0xE0, 0x00, 0xF0, 0x00, 0xF8, 0x00, 0xFC, 0x00, 0xFE, 0x00,
    0xFF, 0x00, 0xFF, 0x80, 0xFF, 0xC0, 0xFF, 0xE0, 0xFF, 0xF0, 0xFF, 0xF8, 0xFF, 0xFC, 0xFF, 0xFE,
    0xFF, 0xF8, 0xFF, 0xE0, 0xFF, 0xC0, 0xFF, 0xC0, 0xE7, 0xE0, 0xC3, 0xE0, 0x03, 0xE0, 0x03, 0xC0,
};
uint8_t mousebuff[16 * 24] = {};
uint16_t fakekeycode = 0;
int16_t mousePresent = 0;
// These change only when the cursor is redrawn, so they can lag behind the driver's position while
// it is hidden or before updatemouse.
int16_t cursorX = 0, cursorY = 0;
int16_t clickX = 0, clickY = 0;
uint16_t hideCount = 0xFFFF;
int16_t mouseRange[4] = {};

namespace {

constexpr int kCursorW = 16, kCursorH = 24;

// The registers are copied in, the interrupt writes its results into that copy, and the copy is
// returned.
pc::MouseRegs call(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
    pc::MouseRegs r{ax, bx, cx, dx};
    pc::mouseInterrupt(pc::machine(), r);
    return r;
}

void driverPosition(int16_t& x, int16_t& y) {
    // Function 3 returns the position in CX and DX; the casts read those registers as signed.
    const pc::MouseRegs r = call(3);
    x = static_cast<int16_t>(r.cx);
    y = static_cast<int16_t>(r.dx);
}

// Saves the block at (x, y) and draws the cursor there.
void drawCursorAt(const draw::detail::Surface& s, int16_t x, int16_t y) {
    // The block is saved before drawing so that restoreUnderCursor puts back exactly these pixels.
    // getImage zero-fills rows off the page, and putImage clips them again.
    draw::detail::getImage(s, mousebuff, x, y, kCursorW, kCursorH);
    draw::detail::putBitPattern(s, mousepixels, x, y, kCursorW, kCursorH, 0, mouseColor);
}

void restoreUnderCursor(const draw::detail::Surface& s) {
    // This uses the stored position, so it must run before cursorX and cursorY are updated.
    draw::detail::putImage(s, mousebuff, cursorX, cursorY, kCursorW, kCursorH, 1);
}

// The polls without their clock tick, so that getinput is one poll.
void moveCursor() {
    if (mousePresent == 0) return;
    int16_t nx = 0, ny = 0;
    driverPosition(nx, ny);
    // The driver is still queried while hidden, but nothing is drawn.
    if (hideCount != 0 || (nx == cursorX && ny == cursorY)) return;
    const draw::detail::Surface s = draw::detail::surface();
    // The old cursor is restored before the new block is saved. Otherwise an overlapping move
    // would save pixels of the old cursor and later paint them back.
    restoreUnderCursor(s);
    drawCursorAt(s, nx, ny);
    cursorX = nx;
    cursorY = ny;
    draw::detail::presented();
}

int askButtons(int function, int button) {
    if (mousePresent == 0) return 0;
    for (uint16_t b = 0; b < 2; ++b) {
        // Button 2 asks about both buttons, left first; button 1 skips b = 0. The first non-zero
        // count in BX wins.
        if (button != b && button != 2) continue;
        if (call(static_cast<uint16_t>(function), b).bx != 0) {
            // The click is recorded at the drawn cursor's position, not the driver's.
            clickX = cursorX;
            clickY = cursorY;
            return 1;
        }
    }
    return 0;
}

int readKeyCode() {
    // An injected code takes precedence and is used up by this read.
    if (fakekeycode != 0) {
        const int code = fakekeycode;
        fakekeycode = 0;
        return code;
    }
    pc::Machine& m = pc::machine();
    // A read also happens when a scan code is pending, even if keyWaiting reports nothing.
    if (!pc::keyWaiting(m) && m.local.pendingScan < 0) return 0;
    const int c = pc::getch();
    // A first code of 0 marks an extended key; the second getch supplies its code, tagged with
    // 0x80.
    return c != 0 ? c : (pc::getch() | 0x80);
}

void tick() { pc::pollTick(pc::machine()); }

}  // namespace

// --- Mouse ---------------------------------------------------------------------------

int mouse(uint16_t& ax, uint16_t& bx, uint16_t& cx, uint16_t& dx) {
    if (mousePresent == 0) return 0;
    const pc::MouseRegs r = call(ax, bx, cx, dx);
    ax = r.ax;
    bx = r.bx;
    cx = r.cx;
    dx = r.dx;
    // The return is 0 without a driver, so a DX of 0 cannot be told apart from no driver.
    return dx;
}

// There is no mousePresent check here, because this is how initmouse detects the driver.
int resetmouse() { return call(0).ax; }

int initmouse() {
    if (resetmouse() == 0) {
        mousePresent = 0;
        return 0;
    }
    // mousePresent must be set first: movemouse, showmouse and setmouserange all return early
    // while it is 0.
    mousePresent = 1;
    cursorX = cursorY = 0;
    movemouse(0, 0);
    draw::detail::getImage(draw::detail::surface(), mousebuff, 0, 0, kCursorW, kCursorH);
    // Setting the count to 1 lets the single showmouse take it to 0 and draw the cursor at the
    // driver's (0, 0).
    hideCount = 1;
    showmouse();
    // Subtracting 16 keeps the whole cursor width on screen; the vertical range stays the full
    // height.
    setmouserange(0, 0, static_cast<int16_t>(SV_xmax() - kCursorW), static_cast<int16_t>(SV_ymax()));
    return 1;
}

void movemouse(int16_t x, int16_t y) {
    if (mousePresent == 0) return;
    call(4, 0, static_cast<uint16_t>(x), static_cast<uint16_t>(y));
}

void hidemouse() {
    if (mousePresent == 0) return;
    // Only the first hide takes the cursor off; deeper hides only count.
    if (hideCount == 0) {
        restoreUnderCursor(draw::detail::surface());
        draw::detail::presented();
    }
    ++hideCount;
}

void showmouse() {
    // The cursor is drawn only on the step from 1 to 0. The position is read again because the
    // pointer may have moved while hidden.
    if (mousePresent != 0 && hideCount == 1) {
        driverPosition(cursorX, cursorY);
        drawCursorAt(draw::detail::surface(), cursorX, cursorY);
        draw::detail::presented();
    }
    // The count stops at 0, so extra shows do not build up.
    if (hideCount > 0) --hideCount;
}

void updatemouse() {
    if (mousePresent == 0) return;
    tick();
    moveCursor();
}

void truemousecoords(int& x, int& y) {
    int16_t tx = 0, ty = 0;
    if (mousePresent != 0) driverPosition(tx, ty);
    x = tx;
    y = ty;
}

void getmousecoords(int& x, int& y) {
    x = cursorX;
    y = cursorY;
}

void getmousemovement(int& horizontal, int& vertical) {
    horizontal = vertical = 0;
    if (mousePresent == 0) return;
    const pc::MouseRegs r = call(0x0B);
    horizontal = static_cast<int16_t>(r.cx);
    vertical = static_cast<int16_t>(r.dx);
}

void setmouserange(int16_t xmin, int16_t ymin, int16_t xmax, int16_t ymax) {
    if (mousePresent == 0) return;
    // Function 7 sets the horizontal limits and function 8 the vertical ones, both as CX minimum
    // and DX maximum.
    call(7, 0, static_cast<uint16_t>(xmin), static_cast<uint16_t>(xmax));
    call(8, 0, static_cast<uint16_t>(ymin), static_cast<uint16_t>(ymax));
    mouseRange[0] = xmin;
    mouseRange[1] = ymin;
    mouseRange[2] = xmax;
    mouseRange[3] = ymax;
}

void getmouserange(int& xmin, int& ymin, int& xmax, int& ymax) {
    const bool on = mousePresent != 0;
    xmin = on ? mouseRange[0] : 0;
    ymin = on ? mouseRange[1] : 0;
    xmax = on ? mouseRange[2] : 0;
    ymax = on ? mouseRange[3] : 0;
}

void setmousesensitivity(uint16_t horizontal, uint16_t vertical) {
    if (mousePresent == 0) return;
    call(0x1A, horizontal, vertical, 5000);
}

void getmousesensitivity(int& horizontal, int& vertical) {
    horizontal = vertical = 0;
    if (mousePresent == 0) return;
    const pc::MouseRegs r = call(0x1B);
    horizontal = r.bx;
    vertical = r.cx;
}

int testbutton(int function, int button) {
    if (mousePresent == 0) return 0;
    tick();
    return askButtons(function, button);
}

int mousebuttonpressed(int button) { return testbutton(5, button); }
int mousebuttonreleased(int button) { return testbutton(6, button); }

int mouseinbox(int x1, int y1, int x2, int y2, int x, int y) {
    // Both ends are inclusive. Corners are not reordered, so x1 > x2 always gives 0.
    return x1 <= x && x <= x2 && y1 <= y && y <= y2 ? 1 : 0;
}

// --- Keyboard ------------------------------------------------------------------------------

int keybuffchar() {
    pc::Machine& m = pc::machine();
    // Ticks first so that keys arriving in this poll are seen; the key is not read.
    pc::pollTick(m);
    return pc::keyWaiting(m) ? 1 : 0;
}

void clearkeybuff() {
    pc::flushKeys(pc::machine());
    fakekeycode = 0;
}

void fakekey(uint16_t code) { fakekeycode = code; }

int getkeycode() {
    // An injected code is returned without advancing the clock.
    if (fakekeycode == 0) tick();
    return readKeyCode();
}

int getinput(int& x, int& y) {
    x = y = 0;
    // A single tick serves the cursor move, the key read and the button queries.
    tick();
    moveCursor();
    // Keys are checked before buttons. Among buttons, presses come before releases and left before
    // right, and only the first that fires is returned.
    if (const int k = readKeyCode(); k != 0) return k;
    static constexpr struct { int function, button, code; } kEvents[] = {{5, 0, 1}, {5, 1, 3}, {6, 0, 2}, {6, 1, 4}};
    for (const auto& e : kEvents) {
        if (askButtons(e.function, e.button) != 0) {
            x = clickX;
            y = clickY;
            return e.code;
        }
    }
    return 0;
}

int waitforinput(int& x, int& y) {
    for (;;)
        if (const int code = getinput(x, y); code != 0) return code;
}
