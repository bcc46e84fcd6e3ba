/*
 * Start-up and shut-down helpers that two programs share: checkMachine stops the program at the
 * first missing requirement, modeFailureLine turns a mode-set failure code into its message, and
 * fadeToTextMode releases the kit's blocks, windows and high memory before it leaves graphics.
 */
#include "runner/startup.h"

#include "config/config.h"
#include "draw/sv.h"

void checkMachine() {
    if (SV_getprocessor() < 7) {
        pc::print("\nSorry, Velmora V.4 requires an 80386 CPU or better to run!\n");
        abortprogram();
    }
    if (!SV_vgacard()) {
        pc::print("\nSorry, Velmora V.4 requires a VGA graphics card to run!\n");
        abortprogram();
    }
    if (!SV_vesabiosexists()) {
        pc::print("\nSorry, Velmora V.4 requires VESA VGA capability to run!\n");
        abortprogram();
    }
}

const char* modeFailureLine(int code) {
    static const char* const kLines[] = {
        "VESA driver not installed, or your monitor isn't VESA compliant!\n",
        "VESA compliant, but this graphics mode not supported!\n",
        "Card not supported - video pages must be 64K bytes!\n",
        "Card not supported - read segment addr must equal write segment addr!\n",
    };
    // Code 2 gives the second line, index 1; 0, negative codes and codes above 4 give nullptr.
    return code >= 1 && code <= 4 ? kLines[code - 1] : nullptr;
}

void fadeToTextMode() {
    SV_freeallblocks();
    SV_freeallwinds();
    SV_freeallhimem();
    SV_fadeout(menuFadeStepsInRange(), menuFadeDelayInRange());
    SV_setgmode(3);
    SV_msecdelay(500);
    pc::clrscr();
}
