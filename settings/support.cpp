// The settings program's own failure report, fatal stop, screen clean-up
// and standard palette.
#include "draw/sv.h"
#include "runner/startup.h"
#include "settings/settings.h"

// Holds the 256 colours of three bytes each that saveStdPal reads from the DAC once the menu mode
// is set; restoreStdPal and framedPanel write them back.
uint8_t savedStdPalette[768];

int errorMsg(const char* msg) {
    // The menu mode is set first so that the message prints on a fresh screen; an empty message
    // prints only the fixed line below.
    SV_setgmode(0x101);
    if (msg[0] != 0) pc::print("%s\n", msg);
    pc::print("Unable to plot this show with current settings. Press a key to exit.\n");
    pc::getch();
    cleanAndFade();
    return 0;
}

void abortprogram() {
    fadeToTextMode();
    pc::print("\tProgram Abort, Function Unavailable.\n");
    pc::exitProgram(1);
}

// The fade comes before the mode is set again so the change isn't seen. Line mode and style go
// back to 0 so the next screen draws solid lines. Input is flushed so that keys pressed during the
// screen don't reach the menu.
int cleanAndFade() {
    // Fixed short fade: the screens end quickly whatever the menu fades are.
    SV_fadeout(6, 6);
    SV_setgmode(0x101);
    SV_setlinemode(0);
    SV_setlinestyle(0);
    pc::flushInputStream();
    pc::flushAll();
    pc::closeAll();
    SV_freeallwinds();
    SV_clearscreen(0);
    SV_fadein(0, 0);
    return 0;
}

int saveStdPal() {
    SV_readDAC(0, 256, savedStdPalette);
    return 0;
}

int restoreStdPal() {
    SV_writeDAC(0, 256, savedStdPalette);
    return 0;
}

void framedPanel(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint16_t frame, uint16_t fill) {
    SV_clearscreen(0);
    // The standard palette is written back after clearing, so the panel's colours are right even
    // after a show or screen has changed the DAC.
    restoreStdPal();
    SV_setlinestyle(0);
    SV_setlinewidth(3);
    SV_framedrect(x1, y1, x2, y2, frame, fill);
    SV_setlinewidth(1);
    // The bevel sits on the inner edge of the width-3 frame: with x1 = 10 the dark left line is at
    // x = 13.
    const auto left = static_cast<int16_t>(x1 + 3), top = static_cast<int16_t>(y1 + 3);
    const auto right = static_cast<int16_t>(x2 - 3), bottom = static_cast<int16_t>(y2 - 3);
    SV_line(left, top, right, top, 0);
    SV_line(left, top, left, bottom, 0);
    SV_line(right, top, right, bottom, 15);
    SV_line(left, bottom, right, bottom, 15);
}

void shadowedText(const char* text, int16_t x, int16_t y, uint16_t colour) {
    // The shadow is drawn first so that the text lies over it.
    SV_putstringxy(text, static_cast<int16_t>(x + 1), static_cast<int16_t>(y + 1), 0);
    SV_putstringxy(text, x, y, colour);
}
