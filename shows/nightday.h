// Night and Day (letter I): a townscape going from day into night, played
// from the frame pictures ND*.VMA (320 x 200 PCX files sharing the first
// frame's palette) in directory order. Between frames: flashing street
// beams from the lamp, a sprite of ndbytes.bif flying across the sky and,
// from the twelfth frame on, twinkling stars and building windows switching
// on and off, all in colour 255.
#pragma once

#include <cstdint>

/// Runs the show until a key or the left button; returns 0.
int nightAndDay();
/// One twinkle pass over the sky (y 0..79): colour 0 and 255 swap.
void ndStars();
/// One pass over the windows in x 212..319, y 79..90: colour 0 and 255 swap.
void ndBuildLite();

namespace nightday {

inline constexpr int kMaxFrames = 20;
inline constexpr int kFramePixels = 64000;
/// Frames from this index on (the twelfth) are night: stars and lights.
inline constexpr int kFirstNightFrame = 11;

/// The rounds counted across frames; a flight resets it.
extern int16_t roundCounter;
/// The frame on screen (index into the frame table).
extern int16_t frameIndex;

/// Beams A or B (XOR, colour 255): three lines, a wait of half the frame
/// hold, the same three lines again.
void beamsA();
void beamsB();
/// The sprite of ndbytes.bif that getBytePatterns picks flies its path;
/// resets the round counter.
void flight();

}  // namespace nightday
