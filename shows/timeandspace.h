// Duva raz Uzida (letter T): a star field drifting right at five speeds,
// the faster the brighter, a planet riding one star across the sky, and a
// digital clock bouncing about in a colour that changes every five seconds.
// It draws with the standard palette; each star erases its own last pixel,
// the clock is drawn and erased once a frame.
#pragma once

#include <cstdint>

/// The formatted time: "09:05:07" on the 24-hour clock, "9:05:07a" on the
/// 12-hour one.
extern char timeDisp[10];

/// Runs the show until a key or the left button; returns 0.
int timeAndSpace();
/// Fills timeDisp with the time of day, read once. Returns 0.
int makeTimeString();

namespace timespace {

inline constexpr int kStars = 348;
/// The star (counted from 1) whose position is the planet's top left.
inline constexpr int kPlanetStar = 249;
inline constexpr int kPlanetSide = 33;

struct Star {
    int16_t x, y, speed, colour;
};
/// Star i is stars[i - 1].
extern Star stars[kStars];
extern int16_t xmax, ymax;
/// The clock's position, direction, width in pixels and characters.
extern int16_t clockX, clockY, clockDx, clockDy, clockWidth, clockChars;
/// The screen under the planet's first position, taken before any drawing.
extern uint8_t savedBlock[kPlanetSide * kPlanetSide];

/// The planet's position (star 249's).
inline Star& planet() { return stars[kPlanetStar - 1]; }
/// The text size of the clock, kept within 1..4.
int16_t clockSize();
/// The show's start; false when the planet file could not be read (the
/// loader has said so, and the menu screen is back).
bool begin();
/// One frame: stars, planet, clock shown for the delay and erased, the
/// colour change, the bounce and the new time. False when the planet file
/// could not be read at a wrap.
bool frame();
/// True when the clock is drawn this frame: it is switched on and, with
/// the planet on, its box does not touch the planet's.
bool clockShown();

}  // namespace timespace
