// The main menu: the logo across the top, the framed panel with the picture
// of the fourteen buttons, a scatter of stars in one random colour, and the
// wait for a letter or a click.
#include "runner/menu.h"

#include "draw/sv.h"
#include "runner/runner.h"

namespace {

// Reads and decodes the rest of an open picture file; reports and returns
// null when there is no memory for it. The file is closed on failure.
uint8_t* loadPicture(std::FILE* f, const char* failure) {
    auto* pixels = static_cast<uint8_t*>(std::malloc(kLgoPixelBytes));
    if (pixels == nullptr) {
        pc::fileClose(f);
        errorMsg(failure);
        return nullptr;
    }
    std::fseek(f, kLgoDataOffset, SEEK_SET);
    pcxDecode(f, pixels, kLgoPixelBytes);
    return pixels;
}

}  // namespace

int getLogo() {
    std::FILE* f = pc::fileOpen("VM4LOGO.LGO", "rb");
    if (f == nullptr) return 0;
    if (!readPcxPalette(f, palette)) {
        pc::fileClose(f);
        return 0;
    }
    setVGApalette(palette);
    uint8_t* pixels = loadPicture(f, "Fatal Error: Far memory allocation failed! (Logo)");
    if (pixels == nullptr) return 0;
    SV_putimage(pixels, 0, 0, kLogoWidth, kLogoHeight, 0);
    pc::fileClose(f);
    std::free(pixels);

    SV_setlinewidth(3);
    SV_screenborder(kBorderColour);
    SV_line(0, 100, 639, 100, kBorderColour);

    // The button picture takes the logo's palette; its own is not read.
    f = pc::fileOpen("VM4MENU.LGO", "rb");
    if (f == nullptr) return 0;
    pixels = loadPicture(f, "Fatal Error: Far memory allocation failed! (Main menu)");
    if (pixels == nullptr) return 0;
    drawMenuPanel(pixels, "Velmora Version 4 Main Menu", 204);
    pc::fileClose(f);
    std::free(pixels);
    return 0;
}

int16_t mainmenu() {
    randomize();
    getLogo();
    SV_setlinewidth(1);
    pc::flushStdin();
    mouseInstalled = static_cast<int16_t>(initmouse());

    const int red = random(43) + 20, green = random(43) + 20, blue = random(43) + 20;
    SV_setDAC(kStarColour, static_cast<uint16_t>(red), static_cast<uint16_t>(green), static_cast<uint16_t>(blue));

    if (mouseInstalled == 1) {
        hidemouse();
        mouseColor = kLightColour;
    }
    for (int stars = random(200) + 200; stars > 0; --stars) {
        const int16_t x = random(640);
        const int16_t y = static_cast<int16_t>(random(380) + 100);
        if (SV_readpixel(x, y) == 0) SV_writepixel(x, y, kStarColour);
    }

    int choice = 0;
    if (mouseInstalled == 1) {
        movemouse(320, 220);
        showmouse();
        for (;;) {
            int x = 0, y = 0;
            int code = getinput(x, y);
            if (code >= 97) code -= 32;
            int button = menuButtonForKey(code);
            if (code == 1) button = menuButtonAt(x, y);
            if (button >= 0) {
                choice = kMenuButtons[button].choice;
                pressMenuButton(button);
                break;
            }
            if (code > 4) {  // any other key leaves through the Exit button
                choice = code;
                pressMenuButton(kExitButton);
                break;
            }
        }
    } else {
        while (pc::kbhit() == 0) {
        }
        choice = pc::getch();
        if (choice >= 97) choice -= 32;
    }

    pc::delay(500);
    SV_setlinewidth(1);
    cleanAndFade();
    restoreStdPal();
    return static_cast<int16_t>(choice);
}
