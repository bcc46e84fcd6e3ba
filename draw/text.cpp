// Text drawing from the BIOS character sets.
#include "draw/text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "draw/state.h"

using draw::detail::kit;
using draw::detail::presented;
using draw::detail::Surface;
using draw::detail::surface;

namespace {

// SV_putstringxy uses Size1 or Enlarged depending on the character size; SV_putchar always uses
// Char.
enum class Rule {
    Size1,     // a set bit always writes the ink
    Enlarged,  // with a background, a pixel whose colour would be 0 is left
    Char,      // a pixel whose colour would be 0 is never written
};

// Codes at or beyond glyphCount draw blank; with set 4, codes 128..255 are blank.
const uint8_t* glyphRows(uint8_t code) {
    if (code >= kit.glyphCount) return nullptr;  // a blank glyph
    return kit.glyphs + static_cast<size_t>(code) * static_cast<size_t>(kit.cellHeight);
}

// The colour's low byte is the ink and its high byte the background; a background of 0 leaves
// unset bits untouched. Each glyph bit becomes an n x n block, and cell rows wholly above the
// screen are skipped while the first row below it ends the loop.
void drawGlyph(const Surface& s, uint8_t code, int x, int y, uint16_t colour, Rule rule) {
    const uint8_t ink = static_cast<uint8_t>(colour & 0xFF), back = static_cast<uint8_t>(colour >> 8);
    const uint8_t* rows = glyphRows(code);
    const int n = kit.charSize;
    for (int r = 0; r < kit.cellHeight; ++r) {
        const int top = y + r * n;
        if (top >= s.height) break;
        if (top + n <= 0) continue;
        const uint8_t bits = rows != nullptr ? rows[r] : 0;
        for (int b = 0; b < 8; ++b) {
            const bool set = (bits & (0x80 >> b)) != 0;
            if (!set && back == 0) continue;
            const uint8_t v = set ? ink : back;
            // With ink 0: Size1 writes 0 for set bits, Enlarged with a background skips them, Char
            // always skips them.
            if (v == 0 && (rule == Rule::Char || (rule == Rule::Enlarged && back != 0))) continue;
            const int left = x + b * n;
            // Size 1 writes one pixel with its own clipping; larger blocks go through fillRect,
            // which clips.
            if (n == 1) {
                if (left >= 0 && left < s.width && top >= 0) s.row(top)[left] = v;
            } else {
                draw::detail::fillRect(s, left, top, left + n - 1, top + n - 1, v);
            }
        }
    }
}

}  // namespace

// A size of 0 becomes 1.
void SV_setcharsize(uint16_t n) { kit.charSize = n == 0 ? 1 : n; }
int SV_getcharsize() { return kit.charSize; }
int SV_charwidth() { return 8 * kit.charSize; }
int SV_charht() { return kit.cellHeight * kit.charSize; }

// The first character is always drawn, clipped; drawing stops before any cell that would cross the
// right edge. Width 320, x = 300: cells at 300 and 308 are drawn, then 316 + 8 exceeds 320.
void SV_putstringxy(const char* s, int16_t x, int16_t y, uint16_t colour) {
    const Surface surf = surface();
    const int step = SV_charwidth();
    const Rule rule = kit.charSize == 1 ? Rule::Size1 : Rule::Enlarged;
    int cx = x;
    for (const char* p = s; *p != '\0'; ++p) {
        drawGlyph(surf, static_cast<uint8_t>(*p), cx, y, colour, rule);
        cx += step;
        if (cx + step > surf.width) break;
    }
    presented();
}

// A character whose cell crosses the right edge is not drawn at all.
void SV_putchar(uint16_t c, int16_t x, int16_t y, uint16_t colour) {
    const Surface surf = surface();
    if (x + SV_charwidth() > surf.width) return;
    drawGlyph(surf, static_cast<uint8_t>(c), x, y, colour, Rule::Char);
    presented();
}

// The width is computed in 64 bits and capped at INT32_MAX.
int SV_stringwidth(const char* s) {
    const int64_t w = static_cast<int64_t>(std::strlen(s)) * SV_charwidth();
    return static_cast<int>(std::min<int64_t>(w, INT32_MAX));
}

// Fills count cells, one cell high, from the current position, in the background byte when nonzero
// and otherwise the ink.
void SV_clearstring(int16_t count, uint16_t colour) {
    if (count <= 0) return;
    const uint8_t fill = static_cast<uint8_t>((colour >> 8) != 0 ? colour >> 8 : colour & 0xFF);
    // Wide cells can end far beyond the screen; the fill clips.
    const int64_t right = std::min<int64_t>(kit.posX + int64_t{count} * SV_charwidth() - 1, INT32_MAX);
    const int64_t bottom = std::min<int64_t>(kit.posY + int64_t{SV_charht()} - 1, INT32_MAX);
    draw::detail::fillRect(surface(), kit.posX, kit.posY, static_cast<int>(right), static_cast<int>(bottom), fill);
    presented();
}

// Only an origin on the screen is taken; the previous origin becomes the last origin.
int SV_setcharorigin(int16_t x0, int16_t y0) {
    if (x0 < 0 || x0 > SV_xmax() || y0 < 0 || y0 > SV_ymax()) return -1;
    kit.lastOriginX = kit.originX;
    kit.lastOriginY = kit.originY;
    kit.originX = x0;
    kit.originY = y0;
    return 0;
}

int SV_charx0() { return kit.originX; }
int SV_chary0() { return kit.originY; }
int SV_lastcharx0() { return kit.lastOriginX; }
int SV_lastchary0() { return kit.lastOriginY; }

// Saves beyond the 20-entry depth are dropped without notice.
void SV_savecharstate() {
    if (kit.charTop + 1 >= draw::detail::kCharStackDepth) return;
    kit.charStack[static_cast<size_t>(++kit.charTop)] = {kit.originX, kit.originY, kit.font, kit.charSize};
}

// The font is re-selected only when it differs; the saved size is set after it, so the saved size
// is what stays in force.
void SV_restorecharstate() {
    if (kit.charTop < 0) return;
    const draw::detail::CharState& st = kit.charStack[static_cast<size_t>(kit.charTop--)];
    kit.originX = st.x0;
    kit.originY = st.y0;
    if (st.font != kit.font) SV_setfont(st.font);
    kit.charSize = st.size;
}
