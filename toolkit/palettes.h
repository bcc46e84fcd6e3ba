// The nine palette generators of the shows and their two dispatchers. Each
// generator writes the DAC one entry at a time (every write waits for the
// vertical retrace) and, with a delay above 0, pauses that many
// milliseconds after each entry of its main loop, so a palette change is
// seen as a sweep through the colours. Components stay within 0..63.
#pragma once

#include <cstdint>

int greyScalePal(int16_t delay);    // 1: black to white and back
int randomColorPal(int16_t delay);  // 2: random shades; entry 0 is left alone
int fourColorPal(int16_t delay);    // 3: red, green, blue, yellow ramps
int eightColorPal(int16_t delay);   // 4: eight ramps of 32 entries
int pastelColorPal(int16_t delay);  // 5: sixteen pastel groups of 16
int singleColorPal(int16_t delay);  // 6: one of six colours, ramped
int new1Pal(int16_t delay);         // 7: bouncing components, limits 0 and 35
int new2Pal(int16_t delay);         // 8: bouncing components, limits 1 and 47
int new3Pal(int16_t delay);         // 9: bouncing components, random limits

/// Runs generator number 1..9; any other number does nothing. Returns 0.
int startPalette(int16_t number, int16_t delay);
/// Runs a randomly chosen generator other than the current one and returns
/// its number.
int16_t switchPalettes(int16_t current, int16_t delay);
