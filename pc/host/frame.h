// The picture the display shows: the frame buffer of a graphics mode through
// the DAC, wrapped at the card's memory as the card's display was, or the
// text screen drawn with the 8x16 character set.
#pragma once

#include <cstdint>
#include <vector>

#include "pc/machine.h"

namespace pc::host {

/// A 6-bit DAC component as an 8-bit one: (c x 255 + 31) / 63.
constexpr uint8_t expandComponent(uint8_t c) { return static_cast<uint8_t>(((c & 0x3F) * 255 + 31) / 63); }

struct Frame {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;  // 0x00RRGGBB, row after row
};

/// The size of the current picture: the mode's resolution, or 640x400 for
/// the text screen. Read once per frame: a program may change the mode at
/// any moment, and rendering keeps to the size read here.
struct FrameGeometry {
    int width = 0, height = 0;
    bool text = true;
};
FrameGeometry frameGeometry(Machine& m);

/// Renders the current picture into `out` (resized as needed).
void renderFrame(Machine& m, Frame& out);
/// Renders a picture of geometry `g` into a caller's buffer of that size
/// with the given pitch in pixels; used by the window back end to fill its
/// texture. Never reads or writes beyond either, whatever the mode is now.
void renderFrameInto(Machine& m, const FrameGeometry& g, uint32_t* pixels, int pitchPixels);
/// The text screen as colour indices (attribute colours, 0..15): 640x400,
/// `pitch` bytes from row to row.
void renderTextIndices(Machine& m, uint8_t* out, int pitch);
/// Writes the current picture as an RGB PNG at native resolution.
bool writeScreenshot(Machine& m, const std::string& path, std::string& error);

}  // namespace pc::host
