// The character sets of the IBM PC BIOS (code page 437) in the three cell
// heights the video BIOS offers: 8x8 (CGA, INT 10h AX=1123h), 8x14 (EGA,
// AX=1122h) and 8x16 (VGA, AX=1124h). The tables are generated at build time by
// tools/fontgen from the system's console fonts.
#pragma once

namespace pc {

// Glyph c of a set with cell height H occupies bytes [c*H, c*H + H): one byte
// per pixel row, top row first, most significant bit = leftmost pixel.
extern const unsigned char kBiosFont8x8[256 * 8];
extern const unsigned char kBiosFont8x14[256 * 14];
extern const unsigned char kBiosFont8x16[256 * 16];

/** Glyph table of the BIOS character set with the given cell height (8, 14 or 16);
 *  256 glyphs of height bytes each, glyph c at c*height. Returns nullptr for other heights. */
const unsigned char* biosFont(int cellHeight);

}  // namespace pc
