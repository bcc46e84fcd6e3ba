// Byte images: 33 x 33 pictures of palette indices (0 transparent) stored
// back to back, 1089 bytes each, in the .bif files of the current directory
// (byte1.bif, planets.bif, weavepat.bif, ndbytes.bif). The loader picks one
// at random into the shared stamp buffer.
#pragma once

#include <cstdint>

inline constexpr int kStampSide = 33;
inline constexpr int kStampBytes = kStampSide * kStampSide;

/// The picture loaded last; it keeps its contents until the next load.
extern uint8_t screendata_buffer[kStampBytes];

/// Loads one picture of the file, chosen with random(count) when the file
/// holds two or more, into screendata_buffer and returns its index. A file
/// that cannot be read is reported through errorMsg (each report waits for
/// a key) and gives 0 with the buffer unchanged.
int16_t getBytePatterns(const char* fileName);
/// True when the last getBytePatterns could not read its file (and has
/// reported it), so that a show can end instead of drawing without it.
bool bytePatternsFailed();

/// Draws the part of a stamp at (x, y) that lies on the screen, with
/// SV_putbytepattern's mode (0 stores, otherwise XOR; 0 bytes transparent).
void putStampClipped(const uint8_t* stamp, int x, int y, int16_t mode);
