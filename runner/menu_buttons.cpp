// The menu's buttons, the pressed look and the .LGO pictures, shared by the
// show runner's main menu and the settings program's menu.
#include "draw/sv.h"
#include "runner/menu.h"

// Finds a menu button by its letter or by a click position in the fixed kMenuButtons table, and
// draws a button's pressed look or the framed menu panel. mouseInstalled is shared state:
// buttonHilite hides the cursor only while it is 1. Each drawing function sets the line width
// itself; buttonHilite leaves it at 3, drawMenuPanel at 1.
int16_t mouseInstalled = 0;

int menuButtonForKey(int code) {
    for (int i = 0; i < kMenuButtonCount; ++i)
        if (kMenuButtons[i].key == code) return i;
    return -1;
}

int menuButtonAt(int x, int y) {
    for (int i = 0; i < kMenuButtonCount; ++i) {
        const MenuButton& b = kMenuButtons[i];
        // The first match in table order wins; a show button at (124, 144) takes clicks up to
        // (316, 164).
        if (mouseinbox(b.x, b.y, b.right(), b.bottom(), x, y)) return i;
    }
    return -1;
}

int buttonHilite(int16_t x, int16_t y, const char* label, int16_t kind) {
    SV_setlinewidth(1);
    if (mouseInstalled == 1) hidemouse();
    // The far edges, the end of the dark left edge, the label's centre and top.
    int w = 0, h = 0, left = 0, centre = 0, top = 0;
    if (kind == kShowButton) {
        w = 191, h = 19, left = 18, centre = 96, top = 3;
    } else if (kind == kFunctionButton) {
        w = 91, h = 37, left = 37, centre = 47, top = 11;
    }
    // w stays 0 for any other kind, so only the line width changes.
    if (w != 0) {
        SV_line(x + 1, y + 1, x + w, y + 1, kPanelFrameColour);
        SV_line(x + 1, y + 1, x + 1, y + left, kPanelFrameColour);
        SV_line(x + 1, y + h, x + w, y + h, kLightColour);
        SV_line(x + w, y + 1, x + w, y + h, kLightColour);
        // A 40-pixel label on a function button at x 124 starts at 124 + 47 - 20 = 151.
        const int tx = x + centre - SV_stringwidth(label) / 2;
        SV_putstringxy(label, static_cast<int16_t>(tx + 1), static_cast<int16_t>(y + top + 1), kShadowColour);
        SV_putstringxy(label, static_cast<int16_t>(tx), static_cast<int16_t>(y + top), kLightColour);
    }
    SV_setlinewidth(3);
    return 0;
}

// index must lie in 0..13.
void pressMenuButton(int index) {
    const MenuButton& b = kMenuButtons[index];
    buttonHilite(b.x, b.y, b.label, b.kind);
}

void drawMenuPanel(const uint8_t* pixels, const char* title, int16_t titleX) {
    SV_setlinewidth(2);
    // The frame, 110..530 by 130..320, encloses the 400 x 160 picture at (120, 140), which ends at
    // (520, 300).
    SV_framedrect(110, 130, 530, 320, kPanelFrameColour, kPanelFillColour);
    SV_setlinewidth(1);
    SV_line(112, 132, 528, 132, kShadowColour);
    SV_line(112, 132, 112, 318, kShadowColour);
    SV_line(112, 318, 528, 318, kLightColour);
    SV_line(528, 132, 528, 318, kLightColour);
    SV_putimage(pixels, kMenuPanelX, kMenuPanelY, kMenuWidth, kMenuHeight, 0);
    SV_putstringxy(title, static_cast<int16_t>(titleX + 1), 302, kShadowColour);
    SV_putstringxy(title, titleX, 301, kLightColour);
}
