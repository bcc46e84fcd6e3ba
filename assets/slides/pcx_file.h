// Writing 256-colour PCX files and reducing full-colour pictures to 256
// palette entries, for the slide show's sample pictures and the Night and
// Day frames.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace slides {

/// A colour with 6-bit components (0..63), as the DAC holds them.
struct Rgb {
    double r = 0, g = 0, b = 0;
};
inline Rgb operator+(Rgb a, Rgb b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
inline Rgb operator*(Rgb a, double k) { return {a.r * k, a.g * k, a.b * k}; }
inline Rgb mix(Rgb a, Rgb b, double t) { return a * (1 - t) + b * t; }

using Dac = std::array<uint8_t, 3>;
Dac toDac(Rgb c);

/// A picture of palette indices and its palette.
struct IndexedPicture {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;  // row after row
    std::array<Dac, 256> palette{};
    uint8_t& at(int x, int y) {
        return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
    }
};

/// ZSoft PCX version 5, 8 bits, one plane, run-length encoded line by line;
/// lines are `bytesPerLine` long (at least the width; the padding bytes are
/// 0), then the marker 12 and the palette scaled to 8 bits.
std::vector<uint8_t> encodePcx(const IndexedPicture& p, int bytesPerLine);

/// Reduces a full-colour picture to entries 1..255 by median cut, in order
/// of brightness; entry 0 stays black for the margins around the picture.
IndexedPicture quantize(int width, int height, const std::vector<Rgb>& rgb);

bool writeBytes(const std::string& path, const std::vector<uint8_t>& bytes);

/// A sum of `octaves` of the byte images' value noise, in 0..1.
double fbm(double x, double y, uint32_t seed, int octaves);

/// The 4 x 4 ordered-dither threshold at a pixel, in 0..1.
double bayer(int x, int y);

}  // namespace slides
