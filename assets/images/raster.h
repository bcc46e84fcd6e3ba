// A 33 x 33 byte picture and the few drawing steps the byte-image makers
// use: shapes filled by a per-pixel test, lines, mirroring, and colours
// matched to a palette.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

namespace images {

inline constexpr int kSide = 33;
inline constexpr double kPi = 3.14159265358979323846;

struct Picture {
    std::array<uint8_t, kSide * kSide> px{};  // 0 = transparent

    void set(int x, int y, uint8_t c) {
        if (x >= 0 && x < kSide && y >= 0 && y < kSide) px[static_cast<size_t>(y * kSide + x)] = c;
    }
    uint8_t at(int x, int y) const { return px[static_cast<size_t>(y * kSide + x)]; }

    /// Calls paint(x, y) for every pixel; a non-zero answer is stored.
    void paint(const std::function<uint8_t(double x, double y)>& shade) {
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                if (const uint8_t c = shade(x, y)) set(x, y, c);
    }

    /// A line one pixel wide, both ends included.
    void line(int x0, int y0, int x1, int y1, uint8_t c) {
        const int n = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
        for (int k = 0; k <= n; ++k) {
            const double t = n == 0 ? 0.0 : static_cast<double>(k) / n;
            set(static_cast<int>(std::lround(x0 + (x1 - x0) * t)), static_cast<int>(std::lround(y0 + (y1 - y0) * t)),
                c);
        }
    }

    /// The picture mirrored left to right.
    Picture flipped() const {
        Picture out;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) out.set(kSide - 1 - x, y, at(x, y));
        return out;
    }
};

/// Inside test of a polygon (even-odd rule), for filled shapes.
inline bool insidePolygon(const std::vector<std::array<double, 2>>& p, double x, double y) {
    bool in = false;
    for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
        const auto& a = p[i];
        const auto& b = p[j];
        if ((a[1] > y) != (b[1] > y) && x < (b[0] - a[0]) * (y - a[1]) / (b[1] - a[1]) + a[0]) in = !in;
    }
    return in;
}

/// An RGB colour with 6-bit components, as the DAC holds them.
struct Rgb {
    double r, g, b;
};

inline Rgb mix(Rgb a, Rgb b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }
inline Rgb scale(Rgb a, double k) { return {a.r * k, a.g * k, a.b * k}; }

/// The entry of dac[first..last] nearest to a colour (weighted for the eye).
inline uint8_t nearest(const uint8_t (&dac)[256][3], Rgb c, int first, int last) {
    int best = first;
    double bestDistance = 1e30;
    for (int i = first; i <= last; ++i) {
        const double dr = dac[i][0] - c.r, dg = dac[i][1] - c.g, db = dac[i][2] - c.b;
        const double d = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
        if (d < bestDistance) bestDistance = d, best = i;
    }
    return static_cast<uint8_t>(best);
}

/// A repeatable value noise in 0..1 over the plane (for surfaces).
inline double noise(double x, double y, uint32_t seed) {
    auto hash = [seed](int i, int j) {
        uint32_t h = static_cast<uint32_t>(i) * 374761393u + static_cast<uint32_t>(j) * 668265263u + seed * 2246822519u;
        h = (h ^ (h >> 13)) * 1274126177u;
        return static_cast<double>((h ^ (h >> 16)) & 0xFFFF) / 65535.0;
    };
    const int i = static_cast<int>(std::floor(x)), j = static_cast<int>(std::floor(y));
    const double fx = x - i, fy = y - j;
    const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const double top = hash(i, j) + (hash(i + 1, j) - hash(i, j)) * sx;
    const double bottom = hash(i, j + 1) + (hash(i + 1, j + 1) - hash(i, j + 1)) * sx;
    return top + (bottom - top) * sy;
}

/// Two octaves of noise.
inline double fractal(double x, double y, uint32_t seed) {
    return (noise(x, y, seed) * 2 + noise(2 * x, 2 * y, seed + 7)) / 3;
}

}  // namespace images
