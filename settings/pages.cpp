// The help summary and the about page: framed 640x480 text pages that wait
// for one key.
#include "draw/sv.h"
#include "settings/settings.h"

namespace {

constexpr uint16_t kTitle = 12;  // titles, keywords and the closing prompt
constexpr uint16_t kBody = 15;
constexpr uint16_t kMark = 11;  // the footnote mark

// One line of a page: the pixel position where its text starts, its colour, and the text, which is
// drawn with a shadow.
struct PageItem {
    int16_t x, y;
    uint16_t colour;
    const char* text;
};

// Coordinates are pixels of the 640x480 frame at 8 pixels per character. A keyword starts at x 23
// and its explanation follows it: "Delay " has 6 characters, so 23 + 6 × 8 = 71, and "Depth or
// Duration " has 18, giving 167. Lines in a paragraph are 15 pixels apart and paragraphs 30. The
// footnote mark at x 511 sits one character after the 60-character mode list, which ends at 23 +
// 60 × 8 = 503.
const PageItem kHelpPage[] = {
    {176, 20, kTitle, "* Velmora Version 4 Help Summary *"},
    {32, 40, kBody, "Please refer to your documentation file or booklet for full information."},
    {23, 70, kBody, "Each menu choice is activated by pressing the letter key displayed to"},
    {23, 85, kBody, "the left of a choice, or left-clicking the mouse. Settings require you"},
    {23, 100, kBody, "to type a choice letter, press Enter, then type a character or value fol-"},
    {23, 115, kBody, "lowed by Enter. Press Enter by itself to exit any of the menu screens."},
    {23, 145, kBody, "There are many ways to configure each show. Some of the setting choices"},
    {23, 160, kBody, "are easier to understand, by changing them, and observing the changes."},
    {23, 175, kBody, "Following are explanations for some common settings from each saver:"},
    {23, 205, kTitle, "Delay "},
    {71, 205, kBody, "- Each number entered slows a single plot by about 1 millisecond."},
    {23, 220, kTitle, "Depth or Duration "},
    {167, 220, kBody, "- Controls the quantity of plots in a given pattern."},
    {23, 235, kTitle, "Draw with Pattern X "},
    {183, 235, kBody, "- Signifies one of several distinct plotting shapes,"},
    {23, 250, kBody, "that you can choose to have displayed. Yes (Y) is on, No (N) is off."},
    {23, 265, kTitle, "Screen Mode (1-5) "},
    {167, 265, kBody, "- Changes the resolution of your monitor to one of:"},
    {23, 280, kBody, "1) 320x200, 2) 640x400, 3) 640x480, 4) 800x600, 5) 1024x768."},
    {511, 280, kMark, "*"},
    {23, 295, kTitle, "Palettes "},
    {95, 295, kBody, "- Changes colors plotted to one of: 1) Greyscale, 2 & 5) Random"},
    {23, 310, kBody, "Shades, 3) 4 Color, 4) 8 Color, 6) Single Color, 7 to 9) Random Fades."},
    {23, 325, kTitle, "Random Palette Shift "},
    {191, 325, kBody, "- Changes palettes randomly, at the rate you set"},
    {23, 340, kBody, "with the 'Shift After' setting, located just below this setting."},
    {23, 355, kTitle, "Clear Screen "},
    {127, 355, kBody, "- Fades the show to black, and clears to a fresh screen."},
    {23, 370, kBody, "Setting 'Clear Screen' to zero (0) will prevent the screen from clearing."},
    {23, 385, kTitle, "Random 'Patterns' "},
    {167, 385, kBody, "- When set to Yes (Y), will cause the program to choose"},
    {23, 400, kBody, "the plotting pattern(s) it uses at random. Makes for good variety."},
    {23, 430, kMark, "*"},
    {39, 430, kBody, "Your system must have VESA VGA capability and sufficient video memory."},
    {230, 454, kTitle, "Press any key to Exit"},
};

// Same layout as the help page: body lines at x 23, 15 pixels apart, a gap of 30 between
// paragraphs, and the key prompt at y 454 near the bottom of the frame.
const PageItem kAboutPage[] = {
    {24, 20, kTitle, "Velmora Version 4 - animated screen shows for VGA, on Linux today"},
    {28, 40, kBody, "Built with C++20, CMake, Ninja, GoogleTest, SDL2 and libpng on Debian."},
    {23, 70, kBody, "Velmora is a suite of ten full-screen animated shows in 256 colours, from"},
    {23, 85, kBody, "320x200 up to 1024x768: mirrored figures, messages, prisms, slide shows,"},
    {23, 100, kBody, "doodles, weaves, a city by night and day, planets with a clock, and FM"},
    {23, 115, kBody, "music. VELMORA4 runs the shows from its graphic menu, VM4MENUS (this"},
    {23, 130, kBody, "program) keeps their settings within their limits, VM4TEST checks what"},
    {23, 145, kBody, "your machine can show, and MELODRIX plays .SYP songs in the background"},
    {23, 160, kBody, "on the FM synthesiser of a Sound Blaster."},
    {23, 190, kBody, "The programs are written as they were for DOS, and run on a small virtual"},
    {23, 205, kBody, "PC: VGA and VESA BIOS, DAC, keyboard, mouse driver, clock, DOS services"},
    {23, 220, kBody, "and an OPL2 sound card, in a window or headless. Every picture, song and"},
    {23, 235, kBody, "setting file the suite ships is made by its own tools at build time."},
    {23, 265, kBody, "Settings: VM4A.CFG (208 bytes of numbers), VM4B.CFG (269 bytes of text)."},
    {23, 280, kBody, "Modes 1 to 5: 320x200, 640x400, 640x480, 800x600, 1024x768; 256 colours."},
    {235, 454, kTitle, "Press any key to Exit"},
};

// The array is taken by reference, so N, and with it the loop's end, comes from the table itself.
// Adding a line to a page needs no count changed anywhere.
template <size_t N>
int showPage(const PageItem (&items)[N]) {
    // The panel covers the whole 640x480 screen, so nothing of the previous screen shows under the
    // page.
    framedPanel(0, 0, 639, 479, 26, 23);
    // Items are drawn in table order. A keyword and its explanation on the same y are two items
    // with their own colours.
    for (const PageItem& item : items) shadowedText(item.text, item.x, item.y, item.colour);
    // Any key ends the page, and its value is not used.
    pc::getch();
    // Fades out and back into the menu mode before the caller draws its next screen.
    cleanAndFade();
    return 0;
}

}  // namespace

// Both pages return 0 whatever key was pressed.
int helpSummary() { return showPage(kHelpPage); }

int aboutProgram() { return showPage(kAboutPage); }
