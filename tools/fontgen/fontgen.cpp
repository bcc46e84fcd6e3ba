// fontgen: writes the IBM PC BIOS character sets (code page 437, all 256 codes,
// cells of 8x8, 8x14 and 8x16 pixels) as C++ arrays for pc/bios_fonts.h.
//
// Usage: fontgen OUT.cpp FONTDIR
//
// The glyphs come from the VGA-style Linux console fonts of Debian's
// console-setup (FONTDIR/<Set>-VGA<H>.psf.gz, package console-setup-linux).
// Each CP437 code is translated to Unicode and looked up through the fonts'
// Unicode tables: Uni2-VGA<H> first, then its siblings of the same height. A
// 14-row glyph no 14-row font has is cut out of the 16-row one. The symbols
// that none of the fonts carries, or that they get wrong, are drawn from small
// bitmaps kept in this file; the codes concerned are listed on stderr.

#include <zlib.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kCodes = 256;
constexpr int kHeights[] = {8, 14, 16};

// ---------------------------------------------------------------------------
// Code page 437 -> Unicode

// Code point of every CP437 code as shown on screen: the control range holds
// the IBM graphic symbols, 0x7F is the house, 0xFF the no-break space.
constexpr std::array<char32_t, kCodes> kCp437 = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 00
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 10
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,  // 20
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,  // 30
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,  // 40
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,  // 50
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,  // 60
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,  // 70
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Other code points that show the same symbol, tried when no font has the
// standard one. Fonts often carry the side triangles only as U+25B6 / U+25C0,
// and the no-break space only as the plain space.
const std::map<int, std::vector<char32_t>> kAlternates = {
    {0x10, {0x25B6, 0x25B8}},
    {0x11, {0x25C0, 0x25C2}},
    {0xE1, {0x03B2}},
    {0xE4, {0x2211}},
    {0xE6, {0x03BC}},
    {0xEA, {0x2126}},
    {0xED, {0x03D5}},
    {0xEE, {0x2208}},
    {0xF9, {0x00B7}},
    {0xFF, {0x0020}},
};

// ---------------------------------------------------------------------------
// Glyphs drawn here, for symbols the console fonts lack or get wrong (see
// kUnreliable). Each has an 8-row design; the side triangles, which are rare in
// console fonts of any height, also have a 16-row one. A 14-row cell takes the
// 16-row design without its first and last row; otherwise the 8-row design is
// stretched to the cell (nearest row).

struct Drawing {
    int code;
    std::array<const char*, 8> rows;    // '#' = ink
    std::array<const char*, 16> tall{};  // empty when there is no tall design
};

const Drawing kDrawings[] = {
    {0x01, {".######.", "#......#", "#.#..#.#", "#......#", "#.####.#", "#..##..#", "#......#", ".######."}},
    {0x02, {".######.", "########", "##.##.##", "########", "##....##", "###..###", "########", ".######."}},
    {0x03, {".##.##..", "#######.", "#######.", "#######.", ".#####..", "..###...", "...#....", "........"}},
    {0x04, {"...#....", "..###...", ".#####..", "#######.", ".#####..", "..###...", "...#....", "........"}},
    {0x05, {"..###...", "..###...", "##.#.##.", "#######.", "##.#.##.", "...#....", "..###...", "........"}},
    {0x06, {"...#....", "..###...", ".#####..", "#######.", "#######.", "...#....", "..###...", "........"}},
    {0x07, {"........", "........", "...##...", "..####..", "..####..", "...##...", "........", "........"}},
    {0x08, {"########", "########", "###..###", "##....##", "##....##", "###..###", "########", "########"}},
    {0x09, {"........", "..####..", ".##..##.", ".#....#.", ".#....#.", ".##..##.", "..####..", "........"}},
    {0x0A, {"########", "##....##", "#..##..#", "#.####.#", "#.####.#", "#..##..#", "##....##", "########"}},
    {0x0B, {"....####", ".....###", "....##.#", ".####...", "##..##..", "##..##..", "##..##..", ".####..."}},
    {0x0C, {"..####..", ".##..##.", ".##..##.", ".##..##.", "..####..", "...##...", ".######.", "...##..."}},
    {0x0D, {"..######", "..##..##", "..######", "..##....", "..##....", ".###....", "####....", "###....."}},
    {0x0E, {".#######", ".##...##", ".#######", ".##...##", ".##...##", ".##..###", "###..##.", "##......"}},
    {0x0F, {"#..##..#", ".#.##.#.", "..####..", "###..###", "###..###", "..####..", ".#.##.#.", "#..##..#"}},
    {0x10,
     {"#.......", "###.....", "#####...", "#######.", "#####...", "###.....", "#.......", "........"},
     {"........", "#.......", "##......", "###.....", "####....", "#####...", "######..", "#######.",
      "######..", "#####...", "####....", "###.....", "##......", "#.......", "........", "........"}},
    {0x11,
     {"......#.", "....###.", "..#####.", "#######.", "..#####.", "....###.", "......#.", "........"},
     {"........", "......#.", ".....##.", "....###.", "...####.", "..#####.", ".######.", "#######.",
      ".######.", "..#####.", "...####.", "....###.", ".....##.", "......#.", "........", "........"}},
    {0x12, {"...##...", "..####..", ".######.", "...##...", "...##...", ".######.", "..####..", "...##..."}},
    {0x13, {".##..##.", ".##..##.", ".##..##.", ".##..##.", ".##..##.", "........", ".##..##.", "........"}},
    {0x14, {".#######", "##.##.##", "##.##.##", ".####.##", "...##.##", "...##.##", "...##.##", "........"}},
    {0x15, {"..####..", ".##.....", "..###...", ".##.##..", "..###...", "....##..", ".####...", "........"}},
    {0x16, {"........", "........", "........", "........", "#######.", "#######.", "#######.", "........"}},
    {0x17, {"...##...", "..####..", ".######.", "...##...", ".######.", "..####..", "...##...", "########"}},
    {0x18, {"...##...", "..####..", ".######.", "...##...", "...##...", "...##...", "...##...", "........"}},
    {0x19, {"...##...", "...##...", "...##...", "...##...", ".######.", "..####..", "...##...", "........"}},
    {0x1A, {"........", "....##..", ".....##.", "#######.", ".....##.", "....##..", "........", "........"}},
    {0x1B, {"........", "..##....", ".##.....", "#######.", ".##.....", "..##....", "........", "........"}},
    {0x1C, {"........", "........", "##......", "##......", "##......", "#######.", "........", "........"}},
    {0x1D, {"........", "..#..#..", ".##..##.", "########", ".##..##.", "..#..#..", "........", "........"}},
    {0x1E, {"........", "...#....", "..###...", ".#####..", "#######.", "#######.", "........", "........"}},
    {0x1F, {"........", "#######.", "#######.", ".#####..", "..###...", "...#....", "........", "........"}},
    {0x7F, {"........", "...#....", "..###...", ".##.##..", "##...##.", "##...##.", "#######.", "........"}},
    {0x9E, {"####....", "##.##...", "##.##.#.", "####.###", "##....#.", "##....#.", "##....##", "........"}},
    {0xA9, {"........", "........", "........", "######..", "##......", "##......", "........", "........"}},
    {0xB5, {"...##...", "...##...", "#####...", "...##...", "#####...", "...##...", "...##...", "...##..."}},
    {0xB6, {"..##.##.", "..##.##.", "..##.##.", "..##.##.", "####.##.", "..##.##.", "..##.##.", "..##.##."}},
    {0xB7, {"........", "........", "........", "........", "#######.", "..##.##.", "..##.##.", "..##.##."}},
    {0xB8, {"........", "........", "#####...", "...##...", "#####...", "...##...", "...##...", "...##..."}},
    {0xBD, {"..##.##.", "..##.##.", "..##.##.", "..##.##.", "#######.", "........", "........", "........"}},
    {0xBE, {"...##...", "...##...", "#####...", "...##...", "#####...", "........", "........", "........"}},
    {0xC6, {"...##...", "...##...", "...#####", "...##...", "...#####", "...##...", "...##...", "...##..."}},
    {0xC7, {"..##.##.", "..##.##.", "..##.##.", "..##.##.", "..##.###", "..##.##.", "..##.##.", "..##.##."}},
    {0xCF, {"...##...", "...##...", "########", "........", "########", "........", "........", "........"}},
    {0xD0, {"..##.##.", "..##.##.", "..##.##.", "..##.##.", "########", "........", "........", "........"}},
    {0xD1, {"........", "........", "########", "........", "########", "...##...", "...##...", "...##..."}},
    {0xD2, {"........", "........", "........", "........", "########", "..##.##.", "..##.##.", "..##.##."}},
    {0xD3, {"..##.##.", "..##.##.", "..##.##.", "..##.##.", "..######", "........", "........", "........"}},
    {0xD4, {"...##...", "...##...", "...#####", "...##...", "...#####", "........", "........", "........"}},
    {0xD5, {"........", "........", "...#####", "...##...", "...#####", "...##...", "...##...", "...##..."}},
    {0xD6, {"........", "........", "........", "........", "..######", "..##.##.", "..##.##.", "..##.##."}},
    {0xD7, {"..##.##.", "..##.##.", "..##.##.", "..##.##.", "########", "..##.##.", "..##.##.", "..##.##."}},
    {0xD8, {"...##...", "...##...", "########", "...##...", "########", "...##...", "...##...", "...##..."}},
    {0xE0, {"........", "........", ".###.##.", "##.###..", "##..##..", "##.###..", ".###.##.", "........"}},
    {0xE2, {"#######.", "##...##.", "##......", "##......", "##......", "##......", "##......", "........"}},
    {0xE3, {"........", "#######.", ".##.##..", ".##.##..", ".##.##..", ".##.##..", ".##.##..", "........"}},
    {0xE4, {"#######.", "##...##.", ".##.....", "..##....", ".##.....", "##...##.", "#######.", "........"}},
    {0xE5, {"........", "........", ".######.", "##.##...", "##.##...", "##.##...", ".###....", "........"}},
    {0xE7, {"........", "........", ".######.", "##.##...", "...##...", "...##...", "...###..", "........"}},
    {0xE8, {"######..", "..##....", ".####...", "##..##..", "##..##..", ".####...", "..##....", "######.."}},
    {0xE9, {"..###...", ".##.##..", "##...##.", "#######.", "##...##.", ".##.##..", "..###...", "........"}},
    {0xEA, {"..###...", ".##.##..", "##...##.", "##...##.", ".##.##..", ".##.##..", "###.###.", "........"}},
    {0xEB, {"..####..", ".##.....", "..##....", ".#####..", "##..##..", "##..##..", ".####...", "........"}},
    {0xEC, {"........", "........", ".##.##..", "#..#..#.", "#..#..#.", ".##.##..", "........", "........"}},
    {0xED, {"......#.", ".....##.", ".######.", "##.##.##", "##.##.##", ".######.", ".##.....", "##......"}},
    {0xEE, {"..###...", ".##.....", "##......", "#####...", "##......", ".##.....", "..###...", "........"}},
    {0xEF, {"........", "..####..", ".##..##.", ".##..##.", ".##..##.", ".##..##.", ".##..##.", "........"}},
    {0xF0, {"........", ".######.", "........", ".######.", "........", ".######.", "........", "........"}},
    {0xFC, {"####....", "##.##...", "##.##...", "##.##...", "........", "........", "........", "........"}},
};

uint8_t rowBits(const char* row) {
    uint8_t byte = 0;
    for (int x = 0; x < 8; ++x)
        if (row[x] == '#') byte |= uint8_t(0x80 >> x);
    return byte;
}

// The drawing for `code` in a cell of `height` rows, or nothing.
std::optional<std::vector<uint8_t>> drawnGlyph(int code, int height) {
    for (const Drawing& d : kDrawings) {
        if (d.code != code) continue;
        std::vector<uint8_t> glyph(size_t(height), 0);
        if (d.tall[0] && (height == 16 || height == 14)) {
            const int skip = (16 - height) / 2;
            for (int row = 0; row < height; ++row) glyph[size_t(row)] = rowBits(d.tall[size_t(row + skip)]);
        } else {
            for (int row = 0; row < height; ++row)
                glyph[size_t(row)] = rowBits(d.rows[size_t((row * 8 + 4) / height)]);
        }
        return glyph;
    }
    return std::nullopt;
}

// ---------------------------------------------------------------------------
// PC Screen Font files

struct Font {
    std::string name;  // file name without .psf.gz
    int height = 0;
    int glyphCount = 0;
    std::vector<uint8_t> bitmaps;               // glyphCount * height bytes
    std::unordered_map<char32_t, int> glyphOf;  // character -> glyph index

    const uint8_t* find(char32_t cp) const {
        auto it = glyphOf.find(cp);
        return it == glyphOf.end() ? nullptr : &bitmaps[size_t(it->second) * size_t(height)];
    }
};

// gzread passes uncompressed files through unchanged, so plain .psf works too.
std::optional<std::vector<uint8_t>> readFile(const fs::path& path) {
    gzFile file = gzopen(path.c_str(), "rb");
    if (!file) return std::nullopt;
    std::vector<uint8_t> data;
    std::vector<uint8_t> chunk(1 << 16);
    for (;;) {
        int n = gzread(file, chunk.data(), unsigned(chunk.size()));
        if (n < 0) {
            gzclose(file);
            return std::nullopt;
        }
        if (n == 0) break;
        data.insert(data.end(), chunk.begin(), chunk.begin() + n);
    }
    gzclose(file);
    return data;
}

uint32_t le32(const std::vector<uint8_t>& d, size_t at) {
    return uint32_t(d[at]) | uint32_t(d[at + 1]) << 8 | uint32_t(d[at + 2]) << 16 |
           uint32_t(d[at + 3]) << 24;
}

// Collects one glyph's entry of the Unicode table. An entry lists first the
// character the glyph was drawn for, then characters it merely stands in for
// (the ─ glyph also serves for ═, → for ►), then, after a separator, multi-
// character sequences. Only the first character is taken: a stand-in must not
// hide a real glyph that a sibling font has.
class EntryReader {
public:
    explicit EntryReader(Font& font) : font_(font) {}
    void character(char32_t cp) {
        if (!taken_ && !inSequences_ && glyph_ < font_.glyphCount) font_.glyphOf.emplace(cp, glyph_);
        taken_ = true;
    }
    void sequences() { inSequences_ = true; }
    void endOfEntry() {
        ++glyph_;
        taken_ = inSequences_ = false;
    }
    bool done() const { return glyph_ >= font_.glyphCount; }

private:
    Font& font_;
    int glyph_ = 0;
    bool taken_ = false, inSequences_ = false;
};

// PSF1: 4-byte header; Unicode table of UCS-2 little-endian values, 0xFFFE
// starting the sequences of an entry, 0xFFFF ending the entry.
bool parsePsf1(const std::vector<uint8_t>& d, Font& font, std::string& error) {
    constexpr uint8_t kMode512 = 0x01, kModeHasTab = 0x02, kModeSeq = 0x04;
    const uint8_t mode = d[2];
    font.height = d[3];
    font.glyphCount = (mode & kMode512) ? 512 : 256;
    const size_t glyphBytes = size_t(font.glyphCount) * size_t(font.height);
    if (font.height == 0 || d.size() < 4 + glyphBytes) {
        error = "truncated PSF1 glyph data";
        return false;
    }
    font.bitmaps.assign(d.begin() + 4, d.begin() + ptrdiff_t(4 + glyphBytes));
    if (!(mode & (kModeHasTab | kModeSeq))) {
        error = "no Unicode table";
        return false;
    }
    EntryReader reader(font);
    for (size_t at = 4 + glyphBytes; at + 1 < d.size() && !reader.done(); at += 2) {
        const char32_t v = char32_t(d[at]) | char32_t(d[at + 1]) << 8;
        if (v == 0xFFFF)
            reader.endOfEntry();
        else if (v == 0xFFFE)
            reader.sequences();
        else
            reader.character(v);
    }
    return true;
}

// PSF2: 32-byte header of little-endian words; Unicode table in UTF-8, byte
// 0xFE starting the sequences of an entry, 0xFF ending the entry.
bool parsePsf2(const std::vector<uint8_t>& d, Font& font, std::string& error) {
    constexpr uint32_t kHasUnicodeTable = 0x01;
    if (d.size() < 32) {
        error = "truncated PSF2 header";
        return false;
    }
    const uint32_t headerSize = le32(d, 8), flags = le32(d, 12), length = le32(d, 16),
                   charSize = le32(d, 20), height = le32(d, 24), width = le32(d, 28);
    if (width != 8 || height == 0 || height > 64 || charSize != height || length == 0 || length > 65536) {
        error = "not an 8-pixel-wide font (width " + std::to_string(width) + ")";
        return false;
    }
    font.height = int(height);
    font.glyphCount = int(length);
    const size_t glyphBytes = size_t(length) * charSize;
    if (headerSize < 32 || d.size() < headerSize + glyphBytes) {
        error = "truncated PSF2 glyph data";
        return false;
    }
    font.bitmaps.assign(d.begin() + headerSize, d.begin() + ptrdiff_t(headerSize + glyphBytes));
    if (!(flags & kHasUnicodeTable)) {
        error = "no Unicode table";
        return false;
    }
    EntryReader reader(font);
    size_t at = headerSize + glyphBytes;
    while (at < d.size() && !reader.done()) {
        const uint8_t lead = d[at];
        if (lead == 0xFF || lead == 0xFE) {
            lead == 0xFF ? reader.endOfEntry() : reader.sequences();
            ++at;
            continue;
        }
        int extra;
        char32_t cp;
        if (lead < 0x80) {
            extra = 0;
            cp = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1;
            cp = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2;
            cp = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3;
            cp = lead & 0x07;
        } else {
            error = "bad UTF-8 in Unicode table";
            return false;
        }
        if (at + size_t(extra) >= d.size()) {
            error = "truncated Unicode table";
            return false;
        }
        for (int i = 1; i <= extra; ++i) {
            const uint8_t cont = d[at + size_t(i)];
            if ((cont & 0xC0) != 0x80) {
                error = "bad UTF-8 in Unicode table";
                return false;
            }
            cp = cp << 6 | (cont & 0x3F);
        }
        at += size_t(extra) + 1;
        reader.character(cp);
    }
    return true;
}

std::optional<Font> loadFont(const fs::path& path) {
    Font font;
    font.name = path.filename().string();
    font.name = font.name.substr(0, font.name.find(".psf"));
    const auto data = readFile(path);
    if (!data) {
        std::fprintf(stderr, "fontgen: cannot read %s\n", path.c_str());
        return std::nullopt;
    }
    std::string error;
    bool ok;
    if (data->size() >= 4 && (*data)[0] == 0x36 && (*data)[1] == 0x04) {
        ok = parsePsf1(*data, font, error);
    } else if (data->size() >= 4 && le32(*data, 0) == 0x864AB572) {
        ok = parsePsf2(*data, font, error);
    } else {
        ok = false;
        error = "not a PSF font";
    }
    if (!ok) {
        std::fprintf(stderr, "fontgen: skipping %s: %s\n", path.c_str(), error.c_str());
        return std::nullopt;
    }
    return font;
}

// The VGA fonts of one cell height, "<Set>-VGA<H>.psf[.gz]", best first: Uni2
// (the general Latin, box and symbol set), then the sets closest to its
// designs, then the others in name order. The Terminus fonts
// ("...TerminusBoldVGA<H>") have a different design and are left out by the
// pattern.
std::vector<Font> loadFonts(const fs::path& dir, int height) {
    static const std::vector<std::string> kPreferred = {
        "Uni2", "Uni1", "Uni3", "FullCyrSlav", "CyrSlav", "CyrKoi", "Lat15", "FullGreek", "Greek",
    };
    const std::string tail = "-VGA" + std::to_string(height);
    std::vector<std::string> sets;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        const std::string name = entry.path().filename().string();
        for (std::string_view ext : {".psf.gz", ".psf"}) {
            const std::string suffix = tail + std::string(ext);
            if (name.size() > suffix.size() && name.ends_with(suffix)) {
                sets.push_back(name.substr(0, name.size() - suffix.size()));
                break;
            }
        }
    }
    auto rank = [](const std::string& set) {
        return std::find(kPreferred.begin(), kPreferred.end(), set) - kPreferred.begin();
    };
    std::sort(sets.begin(), sets.end(), [&](const std::string& a, const std::string& b) {
        return rank(a) != rank(b) ? rank(a) < rank(b) : a < b;
    });
    sets.erase(std::unique(sets.begin(), sets.end()), sets.end());

    std::vector<Font> fonts;
    for (const std::string& set : sets) {
        fs::path path = dir / (set + tail + ".psf.gz");
        if (!fs::exists(path)) path = dir / (set + tail + ".psf");
        if (auto font = loadFont(path); font && font->height == height) fonts.push_back(std::move(*font));
    }
    return fonts;
}

// ---------------------------------------------------------------------------
// Assembling a character set

// Characters the console fonts get wrong, treated as missing: the 8-row fonts
// hold bitmaps of other characters under these Greek letters (α is a copy of
// ß, π of ≡, φ of ÷, Σ and Φ are box pieces ...) and draw the box pieces that
// mix single and double lines with 1-pixel lines that do not meet the 2-pixel
// lines of the other pieces; the 14-row fonts show a © for ⁿ.
struct Unreliable {
    int height;
    char32_t cp;
};
constexpr Unreliable kUnreliable[] = {
    {8, 0x03B1}, {8, 0x0393}, {8, 0x03C0}, {8, 0x03A3}, {8, 0x03C3}, {8, 0x03C4},
    {8, 0x03A6}, {8, 0x0398}, {8, 0x03A9}, {8, 0x03B4}, {8, 0x03C6}, {8, 0x03B5},
    {8, 0x2561}, {8, 0x2562}, {8, 0x2556}, {8, 0x2555}, {8, 0x255C}, {8, 0x255B},
    {8, 0x255E}, {8, 0x255F}, {8, 0x2567}, {8, 0x2568}, {8, 0x2564}, {8, 0x2565},
    {8, 0x2559}, {8, 0x2558}, {8, 0x2552}, {8, 0x2553}, {8, 0x256B}, {8, 0x256A},
    {14, 0x207F},
};

bool blank(const uint8_t* glyph, int height) {
    return std::all_of(glyph, glyph + height, [](uint8_t row) { return row == 0; });
}

// The font's glyph for `cp` as a glyph for CP437 `code`, or nullptr. Some
// fonts have empty glyphs for characters they do not really carry (¶ in the
// 14-row Uni2); those only count for the blank codes.
const uint8_t* usableGlyph(const Font& font, char32_t cp, int code) {
    for (const Unreliable& u : kUnreliable)
        if (u.height == font.height && u.cp == cp) return nullptr;
    const uint8_t* glyph = font.find(cp);
    if (glyph && blank(glyph, font.height) && code != 0x20 && code != 0xFF) return nullptr;
    return glyph;
}

// First usable glyph for `code` in `fonts`, trying the standard code point in
// every font before any alternate.
const uint8_t* findGlyph(int code, const std::vector<Font>& fonts, const Font** from) {
    std::vector<char32_t> points = {kCp437[size_t(code)]};
    if (auto it = kAlternates.find(code); it != kAlternates.end())
        points.insert(points.end(), it->second.begin(), it->second.end());
    for (char32_t cp : points)
        for (const Font& font : fonts)
            if (const uint8_t* glyph = usableGlyph(font, cp, code)) {
                *from = &font;
                return glyph;
            }
    return nullptr;
}

// First row of the 14-row window cut out of a 16-row glyph: the topmost one
// that loses the least ink. The 14- and 16-row designs mostly share their top
// rows, so this keeps cut glyphs on the baseline of the 14-row font.
int bestWindow(const uint8_t* glyph16) {
    int best = 0, bestInk = -1;
    for (int first = 0; first <= 2; ++first) {
        int ink = 0;
        for (int row = first; row < first + 14; ++row) ink += std::popcount(glyph16[row]);
        if (ink > bestInk) {
            best = first;
            bestInk = ink;
        }
    }
    return best;
}

struct CharSet {
    int height = 0;
    std::vector<uint8_t> glyphs;          // 256 * height
    std::map<std::string, int> fromFont;  // glyphs taken per font
    std::vector<int> fromOtherFonts;      // codes not taken from the first font
    std::vector<int> derived;             // codes cut out of 16-row glyphs
    std::vector<int> drawn;               // codes drawn by this tool
    bool allCut = false;                  // no font of this height: everything cut
};

std::string hexList(const std::vector<int>& codes) {
    if (codes.empty()) return "none";
    std::string out;
    char buf[8];
    for (int c : codes) {
        std::snprintf(buf, sizeof buf, "%s0x%02X", out.empty() ? "" : " ", c);
        out += buf;
    }
    return out;
}

// `own` are the fonts of this height. `taller` (the 16-row fonts, given for the
// 14-row set only) supply what none of them has, cut to 14 rows. With no
// 14-row font at all, the whole set is cut from the 16-row fonts, always
// dropping the first and last row so that box pieces and the text baseline
// stay consistent across the set.
std::optional<CharSet> buildSet(int height, const std::vector<Font>& own, const std::vector<Font>& taller) {
    CharSet set;
    set.height = height;
    set.allCut = own.empty();
    set.glyphs.assign(size_t(kCodes) * size_t(height), 0);
    std::vector<int> missing;
    for (int code = 1; code < kCodes; ++code) {  // code 0 stays blank
        uint8_t* out = &set.glyphs[size_t(code) * size_t(height)];
        const Font* from = nullptr;
        if (const uint8_t* glyph = findGlyph(code, own, &from)) {
            std::copy(glyph, glyph + height, out);
            ++set.fromFont[from->name];
            if (from != &own.front()) set.fromOtherFonts.push_back(code);
        } else if ((glyph = findGlyph(code, taller, &from))) {
            const int first = own.empty() ? 1 : bestWindow(glyph);
            std::copy(glyph + first, glyph + first + height, out);
            ++set.fromFont[from->name + " (cut to " + std::to_string(height) + " rows)"];
            set.derived.push_back(code);
        } else if (auto drawn = drawnGlyph(code, height)) {
            std::copy(drawn->begin(), drawn->end(), out);
            set.drawn.push_back(code);
        } else if (code == 0x20 || code == 0xFF) {
            set.drawn.push_back(code);  // blank
        } else {
            missing.push_back(code);
        }
    }
    if (!missing.empty()) {
        std::fprintf(stderr, "fontgen: 8x%d: no glyph for CP437 codes %s\n", height,
                     hexList(missing).c_str());
        return std::nullopt;
    }
    return set;
}

void report(const CharSet& set) {
    std::string sources;
    for (const auto& [name, count] : set.fromFont)
        sources += (sources.empty() ? "" : ", ") + std::to_string(count) + " from " + name;
    std::fprintf(stderr, "fontgen: 8x%d: %s\n", set.height, sources.c_str());
    if (!set.fromOtherFonts.empty())
        std::fprintf(stderr, "fontgen: 8x%d: from fonts other than the first: %s\n", set.height,
                     hexList(set.fromOtherFonts).c_str());
    if (!set.derived.empty() && !set.allCut)
        std::fprintf(stderr, "fontgen: 8x%d: cut from 16-row glyphs: %s\n", set.height,
                     hexList(set.derived).c_str());
    std::fprintf(stderr, "fontgen: 8x%d: drawn by fontgen: %s\n", set.height, hexList(set.drawn).c_str());
}

bool writeSource(const fs::path& out, const fs::path& fontDir, const std::vector<CharSet>& sets) {
    // Written beside the target and renamed, so that an interrupted run leaves
    // no half-written file for the build to take as up to date.
    fs::path tmp = out;
    tmp += ".tmp";
    std::FILE* f = std::fopen(tmp.c_str(), "w");
    if (!f) {
        std::fprintf(stderr, "fontgen: cannot write %s\n", tmp.c_str());
        return false;
    }
    std::fprintf(f,
                 "// Generated by tools/fontgen from the console fonts in %s. Do not edit.\n"
                 "#include \"pc/bios_fonts.h\"\n\nnamespace pc {\n",
                 fontDir.c_str());
    for (const CharSet& set : sets) {
        std::fprintf(f, "\nconst unsigned char kBiosFont8x%d[256 * %d] = {\n", set.height, set.height);
        for (int code = 0; code < kCodes; ++code) {
            std::fprintf(f, "    /* %02X */", code);
            for (int row = 0; row < set.height; ++row)
                std::fprintf(f, " 0x%02x,", set.glyphs[size_t(code) * size_t(set.height) + size_t(row)]);
            std::fputc('\n', f);
        }
        std::fprintf(f, "};\n");
    }
    std::fprintf(f, "\n}  // namespace pc\n");
    const bool ok = std::fclose(f) == 0;
    std::error_code ec;
    if (ok) fs::rename(tmp, out, ec);
    if (!ok || ec) {
        std::fprintf(stderr, "fontgen: cannot write %s\n", out.c_str());
        fs::remove(tmp, ec);
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: fontgen OUT.cpp FONTDIR\n");
        return 2;
    }
    const fs::path out = argv[1], fontDir = argv[2];

    std::map<int, std::vector<Font>> fonts;
    for (int h : kHeights) fonts[h] = loadFonts(fontDir, h);

    std::vector<CharSet> sets;
    for (int h : kHeights) {
        const std::vector<Font>& own = fonts[h];
        const std::vector<Font> none;
        const std::vector<Font>& taller = h == 14 ? fonts[16] : none;
        if (own.empty() && taller.empty()) {
            std::fprintf(stderr, "fontgen: no usable *-VGA%d.psf.gz font in %s\n", h, fontDir.c_str());
            return 1;
        }
        if (own.empty())
            std::fprintf(stderr, "fontgen: 8x%d: no %d-row font, cutting down the 16-row glyphs\n", h, h);
        auto set = buildSet(h, own, taller);
        if (!set) return 1;
        report(*set);
        sets.push_back(std::move(*set));
    }
    return writeSource(out, fontDir, sets) ? 0 : 1;
}
