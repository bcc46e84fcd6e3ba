/*
 * Draws one trigonometric figure about the screen's centre. mathPat1 settles the type, packs the
 * centre, the picture file and the delay into a Figure, and hands it to waves, ribbons or rings.
 * Each of these loads a picture only when it has chosen stamps, so the stamp buffer is filled
 * before any stamp is drawn. Every plot goes through afterPlot, which moves the global colsetting
 * shared with the other drawing code.
 */
#include "toolkit/mathpat.h"

#include "draw/sv.h"
#include "runner/runner.h"
#include "toolkit/byteimages.h"
#include "toolkit/patterns.h"
#include "toolkit/showframe.h"

namespace {

// Angles are single precision, as the figures were always drawn; the
// positions are computed in double and truncated toward zero.
constexpr float kPi = 3.14159f;

struct Figure {
    int16_t cx, cy;
    const char* pictureFile;
    int16_t delay;
};

void loadPicture(const Figure& f) { getBytePatterns(f.pictureFile); }

// Every plot advances the colour (1 again from 254 up) and waits.
void afterPlot(const Figure& f) {
    // After the first plot the colour stays within 1..254, since 254 or more becomes 1.
    colsetting = colsetting >= 254 ? 1 : static_cast<int16_t>(colsetting + 1);
    if (f.delay > 0) pc::delay(static_cast<unsigned>(f.delay));
}

// Drops the fraction toward zero, so -3.7 gives -3, not -4.
int16_t truncated(double v) { return static_cast<int16_t>(static_cast<int>(v)); }

void line(int x1, int y1, int x2, int y2) {
    SV_line(static_cast<int16_t>(x1), static_cast<int16_t>(y1), static_cast<int16_t>(x2), static_cast<int16_t>(y2),
            static_cast<uint16_t>(colsetting));
}

// The offset of 16 centres the 33-pixel picture on (x, y). Placement 2 leaves the position
// unclamped, so putStampClipped cuts away what falls off the screen. putPattern1 also waits
// setrec.menagerieDelay, on top of the figure's own delay.
void stamp(int x, int y) { putPattern1(static_cast<int16_t>(x - 16), static_cast<int16_t>(y - 16), 2); }

// The wave's travel for an angle: forward up to pi, back up to 3 pi, then
// forward again.
int waveStep(float theta, int d) {
    // Over 0..4 pi the wave moves d per plot for the first pi, back for the next two pi and
    // forward for the last pi, so it ends near where it began.
    if (theta <= kPi) return d;
    if (theta <= 3 * kPi) return -d;
    return d;
}

// One wave: along x swinging in y (horizontal), or along y swinging in x.
void wave(const Figure& f, int16_t marks, bool horizontal) {
    int along = horizontal ? f.cx : f.cy;
    // The travel per plot grows with the screen; a 640-pixel width gives random(6) + 1.
    const int d = random(static_cast<int16_t>((horizontal ? SV_xres() : SV_yres()) / 100)) + 1;
    const int amp = 10 * random(5) + 20;
    // The angle step is 1 / (random(5) + 10) across and 1 / (random(5) + 8) down; a step of 0.1
    // gives about 126 plots per wave.
    const float step = static_cast<float>(1 / (random(5) + (horizontal ? 10.0 : 8.0)));
    for (float theta = 0; theta < 4 * kPi; theta += step) {
        // The swing is the centre coordinate minus sin(theta) * amp, so an amp of 40 stays within
        // 40 pixels of the centre line.
        const int16_t swing = truncated((horizontal ? f.cy : f.cx) - std::sin(static_cast<double>(theta)) * amp);
        const int x = horizontal ? along : swing, y = horizontal ? swing : along;
        if (marks == 0)
            line(f.cx, f.cy, x, y);
        else
            stamp(x, y);
        afterPlot(f);
        along += waveStep(theta, d);
    }
}

void waves(const Figure& f) {
    const int16_t marks = random(2);  // 0 lines from the centre, 1 stamps
    if (marks == 1) loadPicture(f);
    // Each repetition draws a horizontal wave and then a vertical one.
    const int16_t reps = static_cast<int16_t>(random(5) + 2);
    for (int rep = 0; rep < reps; ++rep) {
        wave(f, marks, true);
        wave(f, marks, false);
    }
}

// The ribbon's travel: forward, a pause around pi, back, a pause before
// 2 pi, forward again.
int ribbonStep(float theta, int n) {
    // Theta runs from pi/2 to just past 5 pi/2. x moves right by n until shortly before pi, holds
    // within 0.1 of pi, and moves left until 2 pi - 0.2. It then holds up to 2 pi and moves right
    // again.
    if (theta < kPi - 0.1) return n;
    if (theta < kPi + 0.1) return 0;
    if (theta < 2 * (kPi - 0.1)) return -n;
    if (theta < 2 * kPi) return 0;
    return n;
}

void ribbons(const Figure& f) {
    // Only mark 5 draws stamps, so only it loads a picture. Marks 0 and 1 draw rays from the
    // centre or from (qx, qy), 2 and 3 short bars, and 4 small rectangles.
    const int16_t mark = random(6);
    if (mark == 5) loadPicture(f);
    const int qx = random(f.cx) + f.cx / 2;
    const int qy = random(f.cy) + f.cy / 2;
    const int16_t count = static_cast<int16_t>(random(4) + 6);
    // Ribbon n has amplitude 20 * n and moves n pixels per plot. With a count of 8 the first
    // ribbon swings 160 pixels from the centre line and the last one 20.
    int amp = 20 * count;
    for (int n = count; n >= 1; --n) {
        int x = f.cx;
        for (float theta = kPi / 2; theta < 5 * kPi / 2 + 0.1; theta += 0.1) {
            const int16_t y = truncated(f.cy - std::sin(static_cast<double>(theta)) * amp);
            switch (mark) {
                case 0:
                    line(f.cx, f.cy, x, y);
                    break;
                case 1:
                    line(qx, qy, x, y);
                    break;
                case 2:
                    line(x - 10, y, x + 10, y);
                    break;
                case 3:
                    line(x, y - 8, x, y + 8);
                    break;
                case 4:
                    SV_rectangle(static_cast<int16_t>(x - 5), static_cast<int16_t>(y - 4), static_cast<int16_t>(x + 5),
                                 static_cast<int16_t>(y + 4), static_cast<uint16_t>(colsetting));
                    break;
                default:
                    stamp(x, y);
                    break;
            }
            afterPlot(f);
            x += ribbonStep(theta, n);
        }
        amp -= 20;
    }
}

void rings(const Figure& f, int16_t source) {
    // Source 1 offers lines or single stamps; other sources can also give four stamps around each
    // ring point.
    const int16_t marks = source == 1 ? random(2) : random(3);  // 0 lines, 1 stamps, 2 four stamps
    if (marks >= 1) loadPicture(f);
    int count = random(8) + 8;
    int ox = 0, oy = 0;
    if (marks == 2) {
        ox = random(static_cast<int16_t>(f.cx / 2));
        oy = random(static_cast<int16_t>(f.cy / 2));
        // The four copies sit at (±ox, ±oy) from each ring point, and the ring count is drawn
        // again as random(7) + 4.
        count = random(7) + 4;
    }
    const int16_t reps = static_cast<int16_t>(random(2) + 1);
    // Each ring draws its own angle step; a step of 0.1 makes 63 plots around the circle.
    auto ring = [&](int radius) {
        const float step = static_cast<float>(1 / (random(5) + 10.0));
        for (float theta = 0; theta < 2 * kPi; theta += step) {
            const int16_t x = truncated(f.cx - std::cos(static_cast<double>(theta)) * radius);
            const int16_t y = truncated(f.cy - std::sin(static_cast<double>(theta)) * radius);
            if (marks == 0) {
                line(f.cx, f.cy, x, y);
            } else if (marks == 1) {
                stamp(x, y);
            } else {
                stamp(x - ox, y - oy);
                stamp(x + ox, y + oy);
                stamp(x + ox, y - oy);
                stamp(x - ox, y + oy);
            }
            afterPlot(f);
        }
    };
    for (int rep = 0; rep < reps; ++rep) {
        // Radii fall from 10 * count to 10 and rise back again, so a count of 10 draws 20 rings
        // per repetition.
        for (int k = count; k >= 1; --k) ring(10 * k);
        for (int k = 1; k <= count; ++k) ring(10 * k);
    }
}

}  // namespace

int mathPat1(int16_t type, int16_t source, int16_t delay) {
    static const char* const kPictureFiles[3] = {"byte1.bif", "planets.bif", "weavepat.bif"};
    // Type 0 becomes random(3) + 1. A type outside 0..3 draws nothing and still returns 0.
    if (type == 0) type = static_cast<int16_t>(random(3) + 1);
    // Source 2 draws one of three files; any other source uses byte1.bif.
    const Figure f{static_cast<int16_t>(SV_xmax() / 2), static_cast<int16_t>(SV_ymax() / 2),
                   source == 2 ? kPictureFiles[random(3)] : kPictureFiles[0], delay};
    switch (type) {
        case 1:
            waves(f);
            break;
        case 2:
            ribbons(f);
            break;
        case 3:
            rings(f, source);
            break;
        default:
            break;
    }
    return 0;
}
