// DRAWTEST: draws the kit's test picture on a headless machine and saves it
// as a PNG, for checking the kit by eye.
//
//   drawtest OUT.png [MODE [ZOOM.png X Y]]
//
// MODE in hex, 105 (1024x768) unless given. ZOOM.png receives the 128 x 96
// block at (X, Y) magnified 8 times, for checking single pixels.
//
// The picture: lines in every style and in widths 1 to 7, XOR lines over a
// fill, rectangles, framed rectangles, circles and ellipses in several widths,
// filled ones, byte and bit patterns, an image magnified, text at sizes 1 to
// 4 in the three BIOS fonts, figures cut by the screen edges and the mouse
// cursor.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "draw/sv.h"
#include "pc/host/frame.h"
#include "pc/machine.h"

namespace {

// Every heading is drawn in colour 15 in whatever font and character size are current at the time
// of the call.
void label(const char* s, int x, int y) { SV_putstringxy(s, x, y, 15); }

void lineStyles(int x0, int y0) {
    label("Line styles 0-7 x widths 1,3,5,7", x0, y0);
    // Each style gets one row 20 pixels below the last, and widths 1, 3, 5 and 7 sit 110 pixels
    // apart. For example, style 2 at width 5 (w = 2) starts at (x0 + 220, y0 + 64) with colour 32
    // + 6 + 48 = 86.
    for (int style = 0; style < 8; ++style) {
        SV_setlinestyle(style);
        for (int w = 0; w < 4; ++w) {
            SV_setlinewidth(2 * w + 1);
            const int x = x0 + w * 110, y = y0 + 24 + style * 20;
            SV_line(x, y, x + 100, y + 8, 32 + style * 3 + w * 24);
        }
    }
    // Puts style and width back to 0 and 1, because the following figures rely on thin solid lines
    // unless they set a width themselves.
    SV_setlinestyle(0);
    SV_setlinewidth(1);
}

void fan(int xc, int yc) {
    label("Fan (Bresenham), XOR", xc - 80, yc - 90);
    for (int a = 0; a < 32; ++a) {
        // t steps by pi/16, so 32 spokes cover a full turn. The double end points are truncated
        // when they are passed as int16_t: at a = 8 the end is (xc, yc + 70).
        const double t = a * 3.14159265358979 / 16;
        SV_line(xc, yc, xc + 70 * std::cos(t), yc + 70 * std::sin(t), 40 + a * 2);
    }
    // Each XOR line starts at xc + 80 and ends at xc + 180, so it crosses both edges of this fill.
    // One line therefore shows the XOR result over the fill and over the background.
    SV_fillrect(xc + 90, yc - 60, xc + 170, yc + 60, 4);
    SV_setlinemode(1);
    SV_setlinewidth(5);
    for (int i = 0; i < 5; ++i) SV_line(xc + 80, yc - 70 + i * 30, xc + 180, yc - 50 + i * 30, 14);
    SV_setlinewidth(1);
    // Turns XOR off again so that later figures overwrite pixels instead of toggling them.
    SV_setlinemode(0);
}

void rectangles(int x0, int y0) {
    label("Rectangles, framed", x0, y0);
    for (int w = 0; w < 3; ++w) {
        SV_setlinewidth(2 * w + 1);
        const int x = x0 + 10 + w * 70;
        SV_rectangle(x, y0 + 30, x + 50, y0 + 80, 10 + w);
        // SV_framedrect fills first and then insets the frame by half the width. At w = 2 (width
        // 5) the frame lies on x + 2 .. x + 48, so it stays inside the filled box.
        SV_framedrect(x, y0 + 100, x + 50, y0 + 150, 15, 1 + w);
    }
    SV_setlinewidth(1);
}

void circles(int x0, int y0) {
    label("Circles w1,3,7; ellipses 0.5, 2; filled", x0, y0);
    for (int w = 0; w < 3; ++w) {
        // At w = 2 the width is 7 rather than 5, which matches the heading's 1, 3, 7.
        SV_setlinewidth(w == 2 ? 7 : 2 * w + 1);
        SV_circle(x0 + 40 + w * 90, y0 + 65, 35, 12 + w);
    }
    SV_setlinewidth(1);
    // r is the vertical radius, and the horizontal radius is r / aspect. Here 30 / 0.5 gives 60;
    // in the next ellipse 40 / 2 gives 20, drawn as radii 39, 40 and 41 at width 3.
    SV_ellipse(x0 + 60, y0 + 170, 30, 11, 0.5f);
    SV_setlinewidth(3);
    SV_ellipse(x0 + 160, y0 + 170, 40, 13, 2.0f);
    SV_setlinewidth(1);
    SV_fillcircle(x0 + 230, y0 + 170, 30, 9);
    // A horizontal radius of 25 / 0.4 = 62.5 gives a squared value of 3906 once truncated.
    SV_fillellipse(x0 + 320, y0 + 170, 25, 10, 0.4f);
}

void patterns(int x0, int y0) {
    label("Byte / bit patterns, image x3", x0, y0);
    uint8_t bytes[24 * 24];
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x) bytes[y * 24 + x] = ((x / 4 + y / 4) % 2) ? static_cast<uint8_t>(32 + x + y) : 0;
    SV_fillrect(x0, y0 + 20, x0 + 60, y0 + 60, 7);
    // Zero bytes are skipped, so the colour-7 fill shows through the empty cells. Mode 1 on the
    // next line XORs the non-zero bytes into that fill instead of overwriting it.
    SV_putbytepattern(bytes, x0 + 4, y0 + 24, 24, 24, 0);
    SV_putbytepattern(bytes, x0 + 30, y0 + 30, 24, 24, 1);
    // Colours 0x010E mean foreground 14 and background 1, so clear bits paint 1. In the next call,
    // 10 has a zero high byte, so clear bits leave the screen untouched.
    SV_putbitpattern(mousepixels, x0 + 80, y0 + 20, 16, 24, 0, 0x010E);
    SV_putbitpattern(mousepixels, x0 + 100, y0 + 20, 16, 24, 0, 10);
    // SV_putimage copies zeros too and magnifies the image to 72 x 72.
    SV_putimage(bytes, x0 + 130, y0 + 20, 24, 24, 3);
}

void text(int x0, int y0) {
    static const struct {
        int font;
        const char* name;
    } kFonts[] = {{3, "8x8"}, {2, "8x14"}, {6, "8x16"}};
    int x = x0, y = y0;
    for (const auto& f : kFonts) {
        // The first two fonts stack in the left column; font 6 restarts at y0, 400 pixels to the
        // right.
        if (f.font == 6) {  // second column
            x = x0 + 400;
            y = y0;
        }
        SV_setfont(f.font);
        for (int n = 1; n <= 4; ++n) {
            SV_setcharsize(n);
            char s[32];
            std::snprintf(s, sizeof s, "%s n%d Ag", f.name, n);
            SV_putstringxy(s, x, y, 40 + n * 20);
            // The step down is the height at the size just set, plus a 2-pixel gap.
            y += SV_charht() + 2;
        }
    }
    SV_setfont(6);
    SV_setcharsize(2);
    SV_putstringxy("Background", x0 + 740, y0 - 20, 0x010F);
    SV_setcharsize(1);
    char codes[33] = {};
    for (int row = 0; row < 8; ++row) {
        // codes[32] is never written, so it stays 0 and ends every 32-character string. Code 0 is
        // drawn as a space because a 0 at the start would end the string at once. Eight rows cover
        // codes 0 to 255.
        for (int i = 0; i < 32; ++i) codes[i] = static_cast<char>(row * 32 + i == 0 ? ' ' : row * 32 + i);
        SV_putstringxy(codes, x0 + 740, y0 + 20 + row * 16, 11);
    }
}

void edges() {
    SV_setlinewidth(5);
    // Centred on the right edge, so half of the circle is clipped. The ellipse is centred on the
    // bottom edge, and the line starts and ends 100 pixels past the sides.
    SV_circle(SV_xmax(), 40, 60, 14);
    SV_setlinewidth(1);
    SV_fillellipse(10, SV_ymax(), 50, 12, 0.5f);
    SV_line(-100, SV_ymax() - 50, SV_xmax() + 100, SV_ymax() + 50, 15);
    SV_setfont(6);
    SV_setcharsize(3);
    SV_putstringxy("cut at the edge", SV_xmax() - 250, SV_ymax() - 20, 10);
    SV_setcharsize(1);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("usage: drawtest OUT.png [MODE [ZOOM.png X Y]]\n", stderr);
        return 2;
    }
    pc::Profile profile;
    profile.clock = pc::ClockKind::Virtual;
    pc::Machine m = pc::Machine::create(profile);
    // The kit's calls reach m through this; it is cleared again before m goes out of scope.
    pc::installMachine(&m);
    // The mode is read as hex. Text that does not parse gives 0, which SV_setgmode then judges.
    const unsigned mode = argc > 2 ? static_cast<unsigned>(std::strtoul(argv[2], nullptr, 16)) : 0x105;
    if (const int code = SV_setgmode(mode); code != 0) {
        std::fprintf(stderr, "drawtest: mode %X not set (code %d)\n", mode, code);
        return 1;
    }
    SV_clearscreen(0);
    SV_setcolor(15);
    SV_screenborder(9);
    lineStyles(20, 10);
    fan(560, 110);
    rectangles(20, 200);
    circles(260, 200);
    patterns(700, 230);
    text(20, 420);
    edges();
    initmouse();
    // initmouse draws the cursor at (0, 0). movemouse only moves the driver's pointer, so
    // updatemouse is needed for the cursor to appear in the screenshot at its new place.
    movemouse(SV_xmax() / 2 + 60, SV_ymax() / 2 + 20);
    updatemouse();

    std::string error;
    bool ok = pc::host::writeScreenshot(m, argv[1], error);
    // The zoom needs all three extra arguments and a first screenshot that succeeded.
    if (ok && argc > 5) {
        static uint8_t block[128 * 96];
        // getImage stores 0 for parts of the block that lie off screen.
        SV_getimage(block, std::atoi(argv[4]), std::atoi(argv[5]), 128, 96);
        SV_clearscreen(0);
        // 128 x 8 = 1024 and 96 x 8 = 768, so in mode 105h the magnified block fills the page
        // exactly; in smaller modes it is clipped.
        SV_putimage(block, 0, 0, 128, 96, 8);
        ok = pc::host::writeScreenshot(m, argv[3], error);
    }
    pc::installMachine(nullptr);
    if (!ok) {
        std::fprintf(stderr, "drawtest: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
