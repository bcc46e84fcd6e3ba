/*
 * Plays one screen-clearing effect chosen at random or by the caller. playClear takes a snapshot
 * of the screen limits, centre, mode, pause and a wave colour in a Clear, runs the effect, then
 * restores line mode 0 and clears the screen to colour 0. Blackout, spark and waves only rewrite
 * DAC entries and pause after each one. Curtain, fans, the stamp storm and the tile collapse draw
 * into the screen. Effects that poll the keyboard stop early, but the final clear still runs.
 */
#include "toolkit/screenclear.h"

#include "config/config.h"
#include "draw/sv.h"
#include "runner/runner.h"
#include "toolkit/byteimages.h"
#include "toolkit/patterns.h"
#include "toolkit/showframe.h"

namespace {

struct Clear {
    // e and f are the centre (xmax / 2, ymax / 2); mode is the graphics mode from SV_getgmode.
    int xmax, ymax, e, f, mode;
    int16_t d;
    int wave;  // 1..7, the colour of the waves of effect 3
};

// Colours of the waves as 6-bit DAC components, one row per value of Clear::wave.
constexpr uint8_t kWaveColours[8][3] = {
    {0, 0, 0}, {62, 0, 0}, {0, 62, 0}, {0, 0, 62}, {62, 62, 0}, {62, 0, 62}, {62, 62, 62}, {0, 62, 62},
};

void setEntry(int j, int r, int g, int b) {
    SV_setDAC(static_cast<uint16_t>(j), static_cast<uint16_t>(r), static_cast<uint16_t>(g), static_cast<uint16_t>(b));
}

// The pause after each palette entry of effects 1, 2, 3 and 6.
void entryPause(const Clear& c) {
    if (c.d > 0) pc::delay(static_cast<unsigned>(c.d));
    // Mode 0x105 adds 6 ms per entry on top of d.
    if (c.mode == 0x105) pc::delay(6);
}

void scanline(int x1, int x2, int y, int colour) {
    SV_scanline(static_cast<int16_t>(x1), static_cast<int16_t>(x2), static_cast<int16_t>(y),
                static_cast<uint16_t>(colour));
}

void fade(const Clear&) {
    SV_fadeout(menuFadeStepsInRange(), menuFadeDelayInRange());
    SV_clearscreen(0);
    SV_fadein(0, 0);
}

void blackout(const Clear& c) {
    // Entries go black from 0 upwards, so the picture vanishes one colour index at a time.
    for (int j = 0; j < 256; ++j) {
        setEntry(j, 0, 0, 0);
        entryPause(c);
    }
}

void spark(const Clear& c) {
    // Entry k gets a random colour while k - 1 and k + 1 are blackened, so a single lit entry runs
    // up the palette.
    for (int k = 1; k <= 254; ++k) {
        setEntry(k + 1, 0, 0, 0);
        const int r = random(63), g = random(63), b = random(63);
        setEntry(k, r, g, b);
        setEntry(k - 1, 0, 0, 0);
        entryPause(c);
    }
}

void wave(const Clear& c, int from) {
    const uint8_t* colour = kWaveColours[c.wave];
    for (int k = from; k <= 255; ++k) {
        setEntry(k, colour[0], colour[1], colour[2]);
        // Darkening k - 1 as k lights keeps a single entry lit as the wave travels up; 255 is
        // darkened after the loop.
        if (k > 0) setEntry(k - 1, 0, 0, 0);
        entryPause(c);
    }
    setEntry(255, 0, 0, 0);
}

void waves(const Clear& c) {
    // s is 256 over 4..8 (with random(5) at 0, s is 64 and the waves start at 191, 127 and 63).
    const int s = 256 / (random(5) + 4);
    for (int start = 255 - s; start >= 0; start -= s) {
        wave(c, start);
        if (pc::kbhit()) break;
    }
    // The last wave, from 1, runs even after a key, and entry 0 is blackened afterwards.
    wave(c, 1);
    setEntry(0, 0, 0, 0);
}

void curtain(const Clear& c) {
    // The band has rows lines in colours 0..rows - 1: 32 in mode 0x13 and below, 64 above.
    const int rows = c.mode <= 0x13 ? 32 : 64;
    const int top = rows - 1;
    for (int r = 0; r < rows && !pc::kbhit(); ++r)
        for (int y = r; y >= 0; --y) scanline(0, c.xmax, y, top - (r - y));
    // The full band slides down one line per step, and its top line in colour 0 is left behind.
    for (int t = 0; t < c.ymax - rows && !pc::kbhit(); ++t)
        for (int k = 0; k < rows; ++k) scanline(0, c.xmax, t + k, k);
    // The band shrinks into the bottom edge, each step restarting at colour 0 on line t.
    for (int t = c.ymax - rows; t <= c.ymax && !pc::kbhit(); ++t)
        for (int y = t; y <= c.ymax; ++y) scanline(0, c.xmax, y, y - t);
}

// Lines from the pivot to every border pixel, clockwise from the top left.
template <typename Draw>
void aroundTheBorder(const Clear& c, Draw draw) {
    // Each side includes both of its ends, so every corner is drawn twice.
    for (int x = 0; x <= c.xmax; ++x) draw(x, 0);
    for (int y = 0; y <= c.ymax; ++y) draw(c.xmax, y);
    for (int x = c.xmax; x >= 0; --x) draw(x, c.ymax);
    for (int y = c.ymax; y >= 0; --y) draw(0, y);
}

void fans(const Clear& c) {
    SV_setlinemode(1);
    // Left, top, right and bottom middles, then the corners clockwise from
    // the top left.
    const int pivots[8][2] = {
        {0, c.f}, {c.e, 0}, {c.xmax, c.f}, {c.e, c.ymax}, {0, 0}, {c.xmax, 0}, {c.xmax, c.ymax}, {0, c.ymax},
    };
    // One pivot serves the whole fan and its erasure.
    const int* pivot = pivots[random(8)];
    auto fanLine = [&](int x, int y, int colour) {
        SV_line(static_cast<int16_t>(pivot[0]), static_cast<int16_t>(pivot[1]), static_cast<int16_t>(x),
                static_cast<int16_t>(y), static_cast<uint16_t>(colour));
        // Only mode 0x13 adds 2 ms per line.
        if (c.mode == 0x13) pc::delay(2);
    };
    aroundTheBorder(c, [&](int x, int y) {
        fanLine(x, y, colsetting);
        // colsetting cycles 1..255, skipping colour 0, and stays where it ends for whoever draws
        // next.
        colsetting = colsetting >= 255 ? 1 : static_cast<int16_t>(colsetting + 1);
    });
    SV_setlinemode(0);
    // The second pass draws every line again in colour 0 in line mode 0, wiping the fan.
    aroundTheBorder(c, [&](int x, int y) { fanLine(x, y, 0); });
}

// Stamps of the storm reach up to 98 pixels past the edges; putPattern1
// draws only their part on the screen.
void stampStorm(const Clear& c) {
    getBytePatterns("byte1.bif");
    for (int n = 0; n < 1400; ++n) {
        // x runs 0..xmax + 65; x and mx always add up to xmax - 33, which mirrors the four stamps
        // about the centre.
        const int x = random(static_cast<int16_t>(c.xmax + 66));
        const int y = random(static_cast<int16_t>(c.ymax + 66));
        const int mx = c.xmax - x - 33, my = c.ymax - y - 33;
        putPattern1(static_cast<int16_t>(x), static_cast<int16_t>(y), 2);
        putPattern1(static_cast<int16_t>(mx), static_cast<int16_t>(y), 2);
        putPattern1(static_cast<int16_t>(x), static_cast<int16_t>(my), 2);
        putPattern1(static_cast<int16_t>(mx), static_cast<int16_t>(my), 2);
    }
    // The storm ends with the palette blackout.
    blackout(c);
}

void tileCollapse(const Clear& c) {
    const int n = c.mode == 0x105 ? 8 : 10;
    // In mode 0x13 (xmax 319, ymax 199) w is 32 and h is 24, so the tiles are moved to (143, 87).
    const int w = SV_xres() / n, h = c.ymax / 8;
    const int tx = c.e - w / 2, ty = c.f - h / 2;
    for (int row = 0; row < 8; ++row) {
        const int y = row * h;
        for (int column = 0; column < n; ++column) {
            const int x = column * w;
            SV_moveimage(static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(tx),
                         static_cast<int16_t>(ty), static_cast<int16_t>(w), static_cast<int16_t>(h));
            // Rows y..y + h are h + 1 lines, so each tile also blanks the top line of the row
            // below.
            for (int k = y; k <= y + h; ++k) scanline(x, x + w - 1, k, 0);
            // Clamping at 0 keeps a negative d + 25 from becoming a huge unsigned pause.
            pc::delay(static_cast<unsigned>(std::max(c.d + 25, 0)));
        }
    }
}

// The wave colour is drawn first in every call, then the effect.
int playClear(int16_t d, int forcedEffect) {
    const int xmax = SV_xmax(), ymax = SV_ymax();
    // The wave colour is drawn for every call, whatever the effect.
    const Clear c{xmax, ymax, xmax / 2, ymax / 2, SV_getgmode(), d, random(7) + 1};
    using Effect = void (*)(const Clear&);
    static const Effect kEffects[8] = {fade, blackout, spark, waves, curtain, fans, stampStorm, tileCollapse};
    const int effect = forcedEffect >= 0 ? forcedEffect : random(8);
    // An effect of 8 or above plays nothing and leaves only the clear.
    if (effect < 8) kEffects[effect](c);
    // Fans and other drawing may leave another line mode, so replace mode is set before the clear.
    SV_setlinemode(0);
    SV_clearscreen(0);
    return 0;
}

}  // namespace

int screenClear(int16_t d) { return playClear(d, -1); }

// A negative effect does nothing, not even the clear, while screenClear uses -1 to ask for a
// random one.
int screenClearEffect(int16_t d, int effect) { return effect >= 0 ? playClear(d, effect) : 0; }
