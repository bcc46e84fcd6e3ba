/*
 * Turns full-colour pictures into 256-colour PCX files for the slide show. quantize reduces a grid
 * of Rgb values to an IndexedPicture by median cut. encodePcx then writes that picture and its
 * palette as PCX bytes, and writeBytes stores them. fbm (layered noise) and bayer (an
 * ordered-dither threshold) are helpers for painting the source pictures.
 */
#include "assets/slides/pcx_file.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "assets/images/raster.h"

namespace slides {

// Rounds each component and clamps it to the 6-bit DAC range, so 63.6 becomes 63 and -0.4 becomes
// 0.
Dac toDac(Rgb c) {
    auto q = [](double v) { return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 63L)); };
    return {q(c.r), q(c.g), q(c.b)};
}

namespace {

void put16(std::vector<uint8_t>& out, size_t at, int v) {
    out[at] = static_cast<uint8_t>(v & 0xFF);
    out[at + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
}

}  // namespace

// Each line is padded with zeros to bytesPerLine before encoding, so bytesPerLine must be at least
// p.width; runs stop at the end of a padded line and never cross into the next one.
std::vector<uint8_t> encodePcx(const IndexedPicture& p, int bytesPerLine) {
    std::vector<uint8_t> out(128, 0);
    out[0] = 10;
    out[1] = 5;
    out[2] = 1;
    out[3] = 8;
    put16(out, 8, p.width - 1);
    put16(out, 10, p.height - 1);
    put16(out, 12, 72);
    put16(out, 14, 72);
    out[65] = 1;
    put16(out, 66, bytesPerLine);
    put16(out, 68, 1);
    std::vector<uint8_t> line(static_cast<size_t>(bytesPerLine));
    for (int y = 0; y < p.height; ++y) {
        std::fill(line.begin(), line.end(), 0);
        std::copy_n(p.pixels.begin() + static_cast<long>(y) * p.width, p.width, line.begin());
        for (int x = 0; x < bytesPerLine;) {
            int run = 1;
            while (x + run < bytesPerLine && run < 63 &&
                   line[static_cast<size_t>(x + run)] == line[static_cast<size_t>(x)])
                ++run;
            const uint8_t v = line[static_cast<size_t>(x)];
            // A run longer than one, or any single value of 0xC0 or more, needs a count byte,
            // because a decoder reads such a byte as a count rather than as a pixel.
            if (run > 1 || v >= 0xC0) out.push_back(static_cast<uint8_t>(0xC0 | run));
            out.push_back(v);
            x += run;
        }
    }
    // The marker 12 comes before the 768-byte palette. Each 6-bit component is widened to 8 bits
    // by repeating its top bits, so 63 becomes 252 | 3 = 255.
    out.push_back(12);
    for (const Dac& d : p.palette)
        for (uint8_t c : d) out.push_back(static_cast<uint8_t>(c << 2 | c >> 4));
    return out;
}

// Entries start at index 1 and number at most 255, because splitting stops at 255 boxes or when no
// box has a range left to split.
IndexedPicture quantize(int width, int height, const std::vector<Rgb>& rgb) {
    // Boxes of colours (as 6-bit triples), split at the median of their
    // widest axis until there are 256.
    using Colour = std::array<uint8_t, 3>;
    std::vector<Colour> colours;
    colours.reserve(rgb.size());
    for (const Rgb& c : rgb) colours.push_back(toDac(c));
    struct Box {
        size_t begin, end;
    };
    auto widest = [&](const Box& b, int& axis) {
        int best = -1;
        for (int a = 0; a < 3; ++a) {
            uint8_t lo = 63, hi = 0;
            for (size_t i = b.begin; i < b.end; ++i) lo = std::min(lo, colours[i][a]), hi = std::max(hi, colours[i][a]);
            if (hi - lo > best) best = hi - lo, axis = a;
        }
        return best;
    };
    std::vector<Box> boxes{{0, colours.size()}};
    while (boxes.size() < 255) {
        size_t pick = boxes.size();
        int axis = 0, bestRange = 0;
        for (size_t k = 0; k < boxes.size(); ++k) {
            int a = 0;
            const int range = widest(boxes[k], a);
            // Weigh by population so that large areas get finer steps.
            const double score = range * std::sqrt(static_cast<double>(boxes[k].end - boxes[k].begin));
            // The score is the box's range times the square root of its pixel count. A box with
            // range 10 and 400 pixels scores 200, which beats a box with range 30 and 25 pixels
            // (score 150).
            if (range > 0 && score > bestRange) bestRange = static_cast<int>(score), pick = k, axis = a;
        }
        if (pick == boxes.size()) break;
        Box b = boxes[pick];
        std::sort(colours.begin() + static_cast<long>(b.begin), colours.begin() + static_cast<long>(b.end),
                  [axis](const Colour& x, const Colour& y) { return x[axis] < y[axis]; });
        size_t mid = (b.begin + b.end) / 2;
        // Keep equal values together.
        while (mid > b.begin + 1 && colours[mid][axis] == colours[mid - 1][axis]) --mid;
        // Moving mid back to keep equal values together stops at b.begin + 1, so each half is left
        // with at least one colour.
        if (mid == b.begin) mid = (b.begin + b.end) / 2;
        boxes[pick] = {b.begin, mid};
        boxes.push_back({mid, b.end});
    }
    std::vector<std::array<double, 3>> means;
    for (const Box& b : boxes) {
        std::array<double, 3> m{};
        for (size_t i = b.begin; i < b.end; ++i)
            for (int a = 0; a < 3; ++a) m[static_cast<size_t>(a)] += colours[i][static_cast<size_t>(a)];
        for (double& v : m) v /= static_cast<double>(b.end - b.begin);
        means.push_back(m);
    }
    // The means are sorted by the same 3:4:2 weighting that the distance below uses, so the
    // palette runs from dark to light.
    std::sort(means.begin(), means.end(), [](const auto& a, const auto& b) {
        return a[0] * 3 + a[1] * 4 + a[2] * 2 < b[0] * 3 + b[1] * 4 + b[2] * 2;
    });
    IndexedPicture out;
    out.width = width;
    out.height = height;
    for (size_t i = 0; i < means.size(); ++i) out.palette[i + 1] = toDac({means[i][0], means[i][1], means[i][2]});
    // Each pixel takes its nearest entry (cached per 6-bit colour).
    std::vector<int16_t> cache(64 * 64 * 64, -1);
    out.pixels.resize(rgb.size());
    for (size_t i = 0; i < rgb.size(); ++i) {
        const Dac c = toDac(rgb[i]);
        // Pixels that share a 6-bit colour share one cache slot, so the search over the palette
        // runs once per distinct colour.
        int16_t& hit = cache[static_cast<size_t>(c[0] * 4096 + c[1] * 64 + c[2])];
        if (hit < 0) {
            double best = 1e30;
            for (size_t k = 0; k < means.size(); ++k) {
                const double dr = means[k][0] - c[0], dg = means[k][1] - c[1], db = means[k][2] - c[2];
                const double d = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
                if (d < best) best = d, hit = static_cast<int16_t>(k + 1);
            }
        }
        out.pixels[i] = static_cast<uint8_t>(hit);
    }
    return out;
}

// Returns false if the file cannot be opened, the write is short, or the close fails. The file is
// closed in each case once it has been opened.
bool writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

// Each octave doubles the frequency (times 2.03), halves the amplitude and uses its own seed. The
// sum is divided by the total amplitude (0.875 for three octaves), keeping it on the same scale as
// one call to noise.
double fbm(double x, double y, uint32_t seed, int octaves) {
    double sum = 0, amplitude = 0.5, total = 0;
    for (int o = 0; o < octaves; ++o) {
        sum += images::noise(x, y, seed + static_cast<uint32_t>(o) * 101u) * amplitude;
        total += amplitude;
        x *= 2.03, y *= 2.03, amplitude *= 0.5;
    }
    return sum / total;
}

// Returns a threshold from 0.5/16 to 15.5/16 that repeats every four pixels in each direction.
double bayer(int x, int y) {
    static constexpr int kMatrix[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    return (kMatrix[y & 3][x & 3] + 0.5) / 16.0;
}

}  // namespace slides
