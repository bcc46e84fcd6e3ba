// Doodle's fourteen drawing tools, run for a left press in the drawing
// area. Drag tools follow the mouse while the button is held with a preview
// drawn twice in XOR mode (so it flashes and leaves the picture as it was)
// and draw the final shape in replace mode on release.
#include <algorithm>
#include <cstdlib>

#include "draw/sv.h"
#include "runner/runner.h"
#include "shows/doodle.h"
#include "toolkit/patterns.h"

namespace {

using doodleShow::kFlashMs;

struct Press {
    int16_t x, y, size;
    uint16_t colour;
};

int16_t s16(int v) { return static_cast<int16_t>(v); }

// One flash of a preview: drawn in XOR, left on screen for a moment, drawn
// again to take it away.
template <class Shape>
void flash(Shape shape) {
    SV_setlinemode(1);
    shape();
    pc::delay(kFlashMs);
    shape();
    SV_setlinemode(0);
}

// The rectangle with corners (x1, y1) and (x2, y2), drawn only when it has
// both a width and a height.
void boxOutline(int x1, int y1, int x2, int y2, uint16_t colour) {
    if (x1 == x2 || y1 == y2) return;
    SV_rectangle(s16(std::min(x1, x2)), s16(std::min(y1, y2)), s16(std::max(x1, x2)), s16(std::max(y1, y2)), colour);
}

// While tools 1 and 2 are dragged: once the preview's square reaches the
// limits the mouse stays inside the square, so the circle can only shrink.
void followCircle(const Press& p, int mx) {
    const int d = std::abs(mx - p.x);
    if (p.x - d < p.size + 60 || p.x + d > 638 - p.size || p.y - d < p.size + 5 || p.y + d > 431 - p.size)
        setmouserange(s16(p.x - d), s16(p.y - d), s16(p.x + d), s16(p.y + d));
    else
        setmouserange(s16(p.size + 54), p.size, s16(638 - p.size), s16(438 - p.size));
}

void circlePreview(const Press& p, int mx) {
    const int d = std::abs(mx - p.x);
    SV_rectangle(s16(p.x - d), s16(p.y - d), s16(p.x + d), s16(p.y + d), p.colour);
    SV_line(s16(p.x - d), p.y, s16(p.x + d), p.y, p.colour);
    SV_line(p.x, s16(p.y - d), p.x, s16(p.y + d), p.colour);
}

void rowsPreview(const Press& p, int mx, int my) {
    const int step = my > p.y ? 1 : -1;
    for (int row = p.y; row != my; row += step) SV_line(p.x, s16(row), s16(mx), s16(row), p.colour);
}

void preview(int16_t tool, const Press& p, int mx, int my) {
    switch (tool) {
        case 1:
        case 2:
            circlePreview(p, mx);
            break;
        case 4:
            rowsPreview(p, mx, my);
            break;
        case 5:
            SV_line(p.x, p.y, s16(mx), s16(my), p.colour);
            break;
        case 6:
            SV_setlinestyle(2);
            SV_line(p.x, p.y, s16(mx), s16(my), p.colour);
            SV_setlinestyle(0);
            break;
        default:
            boxOutline(p.x, p.y, mx, my, p.colour);
            break;
    }
}

// The drag poll: follows the mouse until the left button is released (the
// release may already have come); (mx, my) is where it was let go.
void dragPoll(int16_t tool, const Press& p, bool released, int& mx, int& my) {
    getmousecoords(mx, my);
    while (!released) {
        showMouseCoords();
        updatemouse();
        getmousecoords(mx, my);
        flash([&] { preview(tool, p, mx, my); });
        if (tool == 1 || tool == 2) followCircle(p, mx);
        released = mousebuttonreleased(0) != 0;
    }
}

void drawCircle(int16_t tool, const Press& p, int mx) {
    const int r = std::abs(mx - p.x);
    if (p.x - r - p.size > 50 && p.x + r + p.size < 639 && p.y - r > 0 && p.y + r < 439) {
        SV_setlinewidth(static_cast<uint16_t>(p.size));
        if (tool == 1)
            SV_circle(p.x, p.y, s16(r), p.colour);
        else
            SV_fillcircle(p.x, p.y, s16(r), p.colour);
    }
}

void drawDotGrid(const Press& p, int mx, int my) {
    const int right = std::max<int>(p.x, mx), bottom = std::max<int>(p.y, my);
    for (int u = std::min<int>(p.x, mx); u < right; u += 6)
        for (int v = std::min<int>(p.y, my); v < bottom; v += 7)
            SV_fillrect(s16(u), s16(v), s16(u + 3), s16(v + 3), p.colour);
}

void drawHexagonTool(const Press& p, int mx, int my) {
    const int dx = p.x - mx, dy = p.y - my;
    const int e = std::abs(dx) / 2 < std::abs(dy) / 2 ? dx : dy;
    drawHexagon(s16((p.x + mx) / 2), s16((p.y + my) / 2), static_cast<int16_t>(p.colour), s16(std::abs(e) / 2), p.size,
                0);
    SV_setcolor(p.colour);
}

// The final shape of a drag tool, in replace mode with the cursor hidden.
void finish(int16_t tool, const Press& p, int mx, int my) {
    hidemouse();
    SV_setlinemode(0);
    switch (tool) {
        case 1:
        case 2:
            drawCircle(tool, p, mx);
            break;
        case 3:
            if (mx != p.x && my != p.y) {
                SV_setlinewidth(static_cast<uint16_t>(p.size));
                SV_rectangle(std::min<int16_t>(p.x, s16(mx)), std::min<int16_t>(p.y, s16(my)),
                             std::max<int16_t>(p.x, s16(mx)), std::max<int16_t>(p.y, s16(my)), p.colour);
            }
            break;
        case 4:
            SV_fillrect(p.x, p.y, s16(mx), s16(my), p.colour);
            break;
        case 5:
        case 6:
            SV_setlinewidth(static_cast<uint16_t>(p.size));
            SV_setlinestyle(tool == 6 ? 2 : 0);
            SV_line(p.x, p.y, s16(mx), s16(my), p.colour);
            SV_setlinestyle(0);
            break;
        case 7:
            drawDotGrid(p, mx, my);
            break;
        case 9:
            drawHexagonTool(p, mx, my);
            break;
        default:
            break;
    }
    showmouse();
}

// Tool 10 after the drag: the box flashes until a left press; a press
// inside it drags the block with the mouse's motion, a press outside ends
// the tool. The block never leaves x 60..635, y 1..430 (the bounds of the
// drag's end test), so a fast move cannot throw it onto the tool bar, the
// swatches or off the screen; an empty box (no width or height) ends the
// tool at once.
void moveBlock(const Press& p, int mx, int my) {
    int x1 = std::min<int>(p.x, mx), x2 = std::max<int>(p.x, mx);
    int y1 = std::min<int>(p.y, my), y2 = std::max<int>(p.y, my);
    const int w = x2 - x1, h = y2 - y1;
    if (w == 0 || h == 0) return;

    for (;;) {
        updatemouse();
        flash([&] { boxOutline(x1, y1, x2, y2, p.colour); });
        if (mousebuttonpressed(0) != 0) break;
    }
    if (mouseinbox(x1, y1, x2, y2, clickX, clickY) == 0) return;

    int dx = 0, dy = 0;
    getmousemovement(dx, dy);
    for (;;) {
        updatemouse();
        getmousemovement(dx, dy);
        // A block already past a bound may only come back in.
        dx = std::clamp(dx, std::min(0, 60 - x1), std::max(0, 635 - x2));
        dy = std::clamp(dy, std::min(0, 1 - y1), std::max(0, 430 - y2));
        bool atBound = false;
        if (dx != 0 || dy != 0) {
            hidemouse();
            SV_moveimage(s16(x1), s16(y1), s16(x1 + dx), s16(y1 + dy), s16(w), s16(h));
            showmouse();
            x1 += dx, x2 += dx, y1 += dy, y2 += dy;
            atBound = x2 > 635 - dx || y2 > 430 - dy || x1 < dx + 60 || y1 < 1 - dy;
        }
        if (mousebuttonreleased(0) != 0 || atBound) return;
    }
}

// The hold tools (stamps, eraser): while the button is held, each poll
// applies `mark` at the cursor with the cursor hidden. A mark where the last
// one was would change nothing and is skipped, so a button held still costs
// no work.
template <class Mark>
void whileHeld(bool released, Mark mark) {
    int lastX = -1, lastY = -1;
    while (!released) {
        updatemouse();
        int mx = 0, my = 0;
        getmousecoords(mx, my);
        if (mx != lastX || my != lastY) {
            hidemouse();
            mark(mx, my);
            showmouse();
            lastX = mx, lastY = my;
        }
        released = mousebuttonreleased(0) != 0;
    }
}

// Tools 11 and 12: a trail of stamps.
void stamp(bool released) {
    setmouserange(72, 19, 621, 421);
    whileHeld(released, [](int mx, int my) { putPattern1(s16(mx - 17), s16(my - 17), 1); });
}

// Tool 14: clears the square of half-width size / 2 around the cursor.
void erase(const Press& p, bool released) {
    const int s = p.size / 2;
    whileHeld(released, [s](int mx, int my) {
        for (int row = my - s; row < my + s; ++row) SV_scanline(s16(mx - s), s16(mx + s), s16(row), 0);
    });
}

void spray(const Press& p) {
    hidemouse();
    for (int n = 0; n < p.size; ++n) {
        const int px = p.x + random(p.size) - p.size / 2;
        const int py = p.y + random(p.size) - p.size / 2;
        SV_writepixel(s16(px), s16(py), p.colour);
    }
    showmouse();
}

// Tool 13: typed characters from the press point until Enter, or until the
// line has passed x 620, with a caret at the first position meanwhile. The
// cursor stays hidden so that it never covers the text being drawn.
void text(const Press& p) {
    if (!(p.x > 55 && p.x < 620 && p.y > 10 && p.y < 424)) return;
    hidemouse();
    SV_setlinemode(1);
    const auto caret = [&] { SV_line(s16(p.x - 1), p.y, s16(p.x - 1), s16(p.y + 16), p.colour); };
    caret();
    const int advance = std::max(SV_charwidth(), 1);
    for (int x = p.x; x <= 620; x += advance) {
        const int key = pc::getch();
        if (key == 13 || key == 10) break;
        SV_putchar(static_cast<uint16_t>(key), s16(x), p.y, p.colour);
    }
    caret();
    showmouse();
    SV_setlinemode(0);
}

}  // namespace

int drawTool(int16_t tool, int16_t x, int16_t y, int16_t size, int16_t colour) {
    if (x > size + 56 && y < 435 - size && y > 2) {
        setmouserange(s16(size + 56), size, s16(638 - size), s16(435 - size));
        const bool released = mousebuttonreleased(0) != 0;
        const Press p{x, y, size, static_cast<uint16_t>(colour)};
        int mx = x, my = y;
        switch (tool) {
            case 1:
            case 2:
            case 3:
            case 4:
            case 5:
            case 6:
            case 7:
            case 9:
                dragPoll(tool, p, released, mx, my);
                finish(tool, p, mx, my);
                break;
            case 8:
                spray(p);
                break;
            case 10:
                dragPoll(tool, p, released, mx, my);
                moveBlock(p, mx, my);
                break;
            case 11:
            case 12:
                stamp(released);
                break;
            case 13:
                text(p);
                break;
            case 14:
                erase(p, released);
                break;
            default:
                break;
        }
    }
    setmouserange(0, 0, s16(SV_xmax()), s16(SV_ymax()));
    SV_setlinewidth(1);
    SV_setlinemode(0);
    return 0;
}
