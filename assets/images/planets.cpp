// planets.bif: planets lit from the upper left, some with rings, drawn in
// true colour and matched to the VGA BIOS palette, which the planet show
// restores before it stamps them. Entry 0 is transparent, so black comes
// from the grey ramp.
#include "assets/images/images.h"

namespace images {
namespace {

// Builds the pictures of planets.bif: planet() paints each of the 33 x 33 pixels by treating it as
// a point on a sphere of the given radius centred on (16, 16). The point's longitude and latitude
// pick a colour from the Sphere's surface function, diffuse light dims it, and nearest() turns it
// into a palette index. An optional Ring is an ellipse in a rotated frame whose pixels can cover
// the sphere. The surfaces use noise() and fractal() with fixed seeds, so every run writes the
// same bytes.
struct Sphere {
    double radius;
    // Surface colour by longitude (-pi..pi) and latitude (-pi/2..pi/2).
    std::function<Rgb(double lon, double lat)> surface;
};

struct Ring {
    double inner, outer, tilt, angle;  // tilt: minor / major axis; angle in radians
    std::function<Rgb(double rho)> colour;
};

// Nearly unit length (0.3025 + 0.25 + 0.4489 ≈ 1): left, up on screen and toward the viewer.
const double kLight[3] = {-0.55, -0.5, 0.67};

double diffuse(double nx, double ny, double nz) {
    return std::max(0.0, nx * kLight[0] + ny * kLight[1] + nz * kLight[2]);
}

Picture planet(const uint8_t (&dac)[256][3], const Sphere& s, const Ring* ring = nullptr) {
    Picture p;
    // The search starts at 1 because paint() stores nothing for 0, so every planet pixel stays
    // visible.
    auto colour = [&dac](Rgb c) { return nearest(dac, c, 1, 247); };
    p.paint([&](double x, double y) -> uint8_t {
        const double dx = x - 16, dy = y - 16;
        const double nx = dx / s.radius, ny = dy / s.radius, n2 = nx * nx + ny * ny;
        bool ringHere = false, ringInFront = false;
        double rho = 0;
        if (ring != nullptr) {
            // Rotating by the ring's angle and dividing v by tilt makes rho an elliptic radius:
            // with tilt 0.34, u = 0 and v = 4 give rho ≈ 11.8, inside Saturn's 11.5..16.4.
            const double u = dx * std::cos(ring->angle) + dy * std::sin(ring->angle);
            const double v = -dx * std::sin(ring->angle) + dy * std::cos(ring->angle);
            rho = std::hypot(u, v / ring->tilt);
            ringHere = rho >= ring->inner && rho <= ring->outer;
            // Screen y grows downward, so the lower half of the ellipse counts as the near side.
            ringInFront = v > 0;
        }
        // The near half covers the planet; the far half shows only outside the disc.
        if (ringHere && (ringInFront || n2 > 1)) {
            const Rgb c = ring->colour(rho);
            // The half behind the planet is a little darker.
            return colour(ringInFront ? c : scale(c, 0.75));
        }
        if (n2 > 1) return 0;
        const double nz = std::sqrt(1 - n2);
        // lon is 0 at the point facing the viewer and lat grows downward. The clamp keeps asin in
        // range when rounding pushes ny past 1. The centre pixel gives nz = 1 and light = 0.1 +
        // 0.9 * 0.67 ≈ 0.70.
        const double lon = std::atan2(nx, nz), lat = std::asin(std::clamp(ny, -1.0, 1.0));
        // The 0.1 floor keeps the side away from the light from going fully dark.
        const double light = 0.1 + 0.9 * diffuse(nx, ny, nz);
        return colour(scale(s.surface(lon, lat), light));
    });
    return p;
}

Rgb earth(double lon, double lat) {
    const double land = fractal(lon * 2.2 + 5, lat * 2.2 + 5, 11);
    const double cloud = fractal(lon * 3 + 1, lat * 4 + 9, 23);
    Rgb c = land > 0.56 ? (land > 0.7 ? Rgb{44, 38, 20} : Rgb{16, 38, 12}) : Rgb{8, 20, 52};
    // Past about 1.2 radians of latitude, polar ice replaces land and sea before clouds are laid
    // over it.
    if (std::abs(lat) > 1.2) c = {58, 60, 63};
    if (cloud > 0.62) c = mix(c, {62, 62, 63}, 0.8);
    return c;
}

Rgb mars(double lon, double lat) {
    const double dark = fractal(lon * 2.5, lat * 2.5, 31);
    if (lat < -1.25) return {60, 58, 56};
    return dark > 0.58 ? Rgb{30, 12, 6} : mix({52, 24, 10}, {58, 34, 16}, dark);
}

// The stripes follow latitude; noise bends them a little along longitude.
Rgb banded(double lat, double lon, uint32_t seed, Rgb a, Rgb b, double bands) {
    const double wobble = 0.6 * noise(lon * 2 + 3, lat * 6, seed);
    return mix(a, b, 0.5 + 0.5 * std::sin(lat * bands + wobble * 3));
}

Rgb jupiter(double lon, double lat) {
    const double spot = std::hypot((lon - 0.5) / 0.45, (lat - 0.35) / 0.18);
    if (spot < 1) return mix({54, 20, 12}, {46, 26, 18}, spot);
    return banded(lat, lon, 41, {58, 52, 42}, {40, 26, 16}, 9);
}

Rgb saturn(double lon, double lat) { return banded(lat, lon, 53, {56, 50, 32}, {46, 38, 22}, 7); }

Rgb neptune(double lon, double lat) {
    const double spot = std::hypot((lon + 0.6) / 0.35, (lat + 0.3) / 0.15);
    if (spot < 1) return {6, 10, 34};
    return banded(lat, lon, 61, {14, 26, 58}, {26, 40, 62}, 6);
}

Rgb moon(double lon, double lat) {
    // Craters: darker rims, a lighter floor, on a mottled grey.
    static const double kCraters[6][3] = {{0.3, -0.4, 0.3},  {-0.5, 0.2, 0.22},  {0.6, 0.5, 0.18},
                                          {-0.2, 0.7, 0.15}, {-0.9, -0.5, 0.25}, {0.9, -0.1, 0.12}};
    const Rgb base = mix({30, 30, 31}, {46, 46, 46}, fractal(lon * 3, lat * 3, 71));
    // The first crater that covers the point decides it: the inner three quarters are lighter, the
    // rim darker.
    for (const auto& c : kCraters) {
        const double d = std::hypot(lon - c[0], lat - c[1]) / c[2];
        if (d < 0.75) return scale(base, 1.12);
        if (d < 1) return scale(base, 0.62);
    }
    return base;
}

Rgb uranus(double lon, double lat) { return banded(lat, lon, 83, {30, 52, 54}, {38, 58, 58}, 4); }

Rgb violet(double lon, double lat) { return banded(lat, lon, 97, {44, 18, 40}, {58, 36, 30}, 8); }

}  // namespace

std::vector<Picture> planets(const uint8_t (&dac)[256][3]) {
    // Fields in order are inner, outer, tilt and angle; the colour blend runs from 0 at rho 11.5
    // to about 0.98 at the outer edge.
    const Ring saturnRing{11.5, 16.4, 0.34, -0.25, [](double rho) {
                              if (rho > 14.1 && rho < 14.8) return Rgb{10, 10, 10};  // the gap
                              return mix({56, 50, 36}, {40, 34, 24}, (rho - 11.5) / 5);
                          }};
    const Ring uranusRing{13.0, 15.6, 0.22, 1.25, [](double) { return Rgb{44, 54, 58}; }};
    const Ring violetRing{12.0, 16.4, 0.45, 0.35, [](double rho) {
                              return rho < 14 ? Rgb{50, 40, 56} : Rgb{58, 34, 24};
                          }};
    // Picture index in the file is the position in this list.
    return {
        planet(dac, {15.5, earth}),
        planet(dac, {13, mars}),
        planet(dac, {10, saturn}, &saturnRing),
        planet(dac, {15.5, jupiter}),
        planet(dac, {14, neptune}),
        planet(dac, {14.5, moon}),
        planet(dac, {10.5, uranus}, &uranusRing),
        planet(dac, {10.5, violet}, &violetRing),
    };
}

}  // namespace images
