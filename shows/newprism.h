// Rad Azare (letter N): fans of straight lines swept from one or more points
// to the screen edges, with a random step between neighbouring lines for
// every repetition and a colour that advances with every line position.
// Five patterns, run in the order 4, 1, 2, 5, 3; an even step draws
// patterns 2, 3 and 4 in XOR, so a second sweep over the same place
// restores what was beneath. Palette shifts and screen clears are counted
// in repetitions of any pattern, across patterns and passes.
#pragma once

#include <cstdint>

/// Runs the show until a key or the left button; returns 0.
int newPrism();

namespace prism {

/// The settings as the show uses them, each kept within its range whatever
/// the file holds (the minimum step below the maximum).
struct Settings {
    int16_t delay, shiftRate, maxStep, minStep, repeatLimit, clearAfter, paletteDelay;
};
Settings settings();

// The counters that run across patterns and passes, and the palette.
extern int16_t shiftCounter, clearCounter, palette;
/// The previous random pick; 1 at the start of a run.
extern int16_t previousPick;

/// Takes the screen's largest coordinates and centre once the mode is set.
void measureScreen();

/// The random choice of a pass: switches every pattern off and the one
/// drawn on (never the previous pick); returns it.
int16_t pickPattern();
/// A step: random(maxStep) + minStep.
int16_t drawStep();
/// Pattern 1's own step rule: at most maxStep, and at least 3 with one
/// focal point.
int16_t fanStep(int16_t s, int16_t focalPoints);
/// After every repetition: the palette shift and the screen clear when
/// their counts are reached (pattern 3 clears without a pause).
void countRepetition(bool pattern3);

// One repetition of each pattern with the step s already drawn; false when
// a poll found input.
bool pattern1(int16_t s, int16_t focalPoints);
bool pattern2(int16_t s);
bool pattern3(int16_t s);
bool pattern4(int16_t s);
bool pattern5(int16_t s);

/// Runs pattern n (1..5) for its random number of repetitions, each with
/// its own step and followed by the counters; false when input ended it.
bool runPattern(int n);

}  // namespace prism
