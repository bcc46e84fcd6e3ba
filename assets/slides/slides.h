// What the asset tool ships for the slide show and Night and Day.
#pragma once

#include <string>
#include <vector>

#include "assets/slides/pcx_file.h"

namespace slides {

struct Slide {
    std::string name;
    IndexedPicture picture;
    int bytesPerLine;
};

/// The sample .PCX pictures, each with its own palette.
std::vector<Slide> samplePictures();

/// ND01.VMA .. ND20.VMA: the townscape from day (frame 1) through dusk to
/// night (frames 12 to 20), 320 x 200, all with one palette. `vga` is the
/// VGA BIOS palette, whose entries 1..31 colour the flying sprites.
std::vector<Slide> townFrames(const uint8_t (&vga)[256][3]);

}  // namespace slides
