/*
 * Shared runner services: errorMsg and cleanAndFade bring the screen back to menu mode 0x101,
 * modeselector sets a mode and its font or aborts, the palette pair copies all 256 DAC entries
 * into a global buffer and back, and random scales the host generator's value down to a range.
 */
#include "draw/sv.h"
#include "runner/runner.h"
#include "runner/startup.h"

// 768 bytes, three for each of the 256 DAC entries.
uint8_t savedStdPalette[768];

int errorMsg(const char* msg) {
    modeselector(0x101);
    if (msg[0] != 0) pc::print("%s\n", msg);
    pc::print("Unable to plot this show with current settings. Press a key to exit.\n");
    pc::getch();
    cleanAndFade();
    return 0;
}

void abortprogram() {
    fadeToTextMode();
    pc::print("\tProgram abort, fatal error or function unavailable.\n");
    pc::exitProgram(1);
}

int modeselector(int16_t mode) {
    const int result = SV_setgmode(static_cast<uint16_t>(mode));
    // A failure code with an explanation aborts the program; any other nonzero code prints only
    // the heading and goes on to set the font.
    if (result != 0) {
        pc::print("Graphics Initialization Error...!\n");
        if (const char* line = modeFailureLine(result)) {
            pc::print("%s", line);
            abortprogram();
        }
    }
    SV_setfont(SV_xres() <= 320 ? 3 : 6);
    return 0;
}

int cleanAndFade() {
    SV_fadeout(menuFadeStepsInRange(), menuFadeDelayInRange());
    pc::flushStdin();
    if (pc::flushAll() == -1) pc::exitProgram(1);
    if (pc::closeAll() == -1) pc::exitProgram(1);
    SV_clearscreen(0);
    if (SV_getgmode() != 0x101) modeselector(0x101);
    SV_setlinemode(0);
    SV_setlinestyle(0);
    SV_fadein(menuFadeStepsInRange(), menuFadeDelayInRange());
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

int16_t random(int16_t n) {
    const int32_t product = static_cast<int32_t>(pc::dosRand()) * n;
    return static_cast<int16_t>(product / 32768);
}

void randomize() { pc::dosSrand(static_cast<uint16_t>(pc::timeSeconds() & 0xFFFF)); }
