// The kit's process-wide state and the raw drawing steps its parts share.
// Private to draw/: programs include svga.h, text.h and mouse.h.
//
// Raw steps clip and write but do not tell the display; each public
// operation calls presented() once when it is done.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace draw::detail {

struct RegistryState {
    bool created = false;
    int capacity = 0;
    std::vector<std::vector<uint8_t>> entries;
};

struct CharState {
    int16_t x0 = 0, y0 = 0;
    uint16_t font = 0, size = 1;
};

inline constexpr int kCharStackDepth = 20;

struct KitState {
    // Geometry of the current mode; bytes per row always equals xres.
    int xres = 640, yres = 480;
    int mode = -1;  // none set yet
    uint8_t readWindow = 0, writeWindow = 0;
    uint8_t readBank = 0, writeBank = 0;
    int videoPages = 0;

    uint8_t colour = 1;
    int16_t posX = 0, posY = 0;
    uint8_t lineMode = 0;  // 0 replace, 1 XOR
    uint16_t lineWidth = 1;
    uint16_t lineStyle = 0;
    uint32_t stylePattern = 0xFFFFFFFF;

    // Font: glyphs[c * cellHeight] for c < glyphCount; other codes are blank.
    bool fontChosen = false;
    uint16_t font = 0;
    const uint8_t* glyphs = nullptr;
    int glyphCount = 0;
    int cellHeight = 16;

    // Text.
    uint16_t charSize = 1;
    int16_t originX = 0, originY = 0, lastOriginX = 0, lastOriginY = 0;
    std::array<CharState, kCharStackDepth> charStack{};
    int charTop = -1;

    // Palette of the last fade-out.
    std::array<uint8_t, 768> savedDacs{};
    uint8_t dacsSavedFlag = 0;

    RegistryState blocks, windows, himem;
};

inline KitState kit;

/// The visible page: base of the frame buffer and the current geometry.
struct Surface {
    uint8_t* base;
    int width, height;
    uint8_t* row(int y) const { return base + static_cast<size_t>(y) * static_cast<size_t>(width); }
};
Surface surface();
/// Tells the display that the frame changed.
void presented();

void fillRect(const Surface& s, int x1, int y1, int x2, int y2, uint8_t c);
void getImage(const Surface& s, uint8_t* buffer, int x, int y, int width, int height);
void putImage(const Surface& s, const uint8_t* buffer, int x, int y, int width, int height, int magnify);
void putBitPattern(const Surface& s, const uint8_t* pattern, int x, int y, int width, int height, int mode,
                   uint16_t colours);

}  // namespace draw::detail
