// Makes the main menu's pictures: VM4LOGO.LGO, the product's logo (640 x 100),
// and VM4MENU.LGO, the fourteen button faces (400 x 160), in the directory
// given. Both are 256-colour PCX files with one palette, built here for the
// logo and the menu together: the logo's own colours, the faces, and the
// entries the menu draws with (border, panel, bevels, the star colour).
//
// The logo is painted in full colour and reduced to its share of the palette
// by median cut; the faces are drawn with palette indices directly, from the
// button table the menu clicks against.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "pc/bios_fonts.h"
#include "runner/menu.h"

namespace {

// --- Palette -------------------------------------------------------------------------

struct Rgb {
    double r = 0, g = 0, b = 0;  // 6-bit DAC units, 0..63
};

Rgb operator+(Rgb a, Rgb b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
Rgb operator*(Rgb a, double k) { return {a.r * k, a.g * k, a.b * k}; }
Rgb mix(Rgb a, Rgb b, double t) { return a * (1 - t) + b * t; }

using Dac = std::array<uint8_t, 3>;

Dac toDac(Rgb c) {
    auto q = [](double v) { return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 63L)); };
    return {q(c.r), q(c.g), q(c.b)};
}

class Palette {
public:
    Palette() {
        for (int i = 0; i < 256; ++i) free_[static_cast<size_t>(i)] = true;
        set(0, {0, 0, 0});
    }
    void set(int index, Rgb c) {
        dac_[static_cast<size_t>(index)] = toDac(c);
        free_[static_cast<size_t>(index)] = false;
    }
    /// The highest free entry, set to c.
    uint8_t take(Rgb c) {
        for (int i = 254; i > 0; --i)
            if (free_[static_cast<size_t>(i)]) {
                set(i, c);
                return static_cast<uint8_t>(i);
            }
        std::fprintf(stderr, "make_pictures: palette full\n");
        std::exit(1);
    }
    /// A ramp of n entries from a to b.
    std::vector<uint8_t> ramp(Rgb a, Rgb b, int n) {
        std::vector<uint8_t> out;
        for (int i = 0; i < n; ++i) out.push_back(take(mix(a, b, n == 1 ? 0 : static_cast<double>(i) / (n - 1))));
        return out;
    }
    std::vector<int> freeEntries() const {
        std::vector<int> out;
        for (int i = 1; i < 255; ++i)
            if (free_[static_cast<size_t>(i)]) out.push_back(i);
        return out;
    }
    const Dac& operator[](int i) const { return dac_[static_cast<size_t>(i)]; }

private:
    std::array<Dac, 256> dac_{};
    std::array<bool, 256> free_{};
};

// --- PCX ---------------------------------------------------------------------------------

void put16(std::vector<uint8_t>& out, size_t at, int v) {
    out[at] = static_cast<uint8_t>(v & 0xFF);
    out[at + 1] = static_cast<uint8_t>(v >> 8);
}

// ZSoft version 5, 8 bits, one plane, run-length encoded line by line, with
// the 256-colour palette after the marker 12 (components scaled to 8 bits).
std::vector<uint8_t> encodePcx(const std::vector<uint8_t>& pixels, int width, int height, const Palette& pal) {
    std::vector<uint8_t> out(128, 0);
    out[0] = 10;
    out[1] = 5;
    out[2] = 1;
    out[3] = 8;
    put16(out, 8, width - 1);
    put16(out, 10, height - 1);
    put16(out, 12, 72);
    put16(out, 14, 72);
    out[65] = 1;
    put16(out, 66, width);
    put16(out, 68, 1);
    put16(out, 70, 640);
    put16(out, 72, 480);
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = &pixels[static_cast<size_t>(y) * static_cast<size_t>(width)];
        for (int x = 0; x < width;) {
            int run = 1;
            while (x + run < width && run < 63 && row[x + run] == row[x]) ++run;
            if (run > 1 || row[x] >= 0xC0) out.push_back(static_cast<uint8_t>(0xC0 | run));
            out.push_back(row[x]);
            x += run;
        }
    }
    out.push_back(kLgoPaletteMarker);
    for (int i = 0; i < 256; ++i)
        for (uint8_t c : pal[i]) out.push_back(static_cast<uint8_t>(c << 2 | c >> 4));
    return out;
}

bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

// --- Text from the BIOS character sets ----------------------------------------------------

// Calls plot(x, y) for each set pixel of the string drawn from (x, y) in the
// 8-wide set of the given height, `pitch` pixels from one character to the next.
template <typename Plot>
void text(const char* s, int x, int y, int cellHeight, int pitch, Plot plot) {
    const unsigned char* glyphs = pc::biosFont(cellHeight);
    for (; *s != 0; ++s, x += pitch) {
        const unsigned char* g = glyphs + static_cast<size_t>(static_cast<unsigned char>(*s)) * cellHeight;
        for (int r = 0; r < cellHeight; ++r)
            for (int c = 0; c < 8; ++c)
                if (g[r] & (0x80 >> c)) plot(x + c, y + r);
    }
}

// --- The logo -------------------------------------------------------------------------------

// Letter shapes on a cell of width w and height kCap, y down.
constexpr double kCap = 56, kStroke = 12;

bool box(double u, double v, double x0, double y0, double x1, double y1) {
    return u >= x0 && u < x1 && v >= y0 && v < y1;
}

// A straight stroke of width kStroke from a to b with square ends, each end
// carried on by `reach` pixels so that the letter's cell can cut it level.
bool stroke(double u, double v, double ax, double ay, double bx, double by, double reachA = 10, double reachB = 10) {
    const double dx = bx - ax, dy = by - ay, len = std::hypot(dx, dy);
    const double t = ((u - ax) * dx + (v - ay) * dy) / (len * len);
    const double across = std::fabs((u - ax) * dy - (v - ay) * dx) / len;
    return t >= -reachA / len && t <= 1 + reachB / len && across <= kStroke / 2;
}

bool roundBox(double u, double v, double x0, double y0, double x1, double y1, double r) {
    if (!box(u, v, x0, y0, x1, y1)) return false;
    const double cx = std::clamp(u, x0 + r, x1 - r), cy = std::clamp(v, y0 + r, y1 - r);
    return std::hypot(u - cx, v - cy) <= r;
}

bool ring(double u, double v, double x0, double y0, double x1, double y1, double r) {
    const double s = kStroke;
    return roundBox(u, v, x0, y0, x1, y1, r) && !roundBox(u, v, x0 + s, y0 + s, x1 - s, y1 - s, std::max(r - s, 3.0));
}

struct Glyph {
    char name;
    double width;
};

bool inGlyph(char name, double w, double u, double v) {
    const double s = kStroke, h = kCap;
    if (!box(u, v, 0, 0, w, h)) return false;
    switch (name) {
        case 'V':
            return stroke(u, v, s * 0.55, 0, w / 2, h) || stroke(u, v, w - s * 0.55, 0, w / 2, h);
        case 'E':
            return box(u, v, 0, 0, s, h) || box(u, v, 0, 0, w, s) || box(u, v, 0, (h - s) / 2, w * 0.8, (h + s) / 2) ||
                   box(u, v, 0, h - s, w, h);
        case 'L':
            return box(u, v, 0, 0, s, h) || box(u, v, 0, h - s, w, h);
        case 'M': {
            // The diagonals meet at (w / 2, vertex); their outer edges end in a point.
            const double vertex = h * 0.55, dx = w / 2 - s / 2;
            const double tip = vertex + s / 2 * std::hypot(dx, vertex) / dx;
            return box(u, v, 0, 0, s, h) || box(u, v, w - s, 0, w, h) ||
                   (v <= tip && (stroke(u, v, s / 2, 0, w / 2, vertex) || stroke(u, v, w - s / 2, 0, w / 2, vertex)));
        }
        case 'O':
            return ring(u, v, 0, 0, w, h, 18);
        case 'R':
            return box(u, v, 0, 0, s, h) || ring(u, v, 0, 0, w, h * 0.6, 14) ||
                   (v > h * 0.5 && stroke(u, v, w * 0.42, h * 0.45, w - s * 0.5, h));
        case 'A':
            return stroke(u, v, w / 2, 0, s * 0.55, h) || stroke(u, v, w / 2, 0, w - s * 0.55, h) ||
                   box(u, v, w * 0.25, h * 0.6, w * 0.75, h * 0.6 + s * 0.85);
        case '4':
            return box(u, v, w - s - 6, 0, w - 6, h) || box(u, v, 0, h * 0.66 - s, w, h * 0.66) ||
                   (v < h * 0.66 && stroke(u, v, w - s / 2 - 6, -4, s / 2, h * 0.66 - s / 2, 0));
        default:
            return false;
    }
}

struct Image {
    int w, h;
    std::vector<double> v;
    Image(int width, int height) : w(width), h(height), v(static_cast<size_t>(width * height), 0.0) {}
    double& at(int x, int y) { return v[static_cast<size_t>(y * w + x)]; }
    double get(int x, int y) const {
        if (x < 0 || y < 0 || x >= w || y >= h) return 0;
        return v[static_cast<size_t>(y * w + x)];
    }
};

Image blur(const Image& in, int radius) {
    Image tmp(in.w, in.h), out(in.w, in.h);
    const double n = 2 * radius + 1;
    for (int y = 0; y < in.h; ++y)
        for (int x = 0; x < in.w; ++x) {
            double s = 0;
            for (int k = -radius; k <= radius; ++k) s += in.get(x + k, y);
            tmp.at(x, y) = s / n;
        }
    for (int y = 0; y < in.h; ++y)
        for (int x = 0; x < in.w; ++x) {
            double s = 0;
            for (int k = -radius; k <= radius; ++k) s += tmp.get(x, y + k);
            out.at(x, y) = s / n;
        }
    return out;
}

Image grow(const Image& in, int radius) {
    Image out(in.w, in.h);
    for (int y = 0; y < in.h; ++y)
        for (int x = 0; x < in.w; ++x) {
            double m = 0;
            for (int dy = -radius; dy <= radius; ++dy)
                for (int dx = -radius; dx <= radius; ++dx)
                    if (dx * dx + dy * dy <= radius * radius + 1) m = std::max(m, in.get(x + dx, y + dy));
            out.at(x, y) = m;
        }
    return out;
}

// Coverage of a row of glyphs set from x0 with the cap line at top, slanted.
Image letters(const std::vector<Glyph>& glyphs, double x0, double top, double gap, double slant) {
    Image m(kLogoWidth, kLogoHeight);
    constexpr int kSub = 4;
    for (int y = 0; y < kLogoHeight; ++y)
        for (int x = 0; x < kLogoWidth; ++x) {
            int hits = 0;
            for (int sy = 0; sy < kSub; ++sy)
                for (int sx = 0; sx < kSub; ++sx) {
                    const double py = y + (sy + 0.5) / kSub - top;
                    double u = x + (sx + 0.5) / kSub - x0 + (py - kCap) * slant;
                    for (const Glyph& g : glyphs) {
                        if (inGlyph(g.name, g.width, u, py)) {
                            ++hits;
                            break;
                        }
                        u -= g.width + gap;
                    }
                }
            m.at(x, y) = static_cast<double>(hits) / (kSub * kSub);
        }
    return m;
}

// Polished metal: a bright sky above the horizon line, dark ground below
// that brightens toward the foot of the letters.
struct Metal {
    Rgb top, horizonAbove, horizonBelow, foot;
    Rgb at(double t) const {
        if (t < 0.52) return mix(top, horizonAbove, std::pow(t / 0.52, 1.4));
        return mix(horizonBelow, foot, std::pow((t - 0.52) / 0.48, 0.8));
    }
};

// Paints the letters of mask m (cap line at `top`) over the picture.
void paintMetal(std::vector<Rgb>& px, const Image& m, double top, const Metal& metal, Rgb edge) {
    const Image outline = grow(m, 2);
    const Image height = blur(blur(m, 1), 1);
    for (int y = 0; y < kLogoHeight; ++y)
        for (int x = 0; x < kLogoWidth; ++x) {
            Rgb& c = px[static_cast<size_t>(y * kLogoWidth + x)];
            c = mix(c, edge, outline.get(x, y));
            const double cover = m.get(x, y);
            if (cover <= 0) continue;
            // Light from the upper left on the rounded edges.
            const double slope = (height.get(x - 1, y - 1) - height.get(x + 1, y + 1));
            Rgb face = metal.at(std::clamp((y + 0.5 - top) / kCap, 0.0, 1.0));
            face = slope > 0 ? mix(face, Rgb{63, 63, 60}, std::min(slope * 1.6, 0.85))
                             : mix(face, Rgb{0, 0, 0}, std::min(-slope * 1.2, 0.7));
            c = mix(c, face, cover);
        }
}

uint32_t lcg(uint32_t& seed) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7FFF;
}

std::vector<Rgb> paintLogo() {
    std::vector<Rgb> px(static_cast<size_t>(kLogoWidth * kLogoHeight));
    // A night sky, a violet glow behind the name, a few fixed stars.
    for (int y = 0; y < kLogoHeight; ++y)
        for (int x = 0; x < kLogoWidth; ++x) {
            const double dx = (x - 320) / 250.0, dy = (y - 46) / 30.0;
            const double glow = std::exp(-(dx * dx + dy * dy));
            // Ordered dither between neighbouring DAC steps, against rings.
            static constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
            const double d = (kBayer[y % 4][x % 4] + 0.5) / 16;
            const Rgb c = Rgb{12, 5, 26} * glow;
            px[static_cast<size_t>(y * kLogoWidth + x)] = {std::floor(c.r + d), std::floor(c.g + d),
                                                           std::floor(c.b + d)};
        }
    uint32_t seed = 1994;
    for (int i = 0; i < 90; ++i) {
        const int x = 4 + static_cast<int>(lcg(seed) % 632), y = 4 + static_cast<int>(lcg(seed) % 92);
        const double bright = 20 + lcg(seed) % 40;
        Rgb& c = px[static_cast<size_t>(y * kLogoWidth + x)];
        c = c + Rgb{bright * 0.9, bright * 0.92, bright} * (1.0 / 1.0);
    }

    const double top = 12, gap = 7, slant = 0.2;
    const std::vector<Glyph> name = {{'V', 52}, {'E', 38}, {'L', 36}, {'M', 58}, {'O', 52}, {'R', 44}, {'A', 52}};
    double width = -gap;
    for (const Glyph& g : name) width += g.width + gap;
    const double four = 44, x0 = (kLogoWidth - (width + 18 + four)) / 2;

    const Image nameMask = letters(name, x0, top, gap, slant);
    const Image fourMask = letters({{'4', four}}, x0 + width + 18, top, 0, slant);
    // Drop shadows first, then the metal.
    Image shadow(kLogoWidth, kLogoHeight);
    for (int y = 0; y < kLogoHeight; ++y)
        for (int x = 0; x < kLogoWidth; ++x)
            shadow.at(x, y) = std::max(nameMask.get(x - 4, y - 4), fourMask.get(x - 4, y - 4));
    shadow = blur(shadow, 2);
    for (size_t i = 0; i < px.size(); ++i) px[i] = px[i] * (1 - 0.85 * shadow.v[i]);

    const Metal gold{{63, 62, 50}, {60, 44, 12}, {22, 10, 4}, {62, 40, 10}};
    const Metal ice{{63, 63, 63}, {28, 44, 60}, {4, 8, 24}, {30, 52, 63}};
    paintMetal(px, nameMask, top, gold, Rgb{6, 3, 2});
    paintMetal(px, fourMask, top, ice, Rgb{2, 3, 8});

    // The line below the name.
    const char* tagline = "TEN SCREEN SHOWS FOR YOUR VGA";
    const int pitch = 11, tagWidth = static_cast<int>(std::strlen(tagline)) * pitch - 3;
    text(tagline, (kLogoWidth - tagWidth) / 2, 77, 14, pitch, [&](int x, int y) {
        px[static_cast<size_t>(y * kLogoWidth + x)] = mix(Rgb{46, 50, 60}, Rgb{26, 30, 46}, (y - 77) / 13.0);
    });
    return px;
}

// --- Reducing the logo to the palette ------------------------------------------------------

struct Bucket {
    std::vector<std::array<int, 4>> colours;  // r, g, b, count
};

// Median cut over the distinct 6-bit colours, weighted by how often each occurs.
std::vector<Rgb> medianCut(const std::vector<Rgb>& px, size_t wanted) {
    std::vector<int> counts(64 * 64 * 64, 0);
    for (const Rgb& c : px) {
        const Dac d = toDac(c);
        ++counts[static_cast<size_t>(d[0] * 4096 + d[1] * 64 + d[2])];
    }
    std::vector<Bucket> buckets(1);
    for (int i = 0; i < 64 * 64 * 64; ++i)
        if (counts[static_cast<size_t>(i)] != 0)
            buckets[0].colours.push_back({i / 4096, i / 64 % 64, i % 64, counts[static_cast<size_t>(i)]});
    while (buckets.size() < wanted) {
        // Split the bucket with the widest spread, weighted by its pixels.
        size_t best = buckets.size();
        int bestAxis = 0;
        double bestScore = 0;
        for (size_t b = 0; b < buckets.size(); ++b) {
            const auto& cs = buckets[b].colours;
            if (cs.size() < 2) continue;
            double pixels = 0;
            for (const auto& c : cs) pixels += c[3];
            for (int axis = 0; axis < 3; ++axis) {
                int lo = 63, hi = 0;
                for (const auto& c : cs)
                    lo = std::min(lo, c[static_cast<size_t>(axis)]), hi = std::max(hi, c[static_cast<size_t>(axis)]);
                const double score = (hi - lo) * std::sqrt(pixels);
                if (score > bestScore) bestScore = score, best = b, bestAxis = axis;
            }
        }
        if (best == buckets.size()) break;
        auto& cs = buckets[best].colours;
        std::sort(cs.begin(), cs.end(), [bestAxis](const auto& a, const auto& b) {
            return a[static_cast<size_t>(bestAxis)] < b[static_cast<size_t>(bestAxis)] ||
                   (a[static_cast<size_t>(bestAxis)] == b[static_cast<size_t>(bestAxis)] && a < b);
        });
        double total = 0, half = 0;
        for (const auto& c : cs) total += c[3];
        size_t cut = 1;
        for (; cut < cs.size() - 1; ++cut) {
            half += cs[cut - 1][3];
            if (half >= total / 2) break;
        }
        Bucket upper;
        upper.colours.assign(cs.begin() + static_cast<long>(cut), cs.end());
        cs.resize(cut);
        buckets.push_back(std::move(upper));
    }
    std::vector<Rgb> out;
    for (const Bucket& b : buckets) {
        Rgb sum;
        double n = 0;
        for (const auto& c : b.colours) sum = sum + Rgb{double(c[0]), double(c[1]), double(c[2])} * c[3], n += c[3];
        out.push_back(sum * (1 / n));
    }
    return out;
}

// Puts the logo's colours into the free entries and maps every pixel to the
// nearest entry of the whole palette (never the star colour).
std::vector<uint8_t> reduceLogo(const std::vector<Rgb>& px, Palette& pal) {
    const std::vector<int> slots = pal.freeEntries();
    const std::vector<Rgb> colours = medianCut(px, slots.size());
    for (size_t i = 0; i < colours.size(); ++i) pal.set(slots[i], colours[i]);
    std::vector<uint8_t> out;
    out.reserve(px.size());
    for (const Rgb& c : px) {
        const Dac d = toDac(c);
        int best = 0, bestDist = 1 << 30;
        for (int i = 0; i < 255; ++i) {
            const Dac& e = pal[i];
            const int dr = e[0] - d[0], dg = e[1] - d[1], db = e[2] - d[2];
            const int dist = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
            if (dist < bestDist) bestDist = dist, best = i;
        }
        out.push_back(static_cast<uint8_t>(best));
    }
    return out;
}

// --- The button faces ------------------------------------------------------------------------

struct FaceColours {
    std::vector<uint8_t> fill;  // top to bottom
    uint8_t lit, unlit;         // the raised edges: upper and left, lower and right
};

struct Faces {
    FaceColours show, function, exit;
    uint8_t outline, capFill, capEdge, capLetter, label;
};

class MenuPicture {
public:
    explicit MenuPicture(uint8_t background) : px_(static_cast<size_t>(kMenuWidth * kMenuHeight), background) {}
    void set(int x, int y, uint8_t c) {
        if (x >= 0 && y >= 0 && x < kMenuWidth && y < kMenuHeight) px_[static_cast<size_t>(y * kMenuWidth + x)] = c;
    }
    void fill(int x0, int y0, int x1, int y1, uint8_t c) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) set(x, y, c);
    }
    const std::vector<uint8_t>& pixels() const { return px_; }

private:
    std::vector<uint8_t> px_;
};

// A key cap: a small raised square with the letter from the 8x8 set.
void drawCap(MenuPicture& p, int x, int y, int size, char key, const Faces& f) {
    p.fill(x + 1, y, x + size - 2, y + size - 1, f.capEdge);
    p.fill(x, y + 1, x + size - 1, y + size - 2, f.capEdge);
    p.fill(x + 1, y + 1, x + size - 2, y + size - 2, f.capFill);
    const char s[2] = {key, 0};
    const int inset = (size - 7) / 2;
    text(s, x + inset, y + inset, 8, 8, [&](int gx, int gy) { p.set(gx, gy, f.capLetter); });
}

// One button face under the click area of b, in picture coordinates. The
// raised edges lie where buttonHilite draws the pressed ones, and the label
// where it draws the lit label, so that a press replaces them exactly.
void drawFace(MenuPicture& p, const MenuButton& b, const Faces& f) {
    const FaceColours& c = b.choice == 13 ? f.exit : b.kind == kShowButton ? f.show : f.function;
    const int x = b.x - kMenuPanelX, y = b.y - kMenuPanelY;
    const int w = b.right() - b.x, h = b.bottom() - b.y;  // 192 x 20 or 92 x 38
    p.fill(x, y, x + w, y + h, f.outline);
    for (int r = 2; r <= h - 2; ++r)
        p.fill(x + 2, y + r, x + w - 2, y + r, c.fill[static_cast<size_t>((r - 2) * c.fill.size() / (h - 3))]);
    p.fill(x + 1, y + 1, x + w - 1, y + 1, c.lit);
    p.fill(x + 1, y + 1, x + 1, y + h - 2, c.lit);
    p.fill(x + 1, y + h - 1, x + w - 1, y + h - 1, c.unlit);
    p.fill(x + w - 1, y + 1, x + w - 1, y + h - 1, c.unlit);

    const int labelTop = b.kind == kShowButton ? 3 : 11, centre = b.kind == kShowButton ? 96 : 47;
    const int tx = x + centre - static_cast<int>(std::strlen(b.label)) * 8 / 2;
    text(b.label, tx + 1, y + labelTop + 1, 16, 8, [&](int gx, int gy) { p.set(gx, gy, kShadowColour); });
    // The show buttons carry their letter on a key cap; the function buttons'
    // letters are in their labels and are marked there.
    const char* mark = b.kind == kShowButton ? nullptr : std::strchr(b.label, b.key);
    if (mark == nullptr && b.kind != kShowButton) mark = std::strchr(b.label, b.key + 32);
    for (const char* ch = b.label; *ch != 0; ++ch) {
        const char one[2] = {*ch, 0};
        const uint8_t ink = ch == mark ? f.capLetter : f.label;
        text(one, tx + static_cast<int>(ch - b.label) * 8, y + labelTop, 16, 8,
             [&](int gx, int gy) { p.set(gx, gy, ink); });
    }
    if (b.kind == kShowButton) drawCap(p, x + 6, y + 4, 13, b.key, f);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_pictures DIRECTORY\n");
        return 2;
    }
    const std::string dir = argv[1];

    Palette pal;
    // What the menu draws with.
    pal.set(kBorderColour, {50, 38, 14});
    pal.set(kShadowColour, {3, 4, 9});
    pal.set(kPanelFillColour, {19, 23, 32});
    pal.set(kPanelFrameColour, {9, 11, 18});
    pal.set(kLightColour, {62, 60, 54});
    pal.set(kStarColour, {40, 40, 48});  // replaced by the menu's random colour

    Faces faces;
    faces.show = {pal.ramp({20, 28, 48}, {9, 13, 28}, 8), pal.take({34, 42, 60}), pal.take({5, 7, 16})};
    faces.function = {pal.ramp({12, 32, 36}, {5, 15, 19}, 8), pal.take({26, 48, 50}), pal.take({3, 8, 10})};
    faces.exit = {pal.ramp({38, 14, 16}, {18, 5, 7}, 8), pal.take({54, 28, 28}), pal.take({10, 2, 3})};
    faces.outline = kShadowColour;
    faces.capFill = pal.take({6, 8, 16});
    faces.capEdge = pal.take({26, 30, 40});
    faces.capLetter = pal.take({60, 48, 18});
    faces.label = pal.take({48, 50, 54});

    const std::vector<uint8_t> logo = reduceLogo(paintLogo(), pal);

    MenuPicture menu(kPanelFillColour);
    for (const MenuButton& b : kMenuButtons) drawFace(menu, b, faces);

    const bool ok = writeFile(dir + "/VM4LOGO.LGO", encodePcx(logo, kLogoWidth, kLogoHeight, pal)) &&
                    writeFile(dir + "/VM4MENU.LGO", encodePcx(menu.pixels(), kMenuWidth, kMenuHeight, pal));
    if (!ok) {
        std::fprintf(stderr, "make_pictures: cannot write into %s\n", dir.c_str());
        return 1;
    }
    return 0;
}
