#include "draw/sv.h"
#include "runner/runner.h"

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
    SV_freeallblocks();
    SV_freeallwinds();
    SV_freeallhimem();
    SV_fadeout(setrec.menuFadeSteps, static_cast<uint16_t>(setrec.menuFadeDelay));
    SV_setgmode(3);
    pc::delay(500);
    pc::clrscr();
    pc::print("\tProgram abort, fatal error or function unavailable.\n");
    pc::exitProgram(1);
}

int modeselector(int16_t mode) {
    static const char* const kReasons[] = {
        "VESA driver not installed, or your monitor isn't VESA compliant!\n",
        "VESA compliant, but this graphics mode not supported!\n",
        "Card not supported - video pages must be 64K bytes!\n",
        "Card not supported - read segment addr must equal write segment addr!\n",
    };
    const int result = SV_setgmode(static_cast<uint16_t>(mode));
    if (result != 0) {
        pc::print("Graphics Initialization Error...!\n");
        if (result >= 1 && result <= 4) {
            pc::print("%s", kReasons[result - 1]);
            abortprogram();
        }
    }
    SV_setfont(SV_xres() <= 320 ? 3 : 6);
    return 0;
}

int cleanAndFade() {
    SV_fadeout(setrec.menuFadeSteps, static_cast<uint16_t>(setrec.menuFadeDelay));
    pc::flushStdin();
    if (pc::flushAll() == -1) pc::exitProgram(1);
    if (pc::closeAll() == -1) pc::exitProgram(1);
    SV_clearscreen(0);
    if (SV_getgmode() != 0x101) modeselector(0x101);
    SV_setlinemode(0);
    SV_setlinestyle(0);
    SV_fadein(setrec.menuFadeSteps, static_cast<uint16_t>(setrec.menuFadeDelay));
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
