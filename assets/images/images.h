// The pictures of the four byte-image files, each a list of 33 x 33
// pictures in file order.
#pragma once

#include <cstdint>
#include <vector>

#include "assets/images/raster.h"

namespace images {

/// byte1.bif: decorative tiles on runs of a show palette's indices.
std::vector<Picture> decorativeTiles();
/// weavepat.bif: woven motifs on runs of a show palette's indices.
std::vector<Picture> wovenMotifs();
/// planets.bif: shaded planets, some ringed, in the colours of `dac` (the
/// VGA BIOS palette their show restores).
std::vector<Picture> planets(const uint8_t (&dac)[256][3]);
/// ndbytes.bif: the six sprites of the night sky, in the order of their
/// flight paths (0, 2 and 4 fly right, 1, 3 and 5 left), coloured with
/// entries 1..31 of `dac`.
std::vector<Picture> flyingSprites(const uint8_t (&dac)[256][3]);

}  // namespace images
