// The main menu until its pictures and buttons are built: a key chooses.
#include "draw/sv.h"
#include "runner/runner.h"

int16_t mainmenu() {
    pc::gotoxy(1, 1);
    pc::print("Velmora V4 - press a show letter, or Enter to leave.\n");
    int c = pc::getch();
    if (c == 0) c = pc::getch() | 0x80;
    if (c >= 'a') c -= 32;
    cleanAndFade();
    return static_cast<int16_t>(c);
}
