// Clipping: a figure that crosses the screen edges puts exactly the pixels on
// the screen that it would put there on a larger screen, and nothing outside
// the page. Each figure is drawn at 640x480 and again at 1024x768 moved by
// (150, 140), where it lies wholly on the screen; the 640x480 window of the
// larger screen must then equal the smaller screen.
#include <algorithm>
#include <functional>
#include <iterator>

#include "kit_fixture.h"

namespace drawtest {
namespace {

// The offset used on the 1024x768 screen. The 640x480 window it marks runs from (150,140) to
// (789,619), wholly inside that screen.
constexpr int kDx = 150, kDy = 140;
// Fills the frame buffer past the 640x480 page. Any other value found there afterwards means
// something was written outside the page.
constexpr uint8_t kSentinel = 0xEE;

struct Figure {
    const char* name;
    std::function<void(int dx, int dy)> draw;
};

// The first nine bytes are 0, 2, 3, 4, 5, 6, 7, 0, 9: every seventh byte is 0, so pixels of value
// 0 are checked along with the others.
std::vector<uint8_t> image(int w, int h) {
    std::vector<uint8_t> v(static_cast<size_t>(w * h));
    for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<uint8_t>(i % 7 == 0 ? 0 : 1 + i % 250);
    return v;
}

const std::vector<uint8_t> kImage = image(64, 48);
// Two bytes per row for the 16-pixel-wide, 24-row bit pattern drawn below.
const uint8_t kArrow[48] = {0x00, 0x00, 0x80, 0x00, 0xC0, 0x00, 0xE0, 0x00, 0xF0, 0x00, 0xF8, 0x00,
                            0xFC, 0x00, 0xFE, 0x00, 0xFF, 0x00, 0xFF, 0x80, 0xFF, 0xC0, 0xFF, 0xE0,
                            0xFF, 0xF0, 0xFF, 0xF8, 0xFF, 0xFC, 0xFF, 0xFE, 0xFF, 0xF8, 0xFF, 0xE0,
                            0xFF, 0xC0, 0xFF, 0xC0, 0xE7, 0xE0, 0xC3, 0xE0, 0x03, 0xE0, 0x03, 0xC0};

// Applies the line settings only while f runs, then resets them to width 1, style 0 and mode 0, so
// they never carry over into the next figure or screen.
void withLine(int width, int style, int mode, const std::function<void()>& f) {
    SV_setlinewidth(width);
    SV_setlinestyle(style);
    SV_setlinemode(mode);
    f();
    SV_setlinewidth(1);
    SV_setlinestyle(0);
    SV_setlinemode(0);
}

// Each figure draws relative to (dx, dy). At (0,0) it crosses the small screen's edges; at (kDx,
// kDy) it lies inside the large screen. The first line, for example, becomes (0,0) to (939,759)
// there.
const Figure kFigures[] = {
    {"diagonal through two corners", [](int dx, int dy) { SV_line(-150 + dx, -140 + dy, 789 + dx, 619 + dy, 9); }},
    {"shallow wide styled line",
     [](int dx, int dy) { withLine(5, 6, 0, [&] { SV_line(-100 + dx, 240 + dy, 700 + dx, 250 + dy, 10); }); }},
    {"steep XOR line",
     [](int dx, int dy) { withLine(3, 1, 1, [&] { SV_line(620 + dx, -100 + dy, 600 + dx, 600 + dy, 11); }); }},
    {"steep wide line at the bottom left",
     [](int dx, int dy) { withLine(7, 0, 0, [&] { SV_line(dx, 440 + dy, 40 + dx, 600 + dy, 12); }); }},
    {"line along the top edge",
     [](int dx, int dy) { withLine(9, 0, 0, [&] { SV_line(-20 + dx, dy, 700 + dx, 2 + dy, 13); }); }},
    {"rectangle past three edges",
     [](int dx, int dy) { withLine(3, 2, 0, [&] { SV_rectangle(5 + dx, -30 + dy, 700 + dx, 470 + dy, 14); }); }},
    {"framed rectangle in the corner",
     [](int dx, int dy) { withLine(5, 0, 0, [&] { SV_framedrect(600 + dx, 400 + dy, 700 + dx, 520 + dy, 15, 3); }); }},
    {"fill past the top left", [](int dx, int dy) { SV_fillrect(-5 + dx, -5 + dy, 10 + dx, 10 + dy, 4); }},
    {"scan line past both sides", [](int dx, int dy) { SV_scanline(-100 + dx, 700 + dx, 479 + dy, 5); }},
    {"wide circle at the top right",
     [](int dx, int dy) { withLine(5, 0, 0, [&] { SV_circle(630 + dx, 10 + dy, 40, 6); }); }},
    {"circle through all four edges", [](int dx, int dy) { SV_circle(320 + dx, 240 + dy, 300, 7); }},
    {"wide ellipse at the left",
     [](int dx, int dy) { withLine(3, 0, 0, [&] { SV_ellipse(dx, 240 + dy, 100, 8, 0.7f); }); }},
    {"filled ellipse in the corner", [](int dx, int dy) { SV_fillellipse(640 + dx, 480 + dy, 60, 9, 2.0f); }},
    {"filled circle at the left", [](int dx, int dy) { SV_fillcircle(-10 + dx, 200 + dy, 50, 10); }},
    {"magnified image at the bottom right",
     [](int dx, int dy) { SV_putimage(kImage.data(), 600 + dx, 450 + dy, 64, 48, 3); }},
    {"image at the top left", [](int dx, int dy) { SV_putimage(kImage.data(), -30 + dx, -20 + dy, 64, 48, 1); }},
    {"byte pattern at the bottom",
     [](int dx, int dy) { SV_putbytepattern(kImage.data(), -10 + dx, 470 + dy, 64, 48, 0); }},
    {"bit pattern at the top right",
     [](int dx, int dy) { SV_putbitpattern(kArrow, 630 + dx, -10 + dy, 16, 24, 0, 0x0203); }},
    {"text at the bottom left",
     [](int dx, int dy) {
         // Character size is global, so it is set back to 1 after drawing, as in the next figure.
         SV_setcharsize(2);
         SV_putstringxy("Edge", -12 + dx, 470 + dy, 0x0402);
         SV_setcharsize(1);
     }},
    {"character at the top left",
     [](int dx, int dy) {
         SV_setcharsize(3);
         SV_putchar('W', -5 + dx, -30 + dy, 6);
         SV_setcharsize(1);
     }},
};

class Clipping : public KitTest {
   protected:
    // The page of a 640x480 screen with `figure` drawn on it, and whether
    // anything beyond the page changed.
    std::vector<uint8_t> drawSmall(const Figure& figure, bool& outsideTouched) {
        // Mode 0x101 is the 640x480 screen. The sentinel is written after the mode is set and
        // before the figure is drawn.
        bootMode(0x101);
        uint8_t* f = pc::frameBuffer(m());
        std::fill(f + 640 * 480, f + pc::frameBufferBytes(m()), kSentinel);
        figure.draw(0, 0);
        outsideTouched =
            std::any_of(f + 640 * 480, f + pc::frameBufferBytes(m()), [](uint8_t b) { return b != kSentinel; });
        // page() returns the 640x480 pixels in row order, the same order drawLargeWindow uses.
        return page();
    }

    std::vector<uint8_t> drawLargeWindow(const Figure& figure) {
        // Mode 0x105 is the 1024x768 screen.
        bootMode(0x105);
        figure.draw(kDx, kDy);
        std::vector<uint8_t> out;
        // Reads the window pixel by pixel, so index y * 640 + x names the same pixel in both
        // vectors.
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) out.push_back(static_cast<uint8_t>(SV_readpixel(x + kDx, y + kDy)));
        return out;
    }
};

// Each figure must also leave something on the small screen, so a figure that draws nothing cannot
// pass by matching an empty window.
TEST_F(Clipping, FiguresAcrossTheEdgesKeepTheirOnScreenPixels) {
    for (const Figure& figure : kFigures) {
        bool outsideTouched = false;
        const std::vector<uint8_t> small = drawSmall(figure, outsideTouched);
        EXPECT_FALSE(outsideTouched) << figure.name;
        EXPECT_TRUE(std::any_of(small.begin(), small.end(), [](uint8_t b) { return b != 0; })) << figure.name;
        const std::vector<uint8_t> large = drawLargeWindow(figure);
        size_t diff = 0;
        while (diff < small.size() && small[diff] == large[diff]) ++diff;
        // diff is the first index that differs, reported as x = diff % 640 and y = diff / 640;
        // 1283, for example, is pixel 3,2.
        EXPECT_EQ(diff, small.size()) << figure.name << ": first difference at " << diff % 640 << "," << diff / 640;
    }
}

// Figures wholly off a 640x480 screen, some at the limits of 16-bit coordinates, must leave the
// page all zero and the sentinel bytes untouched.
TEST_F(Clipping, FiguresWhollyOffTheScreenDrawNothing) {
    const std::function<void()> figures[] = {
        [] { SV_line(-32768, -32768, -1, -1, 9); },
        [] { SV_line(640, 0, 32767, 479, 9); },
        [] { SV_circle(320, 240, 32767, 9); },
        [] { SV_circle(-30000, 0, 100, 9); },
        [] { SV_ellipse(320, 240, 32000, 9, 0.001f); },
        [] { SV_fillellipse(-200, -200, 100, 9, 1.0f); },
        [] { SV_putimage(kImage.data(), 640, 0, 64, 48, 5); },
        [] { SV_putimage(kImage.data(), -64, 0, 64, 48, 1); },
        [] { SV_putbytepattern(kImage.data(), 0, -48, 64, 48, 0); },
        [] { SV_putstringxy("off", 0, 480, 9); },
        [] { SV_fillrect(-10, 0, -1, 479, 9); },
        [] { SV_writepixel(640, 0, 9); },
        [] { SV_writepixel(-1, 1, 9); },
    };
    for (size_t i = 0; i < std::size(figures); ++i) {
        bootMode(0x101);
        uint8_t* f = pc::frameBuffer(m());
        std::fill(f + 640 * 480, f + pc::frameBufferBytes(m()), kSentinel);
        figures[i]();
        EXPECT_TRUE(std::all_of(f, f + 640 * 480, [](uint8_t b) { return b == 0; })) << "figure " << i;
        EXPECT_TRUE(std::all_of(f + 640 * 480, f + pc::frameBufferBytes(m()), [](uint8_t b) { return b == kSentinel; }))
            << "figure " << i;
        // Reading pixels outside the screen gives 0.
        EXPECT_EQ(SV_readpixel(-1, 0), 0);
        EXPECT_EQ(SV_readpixel(640, 479), 0);
    }
}

}  // namespace
}  // namespace drawtest
