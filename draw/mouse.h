// Mouse and keyboard input of the SV_ kit: a software cursor drawn on the
// 256-colour page with the pixels under it saved, position and button
// queries through the mouse driver (interrupt 33h), and keyboard reads that
// merge normal and extended keys into one code, with a one-key injection slot.
//
// Everything is polled from the program's own thread; each poll (of the
// buttons, the keyboard, or the cursor position in updatemouse) is one tick of
// the machine clock, and getinput is one combined poll.
//
// The cursor is 16 x 24 pixels with its hot spot at the top left. At the
// bottom edge the rows below the screen are neither saved, drawn nor
// restored, so the driver's vertical range can stay the whole screen height.
#pragma once

#include <cstdint>

#include "draw/svga.h"

// --- Process-wide state ------------------------------------------------------------

/// Cursor colours as for SV_putbitpattern: low byte foreground, high byte
/// background, 0 transparent. Initially 68.
extern uint16_t mouseColor;
/// The cursor shape: 24 rows of 16 pixels, two bytes per row, most
/// significant bit leftmost (SV_putbitpattern's layout).
extern uint8_t mousepixels[24 * 2];
/// The screen pixels under the drawn cursor, 16 x 24, row after row.
extern uint8_t mousebuff[16 * 24];
/// One injected key code; 0 = none.
extern uint16_t fakekeycode;
/// 1 after initmouse found a driver.
extern int16_t mousePresent;
/// Top-left corner of the drawn cursor.
extern int16_t cursorX, cursorY;
/// Cursor position at the last press or release that testbutton reported.
extern int16_t clickX, clickY;
/// 0 = cursor drawn; above 0 = hidden, the nesting depth. 0xFFFF until initmouse.
extern uint16_t hideCount;
/// The last range set: x minimum, y minimum, x maximum, y maximum.
extern int16_t mouseRange[4];

// --- Mouse -------------------------------------------------------------------------
// Without a driver found by initmouse every operation except mouseinbox and
// getmousecoords does nothing and gives 0 (showmouse still lowers hideCount).

/// One interrupt 33h call; the registers go in and come back out. Returns DX.
int mouse(uint16_t& ax, uint16_t& bx, uint16_t& cx, uint16_t& dx);
/// Function 0: non-zero when a driver is installed.
int resetmouse();
/// Resets the driver, draws the cursor at (0, 0) and limits the range to
/// (0, 0)-(SV_xmax() - 16, SV_ymax()). Returns mousePresent.
int initmouse();
/// Function 4: moves the driver's pointer (the cursor follows on updatemouse).
void movemouse(int16_t x, int16_t y);
/// Takes the cursor off the screen when it is drawn; hideCount + 1.
void hidemouse();
/// hideCount - 1; the cursor is drawn at the driver's position when it
/// reaches 0.
void showmouse();
/// Moves the drawn cursor to the driver's position (one poll).
void updatemouse();
/// Function 3: the driver's present position.
void truemousecoords(int& x, int& y);
/// The drawn cursor's position.
void getmousecoords(int& x, int& y);
/// Function 0Bh: motion counters since the last call.
void getmousemovement(int& horizontal, int& vertical);
void setmouserange(int16_t xmin, int16_t ymin, int16_t xmax, int16_t ymax);
void getmouserange(int& xmin, int& ymin, int& xmax, int& ymax);
/// Function 1Ah with the double-speed threshold 5000.
void setmousesensitivity(uint16_t horizontal, uint16_t vertical);
void getmousesensitivity(int& horizontal, int& vertical);
/// Asks the driver (function 5 presses, 6 releases) about button 0 (left),
/// 1 (right) or 2 (either, left first). 1 when the count was not 0; clickX
/// and clickY then take the drawn cursor's position. One poll.
int testbutton(int function, int button);
int mousebuttonpressed(int button);
int mousebuttonreleased(int button);
/// 1 when x1 <= x <= x2 and y1 <= y <= y2.
int mouseinbox(int x1, int y1, int x2, int y2, int x, int y);

// --- Keyboard ------------------------------------------------------------------------

/// 1 when the BIOS keyboard buffer holds a key; does not read it. One poll.
int keybuffchar();
/// Empties the BIOS keyboard buffer and the injection slot.
void clearkeybuff();
/// The next getkeycode returns code.
void fakekey(uint16_t code);
/// The injected code if any, else 0 when no key waits, else the key: an
/// extended key as its second code with bit 0x80 (F1 gives 0xBB).
int getkeycode();
/// One combined poll: moves the cursor, then a key code if any, else the
/// first of left press (1), right press (3), left release (2), right
/// release (4) with (x, y) = (clickX, clickY); 0 when nothing happened.
int getinput(int& x, int& y);
/// getinput until it returns non-zero.
int waitforinput(int& x, int& y);
