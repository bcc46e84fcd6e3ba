// VELMORA4, the show runner: start-up checks, the dispatch loop over choice
// letters (from the command line first, then the main menu), the settings
// program as a child, and the exit sequence with the closing banner.
#include "draw/sv.h"
#include "pc/host/host.h"
#include "runner/runner.h"
#include "runner/saver.h"
#include "runner/startup.h"
#include "shows/doodle.h"
#include "shows/menagerie2.h"
#include "shows/mirror3.h"
#include "shows/newprism.h"
#include "shows/nightday.h"
#include "shows/pcxshow.h"
#include "shows/screenmessage2.h"
#include "shows/serenade.h"
#include "shows/timeandspace.h"
#include "shows/weaver.h"

// The last choice code. It is 0 before the first pass, which is below 75, so the command-line
// letter can be taken on that pass.
int16_t ch = 0;

namespace {

// Runs the settings program on the same screen and picks up what it saved.
void runSettings(const char* commandLine) {
    // The child may leave the screen in its own mode, so the settings are read again and the
    // runner's mode 0x101 is set afresh.
    pc::runCommand(commandLine);
    getConfigSettings();
    modeselector(0x101);
}

void usage() {
    pc::print("Usage: VELMORA4 saverchoice\n");
    pc::print("  saverchoice: one letter, the show or function to start with:\n");
    pc::print("    M Doverovi VUD     S Screen Message   N Rad Azare      P PCX Slide Show\n");
    pc::print("    D Doodle           E Diziriruz ID     W Weaver         I Night and Day\n");
    pc::print("    T Duva raz Uzida   R Serenade\n");
    pc::print("    G Settings         H Help             A About          X Exit\n");
    pc::print("  Without a letter the main menu is shown.\n");
}

// Dispatches one choice; returns the choice code afterwards.
int16_t dispatch(int16_t choice, int16_t& firstPass) {
    // The cast is unsigned, so a choice below 'A' wraps to a large index. Only 'A' to 'W' (index 0
    // to 22) reach a case, and a lower-case letter gives index 32 or more.
    const auto index = static_cast<uint16_t>(choice - 'A');
    switch (index > 22 ? 0xFF : index + 'A') {
        case 'A':
            runSettings("VM4MENUS.EXE A");
            // With firstPass set, the loop's next choice comes from the main menu and not from the
            // command line again.
            firstPass = 1;
            return 'M';
        case 'G':
            runSettings("VM4MENUS.EXE");
            firstPass = 1;
            return 'L';
        case 'H':
            runSettings("VM4MENUS.EXE H");
            firstPass = 1;
            return 'K';
        case 'D': doodle(); return choice;
        case 'E': menagerie2(); return choice;
        case 'I': nightAndDay(); return choice;
        case 'M': mirror3(); return choice;
        case 'N': newPrism(); return choice;
        case 'P': pcxDisplay(); return choice;
        case 'R': serenade(); return choice;
        case 'S': screenMessage2(); return choice;
        case 'T': timeAndSpace(); return choice;
        case 'W': weaver(); return choice;
        // A letter with no case gives 13, which the loop in velmora4 takes as the end of the
        // program.
        default: return 13;
    }
}

// A screensaver's hack runs one show, never the settings program.
void runShowForSaver(int16_t letter) {
    // The returned code and firstPass are dropped, because runAsSaver shows the end reason and
    // nothing else follows the show.
    int16_t firstPass = 1;
    dispatch(letter, firstPass);
}

void closingBanner() {
    pc::textcolor(15);
    pc::textbackground(1);
    // Each border line has 80 characters (a corner, 78 fill characters and a corner), followed by
    // CR LF.
    std::string top(1, '\xC9'), bottom(1, '\xC8');
    top.append(78, '\xCD');
    bottom.append(78, '\xCD');
    top += "\xBB\r\n";
    bottom += "\xBC\r\n";
    char title[81];
    // Two edges, four spaces and the text padded to 74 make 80 characters, which together with the
    // terminator fill title[81].
    std::snprintf(title, sizeof title, "\xBA  %-74s  \xBA", "Velmora V4 - ten screen shows for your VGA. Thanks for watching!");
    pc::cprint("%s", top.c_str());
    pc::cprint("%s\r\n", title);
    pc::cprint("%s", bottom.c_str());
    pc::textcolor(7);
    pc::textbackground(0);
}

int velmora4(int argc, char** argv) {
    pc::clrscr();
    // Only the program name and at most one letter are accepted.
    if (argc > 2) {
        usage();
        return 1;
    }
    checkMachine();
    getConfigSettings();
    modeselector(0x101);
    saveStdPal();
    if (saverMode()) {
        const int16_t letter = argc == 2 ? static_cast<int16_t>(static_cast<signed char>(argv[1][0])) : 0;
        runAsSaver(letter, runShowForSaver);
    }

    int16_t firstPass = 0;
    for (;;) {
        if (ch == 10) break;
        // The command-line letter is used only on the first pass; every later pass asks the main
        // menu.
        if (firstPass == 0 && argc == 2 && ch < 75) {
            firstPass = 1;
            ch = static_cast<int16_t>(static_cast<signed char>(argv[1][0]));
            if (ch >= 97) ch = static_cast<int16_t>(ch - 32);
        } else {
            ch = mainmenu();
        }
        if (ch == 10) break;
        ch = dispatch(ch, firstPass);
        // The loop ends on any code outside 'A' to 'z', 13 included. A show's own letter, or the
        // M, L or K returned after the settings program, keeps it going.
        if (!(ch >= 'A' && ch <= 'z' && ch != 13 && ch != 10)) break;
    }

    fadeToTextMode();
    closingBanner();
    return 0;
}

}  // namespace

int main(int argc, char** argv) { return pc::host::start(argc, argv, velmora4); }
