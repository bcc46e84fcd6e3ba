// ndbytes.bif: the six sprites that fly across the night-and-day sky, in
// the order of their flight paths: an airliner (flies right), a helicopter
// (left), a seagull (right), a witch on her broom (left), a jet (right) and
// a comet (left), each facing the way it flies.
//
// They are drawn with XOR over the frame, so on the night sky (colour 0)
// they show their own colours; those are entries 1..31 of the VGA BIOS
// palette (the sixteen standard colours and the grey ramp), which the
// frames' palette keeps.
#include "assets/images/images.h"

namespace images {
namespace {

using Shape = std::vector<std::array<double, 2>>;

// Paints with colours matched to entries 1..31.
struct Brush {
    const uint8_t (&dac)[256][3];
    Picture& p;

    uint8_t colour(Rgb c) const { return nearest(dac, c, 1, 31); }
    void fill(const Shape& shape, Rgb c) const {
        const uint8_t k = colour(c);
        p.paint([&](double x, double y) -> uint8_t { return insidePolygon(shape, x + 0.5, y + 0.5) ? k : 0; });
    }
    void ellipse(double cx, double cy, double rx, double ry, Rgb c) const {
        const uint8_t k = colour(c);
        p.paint([=](double x, double y) -> uint8_t {
            const double u = (x + 0.5 - cx) / rx, v = (y + 0.5 - cy) / ry;
            return u * u + v * v <= 1 ? k : 0;
        });
    }
    void line(int x0, int y0, int x1, int y1, Rgb c) const { p.line(x0, y0, x1, y1, colour(c)); }
    void dot(int x, int y, Rgb c) const { p.set(x, y, colour(c)); }
};

constexpr Rgb kWhite{63, 63, 63}, kLightGrey{48, 48, 48}, kGrey{32, 32, 32}, kDark{14, 14, 14};
constexpr Rgb kRed{63, 21, 21}, kDarkRed{42, 0, 0}, kYellow{63, 63, 21}, kBrown{42, 21, 0};
constexpr Rgb kCyan{21, 63, 63}, kBlue{21, 21, 63}, kGreen{21, 63, 21}, kMagenta{42, 0, 42};

Picture airliner(const uint8_t (&dac)[256][3]) {
    Picture p;
    const Brush b{dac, p};
    b.fill({{8, 19}, {20, 19}, {11, 27}, {7, 27}}, kGrey);  // far wing, swept back
    b.fill({{1, 17}, {6, 17}, {4, 8}, {1, 8}}, kRed);       // tail fin
    b.ellipse(16.5, 17.5, 15, 3, kLightGrey);               // fuselage
    b.ellipse(16.5, 16.6, 14, 1.6, kWhite);                 // its lit top
    for (int x = 8; x <= 24; x += 2) b.dot(x, 17, kBlue);   // cabin windows
    b.line(28, 16, 30, 16, kDark);                          // cockpit
    b.fill({{3, 18}, {9, 18}, {2, 21}}, kLightGrey);        // tailplane
    b.ellipse(14, 22, 3, 1.4, kGrey);                       // engine
    b.dot(11, 27, kRed);                                    // wing-tip light
    return p;
}

Picture helicopter(const uint8_t (&dac)[256][3]) {
    Picture p;  // drawn facing right, then turned round
    const Brush b{dac, p};
    b.line(2, 15, 12, 18, kRed);  // tail boom
    b.line(2, 16, 12, 19, kDarkRed);
    b.line(0, 13, 4, 17, kLightGrey);  // tail rotor
    b.line(4, 13, 0, 17, kLightGrey);
    b.ellipse(19, 19.5, 8.5, 5.5, kRed);                        // cabin
    b.fill({{21, 15}, {27, 17}, {26.5, 20}, {21, 20}}, kCyan);  // canopy
    b.line(19, 12, 19, 14, kGrey);                              // mast
    b.line(5, 11, 32, 11, kLightGrey);                          // main rotor
    b.line(15, 25, 15, 27, kGrey);                              // skids
    b.line(23, 25, 23, 27, kGrey);
    b.line(11, 28, 28, 28, kGrey);
    return p.flipped();
}

Picture seagull(const uint8_t (&dac)[256][3]) {
    Picture p;
    const Brush b{dac, p};
    b.fill({{15, 17}, {19, 17}, {19, 7}, {17, 5}}, kLightGrey);  // far wing, raised
    b.fill({{5, 17}, {9, 16}, {9, 19}, {5, 20}}, kWhite);        // tail
    b.ellipse(16, 18, 8.5, 3, kWhite);                           // body
    b.ellipse(24.5, 15.5, 3.2, 2.8, kWhite);                     // head
    b.dot(25, 15, kDark);                                        // eye
    b.fill({{27, 15}, {32, 16}, {27, 17}}, kYellow);             // beak
    b.fill({{11, 18}, {19, 18}, {14, 4}, {10, 2}}, kGrey);       // near wing
    b.fill({{10, 2}, {14, 4}, {13, 7}, {10, 5}}, kDark);         // its black tip
    return p;
}

Picture witch(const uint8_t (&dac)[256][3]) {
    Picture p;  // drawn facing right, then turned round
    const Brush b{dac, p};
    b.fill({{0, 16}, {8, 19}, {8, 23}, {0, 27}}, kYellow);  // bristles
    b.line(1, 20, 7, 21, kBrown);
    b.line(6, 21, 31, 19, kBrown);  // handle
    b.line(6, 22, 31, 20, kBrown);
    b.fill({{9, 13}, {15, 12}, {12, 19}}, kMagenta);          // cape, flying back
    b.fill({{13, 21}, {23, 20}, {19, 10}, {15, 10}}, kDark);  // dress
    b.ellipse(18.5, 8, 2.6, 2.6, kGreen);                     // face
    b.dot(21, 8, kGreen);                                     // nose
    b.dot(19, 7, kDark);                                      // eye
    b.fill({{13, 6}, {24, 6}, {14, 0}}, kMagenta);            // hat and brim
    b.line(22, 14, 26, 18, kGreen);                           // arm to the handle
    b.line(18, 21, 21, 25, kDark);                            // leg and boot
    b.line(21, 25, 23, 25, kRed);
    return p.flipped();
}

Picture jet(const uint8_t (&dac)[256][3]) {
    Picture p;
    const Brush b{dac, p};
    b.fill({{0, 16}, {3, 17}, {0, 18}}, kYellow);                          // afterburner
    b.fill({{10, 17}, {21, 17}, {8, 25}}, kGrey);                          // delta wing
    b.fill({{3, 16}, {7, 16}, {4, 9}, {2, 9}}, kGrey);                     // fin
    b.fill({{3, 15}, {26, 15}, {32, 17}, {26, 19}, {3, 19}}, kLightGrey);  // fuselage
    b.fill({{21, 15}, {24, 13.5}, {27, 15.5}}, kCyan);                     // canopy
    b.line(5, 17, 24, 17, kWhite);                                         // the lit flank
    b.dot(8, 25, kRed);
    return p;
}

Picture comet(const uint8_t (&dac)[256][3]) {
    Picture p;  // drawn heading right, then turned round
    const Brush b{dac, p};
    // The tail widens and fades behind the head; streaks run through it.
    p.paint([&b](double x, double y) -> uint8_t {
        const double behind = 27 - x;
        if (behind < 0) return 0;
        const double half = 1.5 + behind * 0.28, off = std::abs(y - 16);
        if (off > half) return 0;
        const double glow = (1 - behind / 28) * (1 - 0.6 * off / half);
        if (glow < 0.12) return 0;
        return b.colour(scale(mix(kBlue, kWhite, glow), 0.4 + 0.6 * glow));
    });
    b.line(4, 11, 24, 15, kLightGrey);
    b.line(2, 21, 24, 17, kGrey);
    b.ellipse(27, 16.5, 3.6, 3.6, kYellow);   // the head's glow
    b.ellipse(27.5, 16.5, 2.2, 2.2, kWhite);  // and its core
    return p.flipped();
}

}  // namespace

std::vector<Picture> flyingSprites(const uint8_t (&dac)[256][3]) {
    return {airliner(dac), helicopter(dac), seagull(dac), witch(dac), jet(dac), comet(dac)};
}

}  // namespace images
