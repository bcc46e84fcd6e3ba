// VM4MENUS, the settings program: its process-wide state, its own failure
// and clean-up functions, the settings screens and the help and about pages.
#pragma once

#include <cstdint>

#include "config/config.h"
#include "config/songfiles.h"
#include "runner/menu.h"

// --- Process-wide state ----------------------------------------------------------

// mouseInstalled, palette, setVGApalette and buttonHilite are the menu's
// own, shared with the show runner (runner/menu.h).

/// The DAC of the freshly set menu mode.
extern uint8_t savedStdPalette[768];

// --- Failure and clean-up (this program's own versions) ---------------------------

/// Reports a problem on the 640x480 screen, waits for a key, and ends on a
/// blank menu screen. Returns 0.
int errorMsg(const char* msg);
/// Fade, text mode, "Program Abort, Function Unavailable.", exit code 1.
[[noreturn]] void abortprogram();
/// The ending of every screen and page: a short fade, mode 0x101 set again,
/// a blank screen faded back in. Returns 0.
int cleanAndFade();
int saveStdPal();
int restoreStdPal();

// --- Drawing shared by the screens and pages ---------------------------------------

/// A blank screen in the standard palette with a frame of width 3, filled,
/// and a bevel 3 pixels inside it: dark above and left, light below and right.
void framedPanel(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint16_t frame, uint16_t fill);
/// Text drawn over its shadow (colour 0) one pixel lower right.
void shadowedText(const char* text, int16_t x, int16_t y, uint16_t colour);

// --- The menu -------------------------------------------------------------------

// getLogo (runner/menu.h) draws this program's menu: the panel of buttons
// from VM4MENU.LGO with its own palette, frame and title.
/// The program itself: start-up, menu loop and exit. Returns the exit code.
int vm4menus(int argc, char** argv);

// --- Settings screens -------------------------------------------------------------

/// Graphic header of every settings screen with its three instruction lines.
void setMenuHeader(int type);
/// Screen row of a setting letter: 'A' is row 9, 'P' row 24.
int findYSpot(int letter);
/// The number typed: at most five digits, anything else gives 0; above max
/// gives max.
int16_t checkinteger(int16_t max, const char* text);

/// Each screen returns 1 when a setting letter was chosen, else 0.
int16_t nightAndDaySettings();
int16_t serenadeSettings();
int16_t doodleSettings();
int16_t timeAndSpaceSettings();
int16_t menagerieSettings();
int16_t pcxShowSettings();
int16_t controlFunctSettings();
int16_t newPrismSettings();
int16_t weaverSettings();
int16_t mirror3Settings();
int16_t screenMessageSettings();

// --- Pages ------------------------------------------------------------------------

int helpSummary();
int aboutProgram();
