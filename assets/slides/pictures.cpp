// The slide show's sample pictures, one per way of placing a picture:
//   MANDEL.PCX   320 x 200  a zoom into the Mandelbrot set's seahorse valley
//   PLASMA.PCX   400 x 300  a plasma of sine waves (640 x 400, with margins)
//   VALLEY.PCX   640 x 480  mountains over a lake at sunset
//   TRUCHET.PCX  317 x 197  a tiled pattern of ribbons; odd width, so every
//                           encoded line carries one padding byte
//   SPHERES.PCX  640 x 450  a ray-traced scene of mirror spheres
#include <algorithm>
#include <cmath>

#include "assets/slides/slides.h"

namespace slides {
namespace {

// Used for the plasma palette's sine and cosine phases.
constexpr double kPi = 3.14159265358979323846;

// Converts hue, saturation and value, each in 0..1, to a 6-bit colour. The hue wraps, so 1.3 gives
// the same colour as 0.3. Its sixth of the circle picks a row of the table, and f is how far the
// hue lies through that sixth. For h 0.25, s 1 and v 1: h becomes 1.5, i is 1 and f is 0.5, so row
// {q, v, p} gives 0.5, 1, 0, scaled to 31.5, 63, 0.
Rgb hsv(double h, double s, double v) {
    h = std::fmod(h, 1.0) * 6;
    if (h < 0) h += 6;
    const int i = static_cast<int>(h);
    const double f = h - i, p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    const double rgb[6][3] = {{v, t, p}, {q, v, p}, {p, v, t}, {p, q, v}, {t, p, v}, {v, p, q}};
    return Rgb{rgb[i][0], rgb[i][1], rgb[i][2]} * 63;
}

// Builds its indexed picture directly, with no quantizing. Palette entries 1..255 run through five
// straight segments between the six stops. The last stop equals the first, so the cycle wraps
// without a seam. Entry 0 stays black for points that never escape.
Slide mandelbrot() {
    IndexedPicture p;
    p.width = 320;
    p.height = 200;
    p.pixels.resize(320 * 200);
    // 255 entries of a cycle from deep blue through white and gold to red.
    const Rgb stops[] = {{0, 2, 12}, {4, 20, 48}, {40, 56, 63}, {63, 52, 16}, {48, 12, 4}, {0, 2, 12}};
    for (int i = 1; i < 256; ++i) {
        // t runs from 0 to just under 5 (entry 255 gives 254 / 255 * 5, about 4.98), and the min
        // keeps k + 1 within the six stops. Entry 128 gives t of about 2.49, so it mixes stops 2
        // and 3 at 0.49.
        const double t = (i - 1) / 255.0 * 5;
        const int k = std::min(static_cast<int>(t), 4);
        p.palette[static_cast<size_t>(i)] = toDac(mix(stops[k], stops[k + 1], t - k));
    }
    // span is the view's width in the complex plane. Both axes step span / 320 per pixel, so
    // pixels stay square and the view is 200 / 320 of span tall, centred on (cx, cy).
    const double cx = -0.7453, cy = 0.1127, span = 0.0065;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            const double re0 = cx + (x - 160) * span / 320, im0 = cy + (y - 100) * span / 320;
            double re = 0, im = 0;
            int n = 0;
            // A point escapes once |z| reaches 16 (|z|^2 reaches 256), within at most 1000
            // iterations; the large radius keeps the smooth count below close to continuous.
            while (n < 1000 && re * re + im * im < 256) {
                const double t = re * re - im * im + re0;
                im = 2 * re * im + im0;
                re = t;
                ++n;
            }
            uint8_t c = 0;
            if (n < 1000) {
                // The smooth count is n + 1 - log2(log2 |z|), since half of log2 |z|^2 is log2
                // |z|. Its square root, times 24 and taken modulo 255, steps through entries
                // 1..255 ever more slowly as counts grow.
                const double smooth = n + 1 - std::log2(std::log2(re * re + im * im) / 2);
                c = static_cast<uint8_t>(1 + static_cast<int>(std::sqrt(smooth) * 24) % 255);
            }
            p.at(x, y) = c;
        }
    return {"MANDEL.PCX", p, 320};
}

// Indexes its 400 x 300 picture directly. Entries 1..255 take one full turn of hue starting at
// 0.55, while saturation rises and falls twice and brightness once over the same range.
Slide plasma() {
    IndexedPicture p;
    p.width = 400;
    p.height = 300;
    p.pixels.resize(400 * 300);
    for (int i = 1; i < 256; ++i) {  // 0 stays black for the margins
        const double t = (i - 1) / 255.0;
        p.palette[static_cast<size_t>(i)] =
            toDac(hsv(0.55 + t, 0.55 + 0.35 * std::sin(t * 4 * kPi), 0.6 + 0.4 * std::cos(t * 2 * kPi)));
    }
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x) {
            const double u = x / 400.0, v = y / 300.0;
            // Four sine fields, two of them rings around (0.6, 0.4) and (0.2, 0.9) in picture
            // units, each lie in -1..1. So s lies in -4..4 and t in 0..1, and t * 510 modulo 255
            // runs through the palette twice. For s 0, t is 0.5, 255 modulo 255 is 0, and the
            // pixel takes entry 1.
            const double s = std::sin(u * 10) + std::sin((v * 8 + u * 5) * 1.3) +
                             std::sin(std::hypot(u - 0.6, v - 0.4) * 22) + std::sin(std::hypot(u - 0.2, v - 0.9) * 15);
            const double t = (s + 4) / 8;
            p.at(x, y) = static_cast<uint8_t>(1 + static_cast<int>(t * 510) % 255);
        }
    return {"PLASMA.PCX", p, 400};
}

// Renders full colour and leaves the palette to quantize. Rows down to the horizon at 300 show a
// ridge or, where none covers the pixel, the sky. Rows below show the lake, which samples the same
// scene mirrored about the horizon.
Slide valley() {
    const int w = 640, h = 480, horizon = 300;
    std::vector<Rgb> rgb(static_cast<size_t>(w * h));
    const double sunX = 420, sunY = 196;
    // The sky blends from dark blue at the top to orange at the horizon. It adds a glow that fades
    // exponentially with distance from the sun, squashed vertically by 1.3, then a sun disc of
    // radius 26, then clouds where the noise rises above 0.55.
    auto sky = [&](double x, double y) {
        const double t = y / horizon;
        Rgb c = mix(Rgb{10, 14, 34}, Rgb{62, 34, 22}, std::pow(t, 1.6));
        const double d = std::hypot(x - sunX, (y - sunY) * 1.3);
        c = c + Rgb{63, 44, 20} * (0.55 * std::exp(-d / 70));
        // The disc's rim blends over 3 pixels: full sun colour at distance 23 or less, none at 26.
        if (d < 26) c = mix(c, Rgb{63, 60, 44}, std::clamp((26 - d) / 3, 0.0, 1.0));
        // Streaks of cloud lit from below.
        const double cloud = fbm(x / 160, y / 22, 11, 5);
        if (cloud > 0.55) c = mix(c, mix(Rgb{40, 18, 26}, Rgb{63, 40, 30}, t), std::min((cloud - 0.55) * 4, 0.8));
        return c;
    };
    // Ridges from far to near: height above the horizon and colour.
    struct Ridge {
        double base, height, scale;
        uint32_t seed;
        Rgb colour;
    };
    // From far to near, the ridges' heights and noise scales shrink and their colours darken.
    const Ridge ridges[] = {{horizon - 70, 90, 260, 3, {36, 22, 34}},
                            {horizon - 30, 80, 200, 5, {24, 14, 26}},
                            {horizon - 5, 60, 150, 7, {12, 8, 16}},
                            {horizon + 2, 26, 90, 9, {5, 4, 8}}};
    // Tries the nearest ridge first and stops at the first that covers (x, y), so nearer ridges
    // hide farther ones; a ridge covers every row from its top down to the horizon. The noise's
    // second coordinate, k * 7.3, is fixed per ridge, so each outline depends on x alone and the
    // mirrored lookups find the same outlines.
    auto land = [&](double x, double y, Rgb& c) {
        for (int k = 3; k >= 0; --k) {
            const Ridge& r = ridges[k];
            const double top = r.base - r.height * std::pow(fbm(x / r.scale, k * 7.3, r.seed, 6), 1.5) * 1.4;
            if (y >= top && y <= horizon) {
                const double shade = fbm(x / 30, y / 30, r.seed + 1, 3);
                // Rows within 60 pixels below a ridge's top get a warm tint of 0.3 times {8, 4,
                // 0}; lower rows keep the shaded ridge colour alone.
                c = r.colour * (0.85 + 0.3 * shade) + Rgb{8, 4, 0} * (1.0 - (y - top) / 60 > 0 ? 0.3 : 0);
                return true;
            }
        }
        return false;
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Rgb c;
            if (y <= horizon) {
                if (!land(x, y, c)) c = sky(x, y);
            } else {
                // The lake mirrors the scene with ripples, darker with depth.
                const double depth = (y - horizon) / static_cast<double>(h - horizon);
                // ripple shifts the mirrored lookup sideways, by up to 2 pixels at the horizon and
                // up to 12 at the bottom row.
                const double ripple = std::sin(y * 0.9 + fbm(x / 40.0, y / 6.0, 21, 3) * 9) * (2 + depth * 10);
                // my mirrors y about the horizon: row 301 reads row 299, and the bottom row 479
                // reads row 121.
                const double my = 2 * horizon - y;
                const double mx = x + ripple;
                if (!land(mx, my, c)) c = sky(mx, my);
                // The reflection dims from 0.75 at the horizon to 0.4 at the bottom, with a little
                // blue added.
                c = c * (0.75 - 0.35 * depth) + Rgb{2, 4, 8};
                // The sun's path on the water.
                const double glint = std::exp(-std::abs(x - sunX + ripple * 2) / (8 + 50 * depth));
                if (std::sin(x * 0.3 + y * 1.7 + ripple) > 0.2) c = c + Rgb{63, 44, 22} * (0.5 * glint);
            }
            rgb[static_cast<size_t>(y * w + x)] = c;
        }
    return {"VALLEY.PCX", quantize(w, h, rgb), 640};
}

// Each 24-pixel tile holds two quarter arcs of radius half a tile, centred on opposite corners.
// Each arc meets the tile edges at their midpoints, so ribbons run on from tile to tile. A hash of
// the tile position picks which pair of corners.
Slide truchet() {
    const int w = 317, h = 197, tile = 24;
    std::vector<Rgb> rgb(static_cast<size_t>(w * h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int tx = x / tile, ty = y / tile;
            // A multiply and xor-shift hash of the tile coordinates; bit 16 picks the orientation,
            // the same for every pixel of a tile.
            uint32_t hash = static_cast<uint32_t>(tx) * 374761393u + static_cast<uint32_t>(ty) * 668265263u;
            hash = (hash ^ (hash >> 13)) * 1274126177u;
            const bool flip = (hash >> 16) & 1;
            // u and v are the pixel centre's position in the tile, in 0..1; flipping u moves the
            // arcs to the other two corners.
            double u = (x % tile + 0.5) / tile, v = (y % tile + 0.5) / tile;
            if (flip) u = 1 - u;
            // Distance to the nearer of the two quarter arcs through the tile.
            const double d1 = std::abs(std::hypot(u, v) - 0.5), d2 = std::abs(std::hypot(1 - u, 1 - v) - 0.5);
            const double d = std::min(d1, d2);
            const double band = 0.17;
            Rgb background = mix(Rgb{6, 8, 20}, Rgb{12, 6, 22}, (x + y) / static_cast<double>(w + h));
            // The ordered dither scales the background by 0.8 to 0.92, giving a fine texture.
            Rgb c = background * (0.8 + 0.4 * bayer(x, y) * 0.3);
            if (d < band) {
                // A rounded ribbon, coloured along the diagonal of the picture.
                const double profile = std::sqrt(1 - (d / band) * (d / band));
                const Rgb hue = hsv(0.92 + (x * 0.8 + y) / 520.0, 0.7, 1.0);
                c = hue * (0.25 + 0.75 * profile) + Rgb{63, 63, 63} * (0.35 * std::pow(profile, 12));
            } else if (d < band + 0.04) {
                c = Rgb{2, 2, 6};  // the ribbon's shadow edge
            }
            rgb[static_cast<size_t>(y * w + x)] = c;
        }
    // 317 is odd, so each encoded line is 318 bytes with one padding byte.
    return {"TRUCHET.PCX", quantize(w, h, rgb), w + 1};
}

struct Vec {
    double x, y, z;
};
Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec operator*(Vec a, double k) { return {a.x * k, a.y * k, a.z * k}; }
double dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec unit(Vec a) { return a * (1 / std::sqrt(dot(a, a))); }

struct Sphere {
    Vec centre;
    double radius;
    Rgb colour;
    double mirror;
};

// Each sphere's centre height equals its radius, so all four rest on the ground plane y 0. mirror
// is how much of the reflected ray trace mixes into the sphere's colour.
const Sphere kSpheres[] = {{{-1.6, 1.0, 6.5}, 1.0, {60, 14, 10}, 0.35},
                           {{0.6, 1.3, 8.0}, 1.3, {50, 52, 58}, 0.8},
                           {{2.6, 0.7, 5.6}, 0.7, {14, 44, 60}, 0.4},
                           {{-0.2, 0.45, 4.6}, 0.45, {62, 48, 10}, 0.3}};
// The unit direction toward the light. Its y is positive, so rays cast toward it never meet the
// ground.
const Vec kLight = unit({-0.6, 1.0, -0.5});

Rgb trace(Vec origin, Vec dir, int depth);

// Finds the nearest hit along dir, which must be unit length because the quadratic takes its
// leading term as 1. which is a sphere's index, -1 for the ground or -2 for nothing, and t is the
// distance. Only each sphere's nearer root is tried. Hits closer than 1e-4 are ignored, so a ray
// leaving a surface does not strike it again. The ground counts only for rays going down.
bool hitScene(Vec origin, Vec dir, double& t, int& which) {
    t = 1e30;
    which = -2;
    for (int i = 0; i < 4; ++i) {
        const Vec oc = origin - kSpheres[i].centre;
        const double b = dot(oc, dir), c = dot(oc, oc) - kSpheres[i].radius * kSpheres[i].radius;
        const double disc = b * b - c;
        if (disc < 0) continue;
        const double s = -b - std::sqrt(disc);
        if (s > 1e-4 && s < t) t = s, which = i;
    }
    if (dir.y < 0) {
        const double s = -origin.y / dir.y;
        if (s > 1e-4 && s < t) t = s, which = -1;
    }
    return which != -2;
}

// A point is shaded when a ray toward the light meets a sphere; t and which are only scratch.
bool inShadow(Vec p) {
    double t = 0;
    int which = 0;
    return hitScene(p, kLight, t, which) && which >= 0;
}

// Shades one ray. A miss gives sky, from a pinkish horizon to blue overhead by the square root of
// the ray's upward part. The ground is a checkerboard of unit squares, darkened where a sphere
// blocks the light, with an 18% mirror image. Spheres mix ambient 0.18 with shadowed diffuse
// light, blend in their reflection by mirror and add a highlight. depth counts the reflections
// still allowed.
Rgb trace(Vec origin, Vec dir, int depth) {
    double t = 0;
    int which = 0;
    if (!hitScene(origin, dir, t, which)) {
        const double up = std::max(dir.y, 0.0);
        return mix(Rgb{50, 40, 44}, Rgb{10, 22, 50}, std::pow(up, 0.5));
    }
    const Vec p = origin + dir * t;
    if (which == -1) {
        // Flooring first makes squares alternate across 0 too, since & 1 gives 1 for odd negative
        // values as well.
        const bool light = (static_cast<int>(std::floor(p.x)) + static_cast<int>(std::floor(p.z))) & 1;
        Rgb c = light ? Rgb{58, 56, 50} : Rgb{14, 20, 30};
        const double fade = std::exp(-t / 40);
        c = c * (inShadow(p) ? 0.35 : 0.9);
        if (depth > 0) c = mix(c, trace(p, Vec{dir.x, -dir.y, dir.z}, depth - 1), 0.18);
        // exp(-t / 40) fades the ground toward the sky's horizon colour, so at distance 40 about
        // 37% of the ground colour is left.
        return mix(Rgb{50, 40, 44}, c, fade);
    }
    const Sphere& s = kSpheres[which];
    const Vec n = unit(p - s.centre);
    const double diffuse = std::max(dot(n, kLight), 0.0) * (inShadow(p) ? 0.2 : 1.0);
    const Vec reflected = dir - n * (2 * dot(dir, n));
    const double specular = std::pow(std::max(dot(reflected, kLight), 0.0), 40);
    Rgb c = s.colour * (0.18 + 0.82 * diffuse);
    if (depth > 0) c = mix(c, trace(p, reflected, depth - 1), s.mirror);
    return c + Rgb{63, 63, 63} * specular;
}

// The eye sits at height 2 looking along +z. Screen offsets are divided by the height, 450, so
// pixels stay square; -0.18 tilts the view down, and 1.2 sets the field of view. For pixel (0, 0),
// the first sample aims at about (-0.71, 0.32, 1.2) before normalising.
Slide spheres() {
    const int w = 640, h = 450;
    std::vector<Rgb> rgb(static_cast<size_t>(w * h));
    const Vec eye{0, 2.0, -1.0};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Rgb sum;
            for (int k = 0; k < 4; ++k) {  // four samples per pixel
                // The samples sit at quarter offsets, a 2 x 2 grid within the pixel.
                const double sx = x + 0.25 + 0.5 * (k & 1), sy = y + 0.25 + 0.5 * (k >> 1);
                const Vec dir = unit({(sx - w / 2.0) / h, -(sy - h / 2.0) / h - 0.18, 1.2});
                sum = sum + trace(eye, dir, 3) * 0.25;
            }
            rgb[static_cast<size_t>(y * w + x)] = sum;
        }
    return {"SPHERES.PCX", quantize(w, h, rgb), 640};
}

}  // namespace

// Each picture is built on its own, with no state shared between them.
std::vector<Slide> samplePictures() { return {mandelbrot(), plasma(), valley(), truchet(), spheres()}; }

}  // namespace slides
