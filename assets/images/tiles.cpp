// byte1.bif (decorative tiles) and weavepat.bif (woven motifs).
//
// Both are stamped while a show's generated palette is on: every one of
// those palettes is made of smooth ramps (the grey ramp peaks at entries
// 127..130, the colour bands in their middles). So these pictures are
// drawn as shading values put onto a run of consecutive indices ending on
// such a bright entry: under any of the palettes a tile reads as a
// shaded relief in the colours of that part of the palette, and different
// tiles pick different parts.
#include "assets/images/images.h"

namespace images {
namespace {

// Brightest entry of each picture's run: the grey ramp's top and the middles
// of the four- and eight-colour bands.
constexpr int kHighlights[8] = {128, 96, 160, 224, 48, 144, 208, 112};
constexpr int kRun = 44;

// Shade 0..1 onto the picture's run; 1 is the highlight.
uint8_t onRun(int highlight, double shade) {
    shade = std::clamp(shade, 0.0, 1.0);
    return static_cast<uint8_t>(std::max(1, highlight - static_cast<int>(std::lround((1.0 - shade) * kRun))));
}

struct Polar {
    double dx, dy, r, a;  // from the centre; a in -pi..pi, 0 to the right
};
Polar polar(double x, double y) {
    const double dx = x - 16, dy = y - 16;
    return {dx, dy, std::hypot(dx, dy), std::atan2(dy, dx)};
}

// Light from the upper left: a rounded surface's brightness for a normal
// leaning (nx, ny) out of the picture.
double lit(double nx, double ny) {
    const double nz = std::sqrt(std::max(0.0, 1 - nx * nx - ny * ny));
    return std::clamp(0.25 + 0.75 * (-0.5 * nx - 0.5 * ny + 0.7 * nz), 0.0, 1.0);
}

Picture rosette(int hi) {
    Picture p;
    p.paint([hi](double x, double y) -> uint8_t {
        const Polar q = polar(x, y);
        const double edge = 15.5 * (0.68 + 0.32 * std::cos(4 * q.a));
        if (q.r > edge) return 0;
        if (edge - q.r < 1.2 || q.r < 2.5) return onRun(hi, 0.08);
        return onRun(hi, 1 - 0.8 * q.r / edge);
    });
    return p;
}

Picture diamonds(int hi) {
    Picture p;
    p.paint([hi](double x, double y) -> uint8_t {
        const Polar q = polar(x, y);
        const double d = std::abs(q.dx) + std::abs(q.dy);
        if (d > 16) return 0;
        return onRun(hi, 0.5 + 0.5 * std::cos(d * kPi / 4));
    });
    return p;
}

Picture star(int hi) {
    Picture p;
    p.paint([hi](double x, double y) -> uint8_t {
        const Polar q = polar(x, y);
        const double point = std::pow(std::abs(std::cos(4 * q.a)), 3);
        const double edge = 6 + 10.5 * point;
        if (q.r > edge) return 0;
        // Each point is two facets, one lit and one in shade.
        const double sector = q.a / (kPi / 4);
        const bool litFacet = sector - std::floor(sector) < 0.5;
        return onRun(hi, (1 - q.r / edge) * 0.55 + (litFacet ? 0.45 : 0.1));
    });
    return p;
}

Picture sun(int hi) {
    Picture p;
    p.paint([hi](double x, double y) -> uint8_t {
        const Polar q = polar(x, y);
        if (q.r < 7.5) return onRun(hi, lit(q.dx / 8, q.dy / 8));
        const double ray = std::remainder(q.a, kPi / 6);
        if (q.r <= 16 && std::abs(ray) * q.r < 2.2 * (16.5 - q.r) / 8) return onRun(hi, 0.85 - (q.r - 8) / 14);
        return 0;
    });
    return p;
}

Picture bevelSquare(int hi) {
    Picture p;
    p.paint([hi](double x, double y) -> uint8_t {
        if (x < 2 || x > 30 || y < 2 || y > 30) return 0;
        const double left = x - 2, right = 30 - x, top = y - 2, bottom = 30 - y;
        const double e = std::min({left, right, top, bottom});
        if (e < 4) return onRun(hi, (e == left || e == top) ? 0.95 : 0.2);
        const double d = std::abs(x - 16) + std::abs(y - 16);
        if (d < 8) return onRun(hi, lit((x - 16) / 10, (y - 16) / 10));
        return onRun(hi, 0.5);
    });
    return p;
}

Picture compass(int hi) {
    Picture p;
    p.paint([hi](double x, double y) -> uint8_t {
        const Polar q = polar(x, y);
        // Long points on the axes, short ones on the diagonals.
        const double quarter = std::remainder(q.a, kPi / 2);
        const double eighth = std::remainder(q.a + kPi / 4, kPi / 2);
        const bool longPoint = q.r <= 16 && std::abs(quarter) * q.r < 3.2 * (16.5 - q.r) / 13;
        const bool shortPoint = q.r <= 10 && std::abs(eighth) * q.r < 2.4 * (10.5 - q.r) / 8;
        if (!longPoint && !shortPoint) return q.r < 3 ? onRun(hi, 0.3) : 0;
        const double side = longPoint ? quarter : eighth;
        return onRun(hi, (side < 0 ? 0.95 : 0.35) - q.r / 60);
    });
    return p;
}

Picture beadRing(int hi) {
    Picture p;
    p.paint([hi](double x, double y) -> uint8_t {
        const Polar q = polar(x, y);
        // Eight beads on a ring, a boss in the middle.
        const double slot = std::round(q.a / (kPi / 4)) * (kPi / 4);
        const double bx = 16 + 11.5 * std::cos(slot), by = 16 + 11.5 * std::sin(slot);
        const double bd = std::hypot(x - bx, y - by);
        if (bd < 3.8) return onRun(hi, lit((x - bx) / 4, (y - by) / 4));
        if (q.r > 9.5 && q.r < 13.5) return onRun(hi, 0.3 + 0.3 * std::cos((q.r - 11.5) * kPi / 4));
        if (q.r < 5) return onRun(hi, lit(q.dx / 5.5, q.dy / 5.5));
        return 0;
    });
    return p;
}

Picture roundel(int hi) {
    Picture p;
    p.paint([hi](double x, double y) -> uint8_t {
        const Polar q = polar(x, y);
        if (q.r > 15.8) return 0;
        const int sector = static_cast<int>(std::floor((q.a + kPi) / (kPi / 6)));
        const int ring = static_cast<int>(q.r / 5.3);
        return (sector + ring) % 2 != 0 ? onRun(hi, 0.95 - 0.3 * q.r / 16) : onRun(hi, 0.3);
    });
    return p;
}

// --- Woven motifs ------------------------------------------------------------------------
// A motif is a set of strands; where strands cross, the one with the
// greater depth there lies on top. A strand is shaded as a round cord,
// darker at its edges, with a dark outline where it crosses over another
// and around the whole motif.

struct StrandHit {
    double distance;  // from the strand's middle line
    double depth;     // larger is nearer the viewer
};
using Strand = std::function<StrandHit(double x, double y)>;

Picture weave(int hi, double halfWidth, const std::vector<Strand>& strands) {
    Picture p;
    p.paint([&](double x, double y) -> uint8_t {
        const StrandHit* top = nullptr;
        std::vector<StrandHit> hits;
        hits.reserve(strands.size());
        for (const Strand& s : strands) hits.push_back(s(x, y));
        for (const StrandHit& h : hits)
            if (h.distance < halfWidth && (top == nullptr || h.depth > top->depth)) top = &h;
        if (top == nullptr) {
            for (const StrandHit& h : hits)
                if (h.distance < halfWidth + 1) return onRun(hi, 0.02);
            return 0;
        }
        for (const StrandHit& h : hits)
            if (&h != top && h.distance < halfWidth && top->distance > halfWidth - 1.2) return onRun(hi, 0.02);
        const double t = top->distance / halfWidth;
        return onRun(hi, 0.15 + 0.85 * std::sqrt(1 - t * t));
    });
    return p;
}

Strand straight(double nx, double ny, double c, std::function<double(double, double)> depth) {
    return [=](double x, double y) { return StrandHit{std::abs(nx * x + ny * y - c), depth(x, y)}; };
}

// Depth of a strand in a plain weave: over at every other crossing.
std::function<double(double, double)> checker(double spacing, double offset, bool first) {
    return [=](double x, double y) {
        const int i = static_cast<int>(std::floor((x - offset) / spacing + 0.5));
        const int j = static_cast<int>(std::floor((y - offset) / spacing + 0.5));
        return ((i + j) % 2 == 0) == first ? 1.0 : 0.0;
    };
}

Picture basket(int hi) {
    std::vector<Strand> s;
    for (int k = 0; k < 4; ++k) {
        s.push_back(straight(0, 1, 4 + 8 * k, checker(8, 4, true)));
        s.push_back(straight(1, 0, 4 + 8 * k, checker(8, 4, false)));
    }
    return weave(hi, 3.3, s);
}

Picture diagonal(int hi, double spacing, double halfWidth) {
    std::vector<Strand> s;
    const double root = std::sqrt(0.5);
    auto over = [spacing](bool rising) {
        return [=](double x, double y) {
            const int i = static_cast<int>(std::floor((x + y) / spacing));
            const int j = static_cast<int>(std::floor((x - y + 64) / spacing));
            return ((i + j) % 2 == 0) == rising ? 1.0 : 0.0;
        };
    };
    for (int k = -6; k <= 12; ++k) {
        const double c = (spacing / 2 + spacing * k) * root;
        s.push_back(straight(root, root, c, over(true)));
        s.push_back(straight(root, -root, c - 32 * root, over(false)));
    }
    return weave(hi, halfWidth, s);
}

// A ring that rises on the side away from the motif's middle, a little
// turned, so that rings crossing each other interlace: each lies over its
// neighbour at one crossing and under it at the other.
Strand ring(double cx, double cy, double r) {
    const double away = std::atan2(cy - 16, cx - 16);
    return [=](double x, double y) {
        const double a = std::atan2(y - cy, x - cx) - away;
        return StrandHit{std::abs(std::hypot(x - cx, y - cy) - r), std::cos(a) + 0.5 * std::sin(a)};
    };
}

Picture twoRings(int hi) { return weave(hi, 2.4, {ring(11.5, 16, 8.5), ring(20.5, 16, 8.5)}); }

Picture threeRings(int hi) {
    std::vector<Strand> s;
    for (int k = 0; k < 3; ++k) {
        const double a = -kPi / 2 + k * 2 * kPi / 3;
        s.push_back(ring(16 + 5.5 * std::cos(a), 16 + 5.5 * std::sin(a), 8.5));
    }
    return weave(hi, 2.0, s);
}

// Three cords plaited along the width.
Picture plait(int hi) {
    std::vector<Strand> s;
    for (int k = 0; k < 3; ++k) {
        s.push_back([k](double x, double y) {
            const double w = 2 * kPi / 33, phase = w * x + 2 * kPi * k / 3;
            const double mid = 16 + 9 * std::sin(phase), slope = 9 * w * std::cos(phase);
            return StrandHit{std::abs(y - mid) / std::sqrt(1 + slope * slope), std::cos(phase)};
        });
    }
    return weave(hi, 3.2, s);
}

// Two cords twisted around a ring, crossing twelve times.
Picture twistedRing(int hi) {
    std::vector<Strand> s;
    for (int sign : {1, -1}) {
        s.push_back([sign](double x, double y) {
            const Polar q = polar(x, y);
            const double wave = 6 * q.a;
            return StrandHit{std::abs(q.r - (11 + sign * 3.5 * std::sin(wave))), sign * std::cos(wave)};
        });
    }
    return weave(hi, 2.1, s);
}

// A square knot: two strands each way, passing over and under in turn.
Picture squareKnot(int hi) {
    auto depthAt = [](bool horizontal) {
        return [=](double x, double y) {
            const bool leftOrTop = horizontal ? x < 16.5 : y < 16.5;
            const bool firstLine = horizontal ? y < 16.5 : x < 16.5;
            return (leftOrTop == firstLine) == horizontal ? 1.0 : 0.0;
        };
    };
    return weave(hi, 2.8,
                 {straight(0, 1, 9, depthAt(true)), straight(0, 1, 24, depthAt(true)),
                  straight(1, 0, 9, depthAt(false)), straight(1, 0, 24, depthAt(false)), [](double x, double y) {
                      return StrandHit{std::abs(polar(x, y).r - 14.5), -1};
                  }});
}

}  // namespace

std::vector<Picture> decorativeTiles() {
    return {rosette(kHighlights[0]),     diamonds(kHighlights[1]), star(kHighlights[2]),     sun(kHighlights[3]),
            bevelSquare(kHighlights[4]), compass(kHighlights[5]),  beadRing(kHighlights[6]), roundel(kHighlights[7])};
}

std::vector<Picture> wovenMotifs() {
    return {basket(kHighlights[1]),      diagonal(kHighlights[0], 8, 2.4),
            twoRings(kHighlights[2]),    threeRings(kHighlights[3]),
            plait(kHighlights[4]),       diagonal(kHighlights[5], 11, 1.9),
            twistedRing(kHighlights[6]), squareKnot(kHighlights[7])};
}

}  // namespace images
