// The Night and Day townscape: a street of houses with a lamp on the near
// pavement, from a sunny afternoon (frame 1) through sunset and dusk to the
// night (frames 12 to 20), with one palette for all twenty frames.
//
// The show draws over the frames, so the picture and its palette are laid
// out for what it does:
//   - the sprites fly by XOR with their colours 1..31 (the VGA BIOS
//     entries): the night sky is colour 0, and the day and dusk skies are
//     dithered from four key entries k (32, 64, 96, 128) whose k ^ c
//     entries repeat the sprites' colours c, so a sprite shows its own
//     colours on any sky;
//   - the beams XOR colour 255 down onto the pavement and the road from the
//     lantern at about (182, 96): every entry p the beams can fall on has a
//     lit twin at 255 - p (= p ^ 255), so a beam lights what it crosses;
//   - the stars swap colour 0 and 255 above y 80 and the windows swap them
//     in x 212..319, y 79..90: at night the sky is colour 0 and the shop
//     windows of the house on the right are colour 0 in that box, with
//     nothing else there of either colour; 255 is the lamp's warm light.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "assets/images/images.h"
#include "assets/slides/slides.h"

namespace slides {
namespace {

constexpr int kW = 320, kH = 200, kGround = 96, kFrames = 20;
constexpr Rgb kLampLight{63, 54, 30};

// What the town is made of; each has an entry per phase of the day.
enum Material {
    Far,
    Brick,
    BrickShade,
    Cream,
    CreamShade,
    Blue,
    BlueShade,
    Roof,
    Glass,
    Frame,
    Leaf,
    LeafLight,
    Trunk,
    Door,
    Awning,
    Post,
    // Those the beams fall on.
    Pavement,
    Kerb,
    Road,
    Marking,
    Lantern,
    kMaterials
};
constexpr int kFirstBeamed = Pavement;

constexpr Rgb kBase[kMaterials] = {{30, 34, 42}, {44, 20, 14}, {32, 14, 10}, {54, 48, 36}, {42, 36, 27}, {26, 34, 42},
                                   {18, 25, 33}, {22, 16, 18}, {34, 44, 54}, {56, 54, 48}, {12, 30, 10}, {22, 42, 14},
                                   {22, 14, 8},  {34, 16, 8},  {52, 12, 12}, {10, 12, 14}, {36, 34, 31}, {46, 45, 42},
                                   {18, 18, 21}, {58, 56, 46}, {44, 46, 44}};

// Phases: 0 afternoon (frames 1-5), 1 sunset (6-8), 2 dusk (9-11), 3 night.
constexpr int kPhases = 4;
int phaseOf(int frame) { return frame <= 5 ? 0 : frame <= 8 ? 1 : frame <= 11 ? 2 : 3; }

Rgb tint(Material m, int phase) {
    const Rgb c = kBase[m];
    if (m == Lantern && phase == 3) return {63, 58, 42};  // lit
    switch (phase) {
        case 1:
            return {c.r * 0.95, c.g * 0.80, c.b * 0.66};
        case 2:
            return {c.r * 0.50 + 1, c.g * 0.44 + 1, c.b * 0.58 + 3};
        case 3:
            return {c.r * 0.22 + 1, c.g * 0.24 + 1, c.b * 0.34 + 3};
        default:
            return c;
    }
}

// Sky keys: blue, pale, orange, violet; 0 is the night.
enum Key : uint8_t { kNight = 0, kBlue = 32, kPale = 64, kOrange = 96, kViolet = 128 };
constexpr Rgb kKeyColours[4] = {{20, 34, 60}, {44, 52, 62}, {62, 36, 14}, {32, 16, 40}};

class TownPalette {
public:
    TownPalette(const uint8_t (&vga)[256][3], const std::set<int>& spriteColours) {
        set(0, {0, 0, 0});
        for (int i = 1; i < 32; ++i) set(i, {double(vga[i][0]), double(vga[i][1]), double(vga[i][2])});
        set(255, kLampLight);
        const uint8_t keys[4] = {kBlue, kPale, kOrange, kViolet};
        for (int k = 0; k < 4; ++k) {
            set(keys[k], kKeyColours[k]);
            for (int c : spriteColours) set(keys[k] ^ c, {double(vga[c][0]), double(vga[c][1]), double(vga[c][2])});
        }
        for (int m = kFirstBeamed; m < kMaterials; ++m)
            for (int ph = 0; ph < kPhases; ++ph) {
                const Rgb c = tint(static_cast<Material>(m), ph);
                index_[m][ph] = pair(c, mix(c, Rgb{63, 60, 44}, 0.6));
            }
        for (int m = 0; m < kFirstBeamed; ++m)
            for (int ph = 0; ph < kPhases; ++ph) index_[m][ph] = single(tint(static_cast<Material>(m), ph));
        sunDay = single({63, 62, 48});
        sunSet = single({63, 42, 18});
        moon = single({58, 58, 50});
        litWindow = single({62, 50, 24});
        dimStar = single({30, 30, 34});
    }
    uint8_t of(Material m, int phase) const { return index_[m][phase]; }
    const std::array<Dac, 256>& dac() const { return dac_; }

    uint8_t sunDay, sunSet, moon, litWindow, dimStar;

private:
    void set(int i, Rgb c) {
        dac_[static_cast<size_t>(i)] = toDac(c);
        used_[static_cast<size_t>(i)] = true;
    }
    uint8_t single(Rgb c) {
        for (int i = 254; i > 0; --i)
            if (!used_[static_cast<size_t>(i)]) {
                set(i, c);
                return static_cast<uint8_t>(i);
            }
        std::fprintf(stderr, "make_slides: the town's palette is full\n");
        std::exit(1);
    }
    // An entry whose XOR twin (255 - p) is free too; the twin gets `lit`.
    uint8_t pair(Rgb c, Rgb lit) {
        for (int i = 1; i < 255; ++i)
            if (!used_[static_cast<size_t>(i)] && !used_[static_cast<size_t>(255 - i)]) {
                set(i, c);
                set(255 - i, lit);
                return static_cast<uint8_t>(i);
            }
        std::fprintf(stderr, "make_slides: no twin entries left for the beams\n");
        std::exit(1);
    }

    std::array<Dac, 256> dac_{};
    std::array<bool, 256> used_{};
    uint8_t index_[kMaterials][kPhases]{};
};

uint32_t hash(int a, int b) {
    uint32_t h = static_cast<uint32_t>(a) * 73856093u ^ static_cast<uint32_t>(b) * 19349663u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

class Painter {
public:
    Painter(const TownPalette& pal, int frame) : pal_(pal), frame_(frame), phase_(phaseOf(frame)) {
        pic.width = kW;
        pic.height = kH;
        pic.pixels.assign(kW * kH, 0);
        pic.palette = pal.dac();
    }
    uint8_t of(Material m) const { return pal_.of(m, phase_); }
    void put(int x, int y, uint8_t c) {
        if (x >= 0 && x < kW && y >= 0 && y < kH) pic.at(x, y) = c;
    }
    void rect(int x0, int y0, int x1, int y1, uint8_t c) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) put(x, y, c);
    }
    void disc(double cx, double cy, double r, uint8_t c) {
        for (int y = static_cast<int>(cy - r) - 1; y <= cy + r + 1; ++y)
            for (int x = static_cast<int>(cx - r) - 1; x <= cx + r + 1; ++x)
                if (std::hypot(x + 0.5 - cx, y + 0.5 - cy) <= r) put(x, y, c);
    }

    void sky() {
        // Stops (y, key) from the top down to the ground, frame by frame.
        struct Stop {
            int y;
            uint8_t key;
        };
        std::vector<Stop> stops;
        switch (frame_) {
            case 1:
            case 2:
            case 3:
                stops = {{0, kBlue}, {60 + frame_ * 6, kPale}, {kGround, kPale}};
                break;
            case 4:
            case 5:
                stops = {{0, kBlue}, {56, kPale}, {kGround + 30 - frame_ * 6, kOrange}};
                break;
            case 6:
                stops = {{0, kBlue}, {40, kPale}, {kGround - 10, kOrange}, {kGround, kOrange}};
                break;
            case 7:
                stops = {{0, kBlue}, {30, kViolet}, {kGround - 20, kOrange}, {kGround, kOrange}};
                break;
            case 8:
                stops = {{0, kViolet}, {kGround - 16, kOrange}, {kGround, kOrange}};
                break;
            case 9:
                stops = {{0, kNight}, {28, kViolet}, {kGround, kOrange}};
                break;
            case 10:
                stops = {{0, kNight}, {50, kViolet}, {kGround + 30, kOrange}};
                break;
            case 11:
                stops = {{0, kNight}, {70, kViolet}, {kGround, kViolet}};
                break;
            default:
                stops = {{0, kNight}, {kGround, kNight}};
                break;
        }
        for (int y = 0; y < kGround; ++y) {
            size_t k = 0;
            while (k + 2 < stops.size() && y >= stops[k + 1].y) ++k;
            const double t = std::clamp((y - stops[k].y) / double(stops[k + 1].y - stops[k].y), 0.0, 1.0);
            for (int x = 0; x < kW; ++x) put(x, y, bayer(x, y) < t ? stops[k + 1].key : stops[k].key);
        }
    }

    void sunAndMoon() {
        if (frame_ <= 10) {
            const double t = (frame_ - 1) / 9.0;
            disc(78 - 40 * t, 16 + 92 * t * t, 9, frame_ <= 5 ? pal_.sunDay : pal_.sunSet);
        }
        if (frame_ >= 11) {
            // Faint stars that stay, and a crescent moon climbing.
            for (int s = 0; s < 12 + (frame_ - 11) * 3; ++s) {
                const uint32_t h = hash(s, 77);
                put(static_cast<int>(h % kW), static_cast<int>((h >> 9) % 60), pal_.dimStar);
            }
            const double mx = 118 + (frame_ - 11) * 3, my = 30 - (frame_ - 11) * 1.5;
            disc(mx, my, 7, pal_.moon);
            disc(mx + 3, my - 2, 6, 0);
        }
    }

    void skyline() {
        // The far town, hazy, in blocks of varied height.
        for (int x = 0; x < kW;) {
            const uint32_t h = hash(x, 5);
            const int w = 8 + static_cast<int>(h % 14), top = 58 + static_cast<int>((h >> 8) % 24);
            rect(x, top, x + w - 1, kGround - 1, of(Far));
            if ((h >> 16) % 4 == 0) rect(x + w / 2, top - 8, x + w / 2, top - 1, of(Far));  // a mast
            x += w;
        }
    }

    void windows(int x0, int x1, int top, int bottom, int w, int h, int gap, int seed) {
        for (int y = top; y + h <= bottom; y += h + gap)
            for (int x = x0; x + w <= x1; x += w + gap) {
                const bool lit = phase_ >= 2 && hash(x * 7 + seed, y) % 100 < static_cast<uint32_t>((frame_ - 8) * 9);
                rect(x - 1, y - 1, x + w, y + h, of(Frame));
                rect(x, y, x + w - 1, y + h - 1, lit ? pal_.litWindow : of(Glass));
                if (!lit && phase_ < 2) rect(x, y, x, y + h - 1, of(Frame));  // a glint on the pane
            }
    }

    void house(int x0, int x1, int top, Material wall, Material shade, int roofRise, int seed) {
        rect(x0, top, x1, kGround - 1, of(wall));
        rect(x1 - 2, top, x1, kGround - 1, of(shade));
        for (int r = 0; r < roofRise; ++r) {  // a gable
            const int inset = r * (x1 - x0) / (2 * roofRise);
            rect(x0 + inset, top - r - 1, x1 - inset, top - r - 1, of(Roof));
        }
        rect(x0, top, x1, top + 1, of(shade));
        windows(x0 + 4, x1 - 3, top + 6, kGround - 16, 5, 7, 4, seed);
        const int door = (x0 + x1) / 2;
        rect(door - 3, kGround - 13, door + 3, kGround - 1, of(Door));
    }

    void buildings() {
        house(0, 44, 58, Cream, CreamShade, 10, 1);
        // A tall brick block with a cornice and a shop's awning.
        rect(45, 44, 98, kGround - 1, of(Brick));
        rect(45, 42, 98, 45, of(Frame));
        rect(96, 46, 98, kGround - 1, of(BrickShade));
        windows(50, 95, 51, kGround - 24, 6, 8, 5, 2);
        rect(48, kGround - 20, 95, kGround - 17, of(Awning));
        for (int x = 48; x <= 95; x += 4) rect(x, kGround - 16, x + 1, kGround - 15, of(Awning));
        rect(52, kGround - 13, 90, kGround - 1, of(Glass));
        house(99, 138, 62, Blue, BlueShade, 8, 3);
        // The clock tower with its spire.
        rect(139, 34, 170, kGround - 1, of(Cream));
        rect(167, 34, 170, kGround - 1, of(CreamShade));
        for (int r = 0; r < 18; ++r) rect(139 + r * 16 / 18, 33 - r, 170 - r * 16 / 18, 33 - r, of(Roof));
        disc(155, 45, 7, of(Frame));
        rect(155, 40, 155, 45, of(Roof));
        rect(155, 45, 158, 45, of(Roof));
        windows(144, 166, 57, kGround - 16, 4, 8, 5, 4);
        rect(151, kGround - 15, 159, kGround - 1, of(Door));
        // Behind the lamp: a low brick house.
        house(171, 211, 68, Brick, BrickShade, 6, 5);
        // On the right: the house with the shop windows at y 80..90.
        rect(212, 42, 319, kGround - 1, of(Brick));
        rect(212, 40, 319, 43, of(Frame));
        rect(212, 44, 214, kGround - 1, of(BrickShade));
        windows(220, 316, 49, 73, 8, 9, 6, 6);
        rect(212, 76, 319, 78, of(Awning));
        const int shops[][2] = {{216, 238}, {244, 264}, {280, 298}, {304, 317}};
        for (const auto& s : shops) {
            rect(s[0] - 1, 79, s[1] + 1, 91, of(Frame));
            // At night the panes are colour 0: the show lights them.
            rect(s[0], 80, s[1], 90, phase_ == 3 ? 0 : of(Glass));
        }
        rect(268, 80, 276, kGround - 1, of(Door));
        rect(212, 92, 319, kGround - 1, of(BrickShade));
    }

    void street() {
        rect(0, kGround, kW - 1, 133, of(Pavement));
        for (int y = kGround + 9; y < 133; y += 10) rect(0, y, kW - 1, y, of(Kerb));  // paving seams
        for (int x = 0; x < kW; x += 22) rect(x, kGround, x, 132, of(Kerb));
        rect(0, 134, kW - 1, 136, of(Kerb));
        rect(0, 137, kW - 1, kH - 1, of(Road));
        for (int x = 6; x < kW; x += 30) rect(x, 167, x + 15, 169, of(Marking));
    }

    void tree(int x, int base, int seed) {
        rect(x - 1, base - 36, x + 1, base, of(Trunk));
        for (int y = base - 62; y < base - 26; ++y)
            for (int dx = -18; dx <= 18; ++dx) {
                const double u = dx / 18.0, v = (y - (base - 44)) / 18.0;
                const double edge = 0.75 + 0.35 * fbm((x + dx) / 6.0, y / 6.0, static_cast<uint32_t>(seed), 3);
                if (u * u + v * v < edge * edge) {
                    const bool light =
                        fbm((x + dx) / 4.0, y / 4.0, static_cast<uint32_t>(seed + 9), 2) + (-u - v) * 0.25 > 0.5;
                    put(x + dx, y, of(light ? LeafLight : Leaf));
                }
            }
    }

    void lamp() {
        rect(175, 90, 177, 133, of(Post));
        rect(173, 128, 179, 133, of(Post));
        rect(176, 88, 200, 88, of(Post));  // the arm
        rect(184, 87, 202, 89, of(Post));  // the lantern's cap
        for (int y = 90; y <= 97; ++y) {
            const int inset = (97 - y) / 3;
            rect(180 + inset, y, 206 - inset, y, of(Lantern));
        }
    }

    IndexedPicture pic;

private:
    const TownPalette& pal_;
    int frame_, phase_;
};

}  // namespace

std::vector<Slide> townFrames(const uint8_t (&vga)[256][3]) {
    std::set<int> spriteColours;
    for (const auto& sprite : images::flyingSprites(vga))
        for (uint8_t c : sprite.px)
            if (c != 0) spriteColours.insert(c);
    const TownPalette palette(vga, spriteColours);
    std::vector<Slide> frames;
    for (int f = 1; f <= kFrames; ++f) {
        Painter p(palette, f);
        p.sky();
        p.sunAndMoon();
        p.skyline();
        p.buildings();
        p.street();
        p.tree(24, 128, 31);
        p.tree(122, 128, 37);
        p.lamp();
        char name[16];
        std::snprintf(name, sizeof name, "ND%02d.VMA", f);
        frames.push_back({name, std::move(p.pic), kW});
    }
    return frames;
}

}  // namespace slides
