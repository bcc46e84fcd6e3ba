/*
 * Maps a cell height to its BIOS glyph table; any other height yields null.
 */
#include "pc/bios_fonts.h"

namespace pc {

const unsigned char* biosFont(int cellHeight) {
    switch (cellHeight) {
    case 8: return kBiosFont8x8;
    case 14: return kBiosFont8x14;
    case 16: return kBiosFont8x16;
    default: return nullptr;
    }
}

}  // namespace pc
