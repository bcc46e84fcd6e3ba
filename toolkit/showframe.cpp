/*
 * Holds the state the shows share, colsetting and act, and the helpers every show calls: the poll
 * between stages, the mode fallback, picks that avoid repeats, the wrapping counter and the ending
 * through the password gate.
 */
#include "toolkit/showframe.h"

#include <algorithm>

#include "config/config.h"
#include "draw/sv.h"
#include "runner/password.h"
#include "runner/runner.h"

int16_t colsetting = 1;
int16_t act = 0;

int fadeAndClear() {
    const int16_t steps = menuFadeStepsInRange();
    const uint16_t delay = menuFadeDelayInRange();
    SV_fadeout(steps, delay);
    SV_clearscreen(0);
    SV_fadein(steps, delay);
    return 0;
}

int drawScrnBord(int16_t width) {
    SV_setlinewidth(static_cast<uint16_t>(width));
    SV_screenborder(static_cast<uint16_t>(random(250) + 1));
    SV_setlinewidth(1);
    return 0;
}

bool showInterrupted() {
    // act is replaced on every poll, and the mouse is read before the keyboard.
    act = static_cast<int16_t>(mousebuttonpressed(0));
    return act != 0 || pc::kbhit();
}

int16_t showScreenMode(int16_t mode) {
    switch (mode) {
        case 0x13:
        case 0x100:
        case 0x101:
        case 0x103:
        case 0x105:
            return mode;
        default:
            return 0x101;
    }
}

int16_t randomPickOtherThan(int16_t n, int16_t previous) {
    int16_t p;
    do {
        p = static_cast<int16_t>(random(n) + 1);
    } while (p == previous && n > 1);
    return p;
}

void advanceShowCounter(int16_t& counter) {
    counter = static_cast<int16_t>(counter + 1);
    // 31999 is followed by 0.
    if (counter >= 32000) counter = 0;
}

void passWordCheck() { passwordGate({static_cast<uint16_t>(colsetting), 0}, OnWrongPassword::AskAgain); }

int endShow() {
    while (pc::kbhit()) pc::getch();
    passWordCheck();
    cleanAndFade();
    return 0;
}
