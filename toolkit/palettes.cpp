/*
 * Fills the 256-entry DAC with one of nine colour schemes. Every write goes through setEntry,
 * which clamps each component to 0..63, and most go through entry, which adds the pause after each
 * entry. Channels masks turn one brightness into red, green and blue. rampValue serves the grey
 * and single-colour ramps, and Bouncer drives the three components of new1Pal, new2Pal and new3Pal
 * through bouncingPalette. startPalette maps the numbers 1..9 to the generators in table order,
 * and switchPalettes draws a number different from the current one.
 */
#include "toolkit/palettes.h"

#include "draw/sv.h"
#include "runner/runner.h"

namespace {

int16_t clamp63(int v) { return static_cast<int16_t>(std::clamp(v, 0, 63)); }

void setEntry(int j, int r, int g, int b) {
    SV_setDAC(static_cast<uint16_t>(j), static_cast<uint16_t>(clamp63(r)), static_cast<uint16_t>(clamp63(g)),
              static_cast<uint16_t>(clamp63(b)));
}

void pause(int16_t delay) {
    if (delay > 0) pc::delay(static_cast<unsigned>(delay));
}

void entry(int j, int r, int g, int b, int16_t delay) {
    setEntry(j, r, g, b);
    pause(delay);
}

// Which of red, green and blue a band or colouring lights.
struct Channels {
    bool r, g, b;
};
constexpr Channels kRed{true, false, false}, kGreen{false, true, false}, kBlue{false, false, true},
    kYellow{true, true, false}, kMagenta{true, false, true}, kCyan{false, true, true}, kWhite{true, true, true};

// kYellow with a value of 40 gives (40, 40, 0).
void lit(int j, Channels c, int v, int16_t delay) { entry(j, c.r ? v : 0, c.g ? v : 0, c.b ? v : 0, delay); }

// The ramp of the grey and single-colour palettes: black at 0, rising to 63
// at entries 127..130, back to 0 at 255.
int rampValue(int j) {
    if (j == 0) return 0;
    // Two entries share each step: 1 and 2 give 0, 127 to 130 give 63, 131 gives 62, and 255 gives
    // 0.
    return j <= 128 ? (j - 1) >> 1 : (256 - j) >> 1;
}

// One colour component that moves by its step after each entry and turns
// at its limits.
struct Bouncer {
    int value = 0;
    int step = 1;
    bool up = true;

    // new1Pal turns down only above its upper limit; the others at it.
    void move(int low, int high, bool turnAtHigh) {
        if (value <= low) up = true;
        if (turnAtHigh ? value >= high : value > high) up = false;
        value += up ? step : -step;
    }
};

void bouncingPalette(Bouncer& r, Bouncer& g, Bouncer& b, int low, int high, bool turnAtHigh, int16_t delay) {
    // Entry 0 is written black without a pause. Entry 1 takes the starting values, because each
    // entry is written before the components move.
    setEntry(0, 0, 0, 0);
    for (int j = 1; j < 256; ++j) {
        entry(j, r.value, g.value, b.value, delay);
        r.move(low, high, turnAtHigh);
        g.move(low, high, turnAtHigh);
        b.move(low, high, turnAtHigh);
    }
}

// Starting values are drawn red, blue, green; each starts upward when in
// the lower half of its range.
void drawStarts(Bouncer& r, Bouncer& g, Bouncer& b, int range) {
    r.value = random(static_cast<int16_t>(range));
    b.value = random(static_cast<int16_t>(range));
    g.value = random(static_cast<int16_t>(range));
    // With a range of 36, a start of 17 moves up and a start of 18 moves down.
    for (Bouncer* c : {&r, &g, &b}) c->up = c->value < range / 2;
}

// Draws below 15 are raised to 15, so no base is darker than 15.
int baseShade() { return std::max<int>(random(46), 15); }

}  // namespace

int greyScalePal(int16_t delay) {
    for (int j = 0; j < 256; ++j) {
        const int v = rampValue(j);
        entry(j, v, v, v, delay);
    }
    return 0;
}

int singleColorPal(int16_t delay) {
    randomize();
    static const Channels kColourings[6] = {kRed, kGreen, kBlue, kYellow, kMagenta, kCyan};
    const Channels c = kColourings[random(6)];
    for (int j = 0; j < 256; ++j) lit(j, c, rampValue(j), delay);
    return 0;
}

int fourColorPal(int16_t delay) {
    static const Channels kBands[4] = {kRed, kGreen, kBlue, kYellow};
    for (int j = 0; j < 256; ++j) {
        const int k = j & 63;
        // Four bands of 64 entries, chosen by j >> 6 as red, green, blue and yellow. Within a band
        // k 0..31 rises from 0 to 62 in steps of 2, and k 32..63 falls back to 0. For example, j =
        // 100 is green with k = 36 and a value of 54.
        lit(j, kBands[j >> 6], k <= 31 ? 2 * k : 62 - 2 * (k - 32), delay);
    }
    return 0;
}

int eightColorPal(int16_t delay) {
    // Band 6 is orange, made apart: red leads green by 21.
    static const Channels kBands[8] = {kRed, kGreen, kBlue, kYellow, kMagenta, kCyan, {}, kWhite};
    for (int j = 0; j < 256; ++j) {
        const int k = j & 31;
        // Entries 192..223 form band 6: w rises 0..30 and falls back, and red is w + 21, so it
        // peaks at 51 with green at 30. The empty Channels at index 6 is never read.
        if (j >> 5 == 6) {
            const int w = k <= 15 ? 2 * k : 30 - 2 * (k - 16);
            entry(j, w + 21, w, 0, delay);
        } else {
            // The other bands rise by 4 up to 60 for k 0..15 and fall by 4 back to 0 for k 16..31.
            lit(j, kBands[j >> 5], k <= 15 ? 4 * k : 60 - 4 * (k - 16), delay);
        }
    }
    return 0;
}

int randomColorPal(int16_t delay) {
    randomize();
    int r = random(40) + 10, g = random(40) + 10, b = random(40) + 10;
    // A component is drawn afresh every so many entries and drifts toward
    // the middle brightness in between.
    auto drift = [](int& v, int j, int every, int by) {
        if (j % every == 0)
            v = random(53);
        else
            v += v > 30 ? -by : by;
    };
    for (int j = 1; j < 256; ++j) {
        drift(r, j, 7, 3);
        drift(g, j, 13, 2);
        drift(b, j, 10, 3);
        entry(j, r, g, b, delay);
    }
    return 0;
}

int pastelColorPal(int16_t delay) {
    randomize();
    int p = random(7);
    int base[3];  // red, green, blue
    for (int& c : base) c = baseShade();
    // Per pattern: which base is drawn again, and which channels ramp.
    static const int kRedrawn[7] = {0, 1, 2, 0, 0, 1, 0};
    static const Channels kRamps[7] = {kRed, kGreen, kBlue, kYellow, kMagenta, kCyan, kWhite};
    setEntry(0, 0, 0, 0);
    for (int group = 0; group < 16; ++group) {
        if (p > 6) p = 0;
        base[kRedrawn[p]] = baseShade();
        for (int m = 0; m < 16; ++m) {
            const int j = group * 16 + m;
            // Entry 0 keeps the black written above.
            if (j == 0) continue;
            const Channels ramp = kRamps[p];
            // Each entry adds its place m in the group to the ramped channels. Pattern 3 (yellow)
            // with bases (20, 30, 15) gives (25, 35, 15) at m = 5.
            entry(j, base[0] + (ramp.r ? m : 0), base[1] + (ramp.g ? m : 0), base[2] + (ramp.b ? m : 0), delay);
        }
        ++p;
    }
    return 0;
}

int new1Pal(int16_t delay) {
    randomize();
    Bouncer r, g, b;
    drawStarts(r, g, b, 36);
    // Each component steps by random(2) + 1 from a start drawn from random(36). It turns up at 0
    // and down only once it passes 35.
    for (Bouncer* c : {&r, &g, &b}) c->step = random(2) + 1;
    bouncingPalette(r, g, b, 0, 35, false, delay);
    return 0;
}

int new2Pal(int16_t delay) {
    randomize();
    Bouncer r, g, b;
    drawStarts(r, g, b, 48);
    for (Bouncer* c : {&r, &g, &b}) c->step = 2;
    // All components step by 2 and turn at 1 and 47 themselves.
    bouncingPalette(r, g, b, 1, 47, true, delay);
    return 0;
}

int new3Pal(int16_t delay) {
    randomize();
    // min caps the upper limit at 58; the lower limit is random(5) + 4.
    const int high = std::min(random(58) + 29, 58);
    const int low = random(5) + 4;
    Bouncer r, g, b;
    for (Bouncer* c : {&r, &b, &g}) {
        c->step = random(3) + 1;
        // Start values are drawn in the order red, blue, green and are shifted up by the
        // component's own step.
        c->value = random(static_cast<int16_t>(high)) + c->step;
        c->up = c->value < high / 2;
    }
    bouncingPalette(r, g, b, low, high, true, delay);
    return 0;
}

int startPalette(int16_t number, int16_t delay) {
    using Generator = int (*)(int16_t);
    static const Generator kGenerators[9] = {
        greyScalePal,   randomColorPal, fourColorPal, eightColorPal, pastelColorPal,
        singleColorPal, new1Pal,        new2Pal,      new3Pal,
    };
    // Number 2 runs randomColorPal and 6 runs singleColorPal; the generators' results are ignored.
    if (number >= 1 && number <= 9) kGenerators[number - 1](delay);
    return 0;
}

int16_t switchPalettes(int16_t current, int16_t delay) {
    int16_t next;
    // Draws again until the number differs from current; a current outside 1..9 accepts the first
    // draw.
    do {
        next = static_cast<int16_t>(random(9) + 1);
    } while (next == current);
    startPalette(next, delay);
    return next;
}
