// VM4MENUS, the settings program: start-up checks, the menu of buttons (the
// show runner's picture, titled for the settings), one settings screen per
// show plus the control functions behind the password, the help and about
// pages, and both configuration files written after every screen that
// reports a change.
//
// VELMORA4 starts it for its Settings, Help and About buttons (no argument,
// "H", "A"); a letter on the command line is served first, then the menu.
#include "draw/sv.h"
#include "pc/host/host.h"
#include "runner/password.h"
#include "runner/startup.h"
#include "settings/settings.h"

int getLogo() {
    std::FILE* f = pc::fileOpen("VM4MENU.LGO", "rb");
    if (f == nullptr) return 0;
    // The marker byte and the palette close the file.
    if (!readPcxPalette(f, palette)) {
        pc::fileClose(f);
        return 0;
    }
    setVGApalette(palette);
    std::fseek(f, kLgoDataOffset, SEEK_SET);
    std::unique_ptr<uint8_t[]> pixels(new (std::nothrow) uint8_t[kLgoPixelBytes]);
    if (!pixels) {
        pc::fileClose(f);
        errorMsg("Fatal Error: Far memory allocation failed! (Setting Menu)");
        return 0;
    }
    pcxDecode(f, pixels.get(), kLgoPixelBytes);
    pc::fileClose(f);
    drawMenuPanel(pixels.get(), "Velmora Version 4 Settings Menus", 184);
    return 0;
}

namespace {

void usage() {
    pc::print("Usage: VM4MENUS menuchoice\n");
    pc::print("  menuchoice: one letter of the settings menu, served before the menu appears:\n");
    pc::print("    M Doverovi VUD     S Screen Message   N Rad Azare      P PCX Slide Show\n");
    pc::print("    D Doodle           E Diziriruz ID     W Weaver         I Night and Day\n");
    pc::print("    T Duva raz Uzida   R Serenade         G Control Functions (password)\n");
    pc::print("    H Help             A About            any other letter ends at once\n");
    pc::print("  Without a letter the menu is shown.\n");
}

// The checks of the machine and the menu mode; stops the program when it
// cannot run.
void startUp() {
    checkMachine();
    const int result = SV_setgmode(0x101);
    if (result != 0) {
        pc::print("Graphics Initialization Error...!\n");
        if (const char* line = modeFailureLine(result)) {
            pc::print("%s", line);
            abortprogram();
        }
    }
    SV_setfont(SV_xres() > 320 ? 6 : 3);
    saveStdPal();
    getConfigSettings();
}

// Draws the menu and waits for a key or a click on a button; returns the
// choice in upper case (13 for the Exit button).
int16_t menuChoice() {
    getLogo();
    pc::flushInputStream();
    int choice = 0;
    mouseInstalled = static_cast<int16_t>(initmouse());
    if (mouseInstalled == 1) {
        hidemouse();
        mouseColor = kLightColour;
        movemouse(320, 220);
        showmouse();
        while (choice == 0) {
            int x = 0, y = 0;
            int code = getinput(x, y);
            if (code >= 'a') code -= 32;
            const int keyed = menuButtonForKey(code);
            if (keyed >= 0) {
                pressMenuButton(keyed);
                choice = kMenuButtons[keyed].choice;
            } else if (code == 1) {
                const int hit = menuButtonAt(x, y);
                if (hit >= 0) {
                    pressMenuButton(hit);
                    choice = kMenuButtons[hit].choice;
                }
            } else if (code != 0 && code != 2 && code != 3 && code != 4) {
                // Enter, Esc and the other control keys press Exit.
                if (code <= 31) pressMenuButton(kExitButton);
                choice = code;
            }
        }
    } else {
        int code = pc::getch();
        if (code >= 'a') code -= 32;
        const int keyed = menuButtonForKey(code);
        if (keyed >= 0) pressMenuButton(keyed);
        choice = code;
    }
    if (choice >= 'a') choice -= 32;
    if (mouseInstalled == 1) hidemouse();
    SV_msecdelay(400);
    return static_cast<int16_t>(choice);
}

// Serves one choice. Returns false when the choice ends the program; a
// settings screen's result goes into `changed`.
bool dispatch(int16_t choice, int16_t& changed) {
    switch (choice) {
        case 'A':
            aboutProgram();
            return true;
        case 'D':
            changed = doodleSettings();
            return true;
        case 'E':
            changed = menagerieSettings();
            return true;
        case 'G':
            if (passwordGate(kSettingsPasswordBox, OnWrongPassword::Refuse)) {
                changed = controlFunctSettings();
            } else {
                cleanAndFade();  // nothing opens: back to a blank screen for the menu
            }
            return true;
        case 'H':
            helpSummary();
            return true;
        case 'I':
            changed = nightAndDaySettings();
            return true;
        case 'M':
            changed = mirror3Settings();
            return true;
        case 'N':
            changed = newPrismSettings();
            return true;
        case 'P':
            changed = pcxShowSettings();
            return true;
        case 'R':
            changed = serenadeSettings();
            return true;
        case 'S':
            changed = screenMessageSettings();
            return true;
        case 'T':
            changed = timeAndSpaceSettings();
            return true;
        case 'W':
            changed = weaverSettings();
            return true;
        default:
            return false;
    }
}

}  // namespace

int vm4menus(int argc, char** argv) {
    pc::clrscr();
    saveStdPal();
    mouseInstalled = 0;
    if (argc > 2) {
        usage();
        return 1;
    }
    startUp();

    int16_t firstPass = 0;
    int16_t changed = 0;
    for (;;) {
        int16_t choice = 0;
        if (firstPass == 0 && argc == 2) {
            firstPass = 1;
            choice = static_cast<int16_t>(static_cast<signed char>(argv[1][0]));
            if (choice >= 'a') choice = static_cast<int16_t>(choice - 32);
        } else {
            choice = menuChoice();
        }
        if (choice == 10) break;
        if (!dispatch(choice, changed)) break;
        if (changed == 1) saveConfigSettings();
    }

    fadeToTextMode();
    return 0;
}

int main(int argc, char** argv) { return pc::host::start(argc, argv, vm4menus); }
