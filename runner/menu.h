// The graphic main menu and what its pictures share with the settings
// program: the fourteen buttons and their click areas, the pressed look of a
// button, and the .LGO pictures (read by the shared PCX reader, toolkit/pcx.h).
//
// VM4LOGO.LGO (640 x 100) and VM4MENU.LGO (400 x 160) are 256-colour PCX
// files whose run-length data decode to exactly 64000 bytes, followed by the
// marker byte 12 and a palette of 256 x 3 bytes with 8-bit components. The
// button picture is drawn at (kMenuPanelX, kMenuPanelY), so that each face
// lies under its click area. The menu draws with these palette entries:
//   kBorderColour      the screen border and the line under the logo
//   kPanelFrameColour  the panel's frame; the dark edges of a pressed button
//   kPanelFillColour   the panel
//   kShadowColour      the panel's upper and left bevel, label shadows
//   kLightColour       the panel's lower and right bevel, the light edges of
//                      a pressed button, the labels, the mouse cursor
//   kStarColour        the stars; the menu sets it to a random colour
#pragma once

#include <cstdint>
#include <cstdio>

#include "toolkit/pcx.h"

inline constexpr int kLogoWidth = 640, kLogoHeight = 100;
inline constexpr int kMenuWidth = 400, kMenuHeight = 160;
inline constexpr int kMenuPanelX = 120, kMenuPanelY = 140;
inline constexpr int kLgoPixelBytes = 64000;
inline constexpr int kLgoDataOffset = kPcxHeaderBytes;
inline constexpr int kLgoPaletteMarker = kPcxPaletteMarker;

inline constexpr uint8_t kBorderColour = 83;
inline constexpr uint8_t kShadowColour = 236;
inline constexpr uint8_t kPanelFillColour = 243;
inline constexpr uint8_t kPanelFrameColour = 244;
inline constexpr uint8_t kLightColour = 251;
inline constexpr uint8_t kStarColour = 255;

/// A show button (192 x 20 from its origin) or a function button (92 x 38).
inline constexpr int16_t kShowButton = 1, kFunctionButton = 2;

struct MenuButton {
    const char* label;
    char key;        // the letter that chooses it
    int16_t choice;  // what choosing it returns
    int16_t x, y;    // origin on the screen
    int16_t kind;    // kShowButton or kFunctionButton
    /// The click area, inclusive.
    int16_t right() const { return static_cast<int16_t>(x + (kind == kShowButton ? 192 : 92)); }
    int16_t bottom() const { return static_cast<int16_t>(y + (kind == kShowButton ? 20 : 38)); }
};

inline constexpr int kMenuButtonCount = 14;
inline constexpr MenuButton kMenuButtons[kMenuButtonCount] = {
    {"Doverovi VUD", 'M', 'M', 124, 144, kShowButton},   {"Screen Message", 'S', 'S', 124, 166, kShowButton},
    {"Rad Azare", 'N', 'N', 124, 188, kShowButton},      {"PCX Slide Show", 'P', 'P', 124, 210, kShowButton},
    {"Doodle", 'D', 'D', 124, 232, kShowButton},         {"Diziriruz ID", 'E', 'E', 323, 144, kShowButton},
    {"Weaver", 'W', 'W', 323, 166, kShowButton},         {"Night and Day", 'I', 'I', 323, 188, kShowButton},
    {"Duva raz Uzida", 'T', 'T', 323, 210, kShowButton}, {"Serenade", 'R', 'R', 323, 232, kShowButton},
    {"Help", 'H', 'H', 124, 257, kFunctionButton},       {"Settings", 'G', 'G', 224, 257, kFunctionButton},
    {"About", 'A', 'A', 323, 257, kFunctionButton},      {"Exit", 'X', 13, 423, 257, kFunctionButton},
};
/// Where Exit stands in kMenuButtons.
inline constexpr int kExitButton = 13;

/// The button whose letter is `code` (upper case), or -1.
int menuButtonForKey(int code);
/// The first button whose click area holds (x, y), or -1.
int menuButtonAt(int x, int y);

/// 1 when initmouse found a mouse driver on the current pass of a menu.
extern int16_t mouseInstalled;
/// Draws the pressed look of a button: its edges swapped to dark above and
/// light below, the label lit. Kind 1 is a show button, 2 a function button;
/// any other kind draws nothing. Hides the mouse cursor when a mouse is
/// installed; the line width is 3 afterwards. Returns 0.
int buttonHilite(int16_t x, int16_t y, const char* label, int16_t kind);
/// Draws the button `index` of kMenuButtons pressed.
void pressMenuButton(int index);
/// Draws the framed and bevelled panel with the button picture (400 x 160
/// pixels) on it and the caption at (titleX, 301) over its shadow one pixel
/// lower right. The line width is 1 afterwards.
void drawMenuPanel(const uint8_t* pixels, const char* title, int16_t titleX);

/// The main menu: logo, panel and stars, then a key or a click chooses.
/// Returns the choice in upper case, 13 for Exit.
int16_t mainmenu();
/// Draws the menu's pictures; each program has its own. The show runner's
/// draws the logo, the border and the button panel. Returns 0.
int getLogo();
