/*
 * Emulates the DOS console on a machine's shared screen state: output goes to the text cells
 * (character in the low byte, attribute in the high byte) or, once the adapter is in a graphics
 * mode, is drawn as 8-pixel-wide glyphs into the frame buffer. The cursor, the cells and the
 * scroll-back ring all live in m.state().text, while the colour attribute and a held-back scan
 * code live in m.local. Each change to the screen is announced, either by bumping vramGeneration
 * or by calling frameChanged. Keyboard reads return an extended key as 0 followed by its scan code
 * on the next call, and the line and password readers are built on that. The text screen and its
 * scroll-back can also be exported as UTF-8.
 */
#include "pc/console.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "pc/bios_fonts.h"
#include "pc/clock.h"
#include "pc/keyboard.h"
#include "pc/video.h"

namespace pc {
namespace {

// The adapter counts as being in a graphics mode whenever its horizontal resolution is non-zero.
bool graphics(Machine& m) { return m.state().adapter.xres != 0; }
// Screens up to 320 pixels wide use 8-line cells and wider ones use 16-line cells, so biosFont
// always finds a table here; a 640-pixel-wide screen gives 80 columns of 16-line cells.
int cellHeight(Machine& m) { return m.state().adapter.xres <= 320 ? 8 : 16; }

// Draws one character cell with the teletype's ink on background 0.
void drawCell(Machine& m, int col, int row, uint8_t c) {
    const int h = cellHeight(m);
    const int w = screenWidth(m);
    const int x0 = col * 8, y0 = row * h;
    // A cell that would cross the right or bottom edge is skipped; this happens for the partial
    // row left when the screen height is not a multiple of the cell height.
    if (x0 + 8 > w || y0 + h > screenHeight(m)) return;
    const uint8_t* glyph = biosFont(h) + c * h;
    uint8_t* fb = frameBuffer(m);
    for (int y = 0; y < h; ++y) {
        uint8_t* p = fb + static_cast<size_t>(y0 + y) * static_cast<size_t>(w) + static_cast<size_t>(x0);
        // The most significant bit is the leftmost pixel, so mask 0x80 >> b selects pixel b of the
        // row.
        for (int b = 0; b < 8; ++b) p[b] = (glyph[y] & (0x80 >> b)) ? kTeletypeColour : 0;
    }
}

void scrollUp(Machine& m, uint8_t fillAttr) {
    if (graphics(m)) {
        const size_t w = static_cast<size_t>(screenWidth(m));
        const size_t h = static_cast<size_t>(cellHeight(m));
        const size_t rows = static_cast<size_t>(consoleRows(m));
        uint8_t* fb = frameBuffer(m);
        std::memmove(fb, fb + w * h, w * h * (rows - 1));
        std::memset(fb + w * h * (rows - 1), 0, w * (static_cast<size_t>(screenHeight(m)) - h * (rows - 1)));
        frameChanged(m);
    } else {
        TextScreen& t = m.state().text;
        // The top row goes into a ring of kTextHistoryRows rows, indexed by the running count;
        // historyRows keeps growing past the capacity so that terminalTextUtf8 can find the newest
        // rows.
        std::memcpy(t.history[t.historyRows % kTextHistoryRows], t.cells[0], sizeof(t.cells[0]));
        ++t.historyRows;
        std::memmove(t.cells[0], t.cells[1], sizeof(t.cells[0]) * (kTextRows - 1));
        for (auto& cell : t.cells[kTextRows - 1]) cell = static_cast<uint16_t>(fillAttr << 8 | ' ');
        m.state().adapter.vramGeneration.fetch_add(1);
    }
}

void lineFeed(Machine& m, uint8_t fillAttr) {
    TextScreen& t = m.state().text;
    // At the last row the screen scrolls and the cursor stays put, instead of moving off the
    // screen.
    if (t.cursorRow + 1 >= consoleRows(m)) {
        scrollUp(m, fillAttr);
        t.cursorRow = static_cast<uint8_t>(consoleRows(m) - 1);
    } else {
        ++t.cursorRow;
    }
}

// Puts one character at the cursor and advances, as the teletype and the
// direct-video writer both do; `attr` < 0 keeps the cell's attribute.
void putAtCursor(Machine& m, uint8_t c, int attr) {
    TextScreen& t = m.state().text;
    if (graphics(m)) {
        drawCell(m, t.cursorCol, t.cursorRow, c);
    } else {
        uint16_t& cell = t.cells[t.cursorRow][t.cursorCol];
        // A negative attr keeps the cell's existing attribute byte and replaces only the
        // character.
        const uint16_t a = attr < 0 ? static_cast<uint16_t>(cell & 0xFF00) : static_cast<uint16_t>(attr << 8);
        cell = static_cast<uint16_t>(a | c);
    }
    // Writing into the last column wraps the cursor to column 0 of the next line, and any scroll
    // this causes fills the new row with attribute 0x07.
    if (++t.cursorCol >= consoleColumns(m)) {
        t.cursorCol = 0;
        lineFeed(m, 0x07);
    }
}

void writeBytes(Machine& m, std::string_view bytes, bool direct) {
    TextScreen& t = m.state().text;
    // Direct writes stamp the current text attribute on each cell, whereas the teletype passes -1
    // and so keeps whatever attributes are already there.
    const int attr = direct ? m.local.textAttr : -1;
    for (char ch : bytes) {
        const auto c = static_cast<uint8_t>(ch);
        switch (c) {
            case '\r':
                t.cursorCol = 0;
                break;
            case '\n':
                if (!direct) t.cursorCol = 0;  // the standard output translates LF to CR LF
                lineFeed(m, direct ? static_cast<uint8_t>(attr) : 0x07);
                break;
            case '\b':
                if (t.cursorCol > 0) --t.cursorCol;
                break;
            case '\a':
                break;
            case '\t':
                // The teletype pads with spaces up to the next multiple of 8, so a tab at column 3
                // writes 5 spaces and one at column 8 writes 8. Direct writes fall through and
                // draw the tab byte as a glyph.
                if (!direct) {
                    do putAtCursor(m, ' ', attr);
                    while (t.cursorCol % 8 != 0);
                    break;
                }
                [[fallthrough]];
            default:
                putAtCursor(m, c, attr);
                break;
        }
    }
    // The change is announced once per call, not once per character.
    if (graphics(m)) frameChanged(m);
    else m.state().adapter.vramGeneration.fetch_add(1);
}

}  // namespace

int consoleColumns(Machine& m) { return graphics(m) ? screenWidth(m) / 8 : kTextCols; }
int consoleRows(Machine& m) { return graphics(m) ? screenHeight(m) / cellHeight(m) : kTextRows; }

int consoleGetch(Machine& m) {
    // An extended key is delivered as 0, and its scan code is held here for the next call.
    if (m.local.pendingScan >= 0) {
        const int scan = m.local.pendingScan;
        m.local.pendingScan = -1;
        return scan;
    }
    for (;;) {
        if (keyWaiting(m)) {
            const uint16_t word = popKey(m);
            const int c = word & 0xFF;
            // A low byte of 0 or 0xE0 marks an extended key, and the scan code is taken from the
            // high byte.
            if (c == 0 || c == 0xE0) {
                m.local.pendingScan = word >> 8;
                return 0;
            }
            return c;
        }
        // Polling between checks lets the clock advance, so a wait neither spins nor misses
        // scripted keys.
        pollTick(m);
    }
}

bool consoleKbhit(Machine& m) {
    // A held-back scan code counts as a waiting key. Otherwise the function polls once before
    // checking again, so that input due on this poll can arrive.
    if (m.local.pendingScan >= 0 || keyWaiting(m)) return true;
    pollTick(m);
    return keyWaiting(m);
}

std::string consoleReadLine(Machine& m, size_t maxChars) {
    std::string line;
    for (;;) {
        const int c = consoleGetch(m);
        if (c == 0) {
            (void)consoleGetch(m);  // extended keys are not part of a line
        } else if (c == '\r') {
            consoleWrite(m, "\r\n");
            return line;
        } else if (c == '\b') {
            if (!line.empty()) {
                line.pop_back();
                consoleWrite(m, "\b \b");
            }
        } else if (c == 27) {
            while (!line.empty()) {
                line.pop_back();
                consoleWrite(m, "\b \b");
            }
        } else if (c >= 32 && line.size() < maxChars) {
            line.push_back(static_cast<char>(c));
            consoleWrite(m, std::string_view(&line.back(), 1));
        }
    }
}

// Nothing is echoed. CR ends the input, BS removes the last character, and any other key, Esc and
// other control characters included, is kept while fewer than 8 are stored; keys beyond that are
// dropped.
std::string consoleGetpass(Machine& m, std::string_view prompt) {
    consoleWrite(m, prompt);
    std::string text;
    for (;;) {
        const int c = consoleGetch(m);
        if (c == '\r') break;
        if (c == 0) {
            (void)consoleGetch(m);
            continue;
        }
        if (c == '\b') {
            if (!text.empty()) text.pop_back();
            continue;
        }
        if (text.size() < 8) text.push_back(static_cast<char>(c));
    }
    consoleWrite(m, "\r\n");
    return text;
}

void consoleWrite(Machine& m, std::string_view bytes) { writeBytes(m, bytes, false); }

int consoleVprintf(Machine& m, const char* format, va_list args) {
    va_list copy;
    va_copy(copy, args);
    // The first call only measures the output, and it works on a copy of the va_list because the
    // second call still needs args. A negative length (an error) or an empty result writes
    // nothing.
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n <= 0) return n;
    std::vector<char> buf(static_cast<size_t>(n) + 1);
    std::vsnprintf(buf.data(), buf.size(), format, args);
    consoleWrite(m, std::string_view(buf.data(), static_cast<size_t>(n)));
    return n;
}

int consolePrintf(Machine& m, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int n = consoleVprintf(m, format, args);
    va_end(args);
    return n;
}

void consoleDirectWrite(Machine& m, std::string_view bytes) { writeBytes(m, bytes, true); }

void consoleGotoxy(Machine& m, int column, int row) {
    // Coordinates are 1-based. A position outside the screen leaves the cursor where it is.
    if (column < 1 || row < 1 || column > consoleColumns(m) || row > consoleRows(m)) return;
    m.state().text.cursorCol = static_cast<uint8_t>(column - 1);
    m.state().text.cursorRow = static_cast<uint8_t>(row - 1);
}

int consoleWhereX(Machine& m) { return m.state().text.cursorCol + 1; }
int consoleWhereY(Machine& m) { return m.state().text.cursorRow + 1; }

void consoleClrscr(Machine& m) {
    TextScreen& t = m.state().text;
    // Fills every cell with a space in the current attribute and resets the scroll-back count, so
    // terminalTextUtf8 afterwards shows only the new screen.
    for (auto& row : t.cells)
        for (auto& cell : row) cell = static_cast<uint16_t>(m.local.textAttr << 8 | ' ');
    t.cursorRow = t.cursorCol = 0;
    t.historyRows = 0;
    m.state().adapter.vramGeneration.fetch_add(1);
}

void consoleTextColor(Machine& m, int colour) {
    // The background bits 4..6 are kept, and the foreground nibble and blink bit 0x80 come from
    // colour: attribute 0x17 with colour 14 becomes 0x1E.
    m.local.textAttr = static_cast<uint8_t>((m.local.textAttr & 0x70) | (colour & 0x8F));
}

void consoleTextBackground(Machine& m, int colour) {
    // Only the low 3 bits of colour are used, shifted into bits 4..6, while the foreground and
    // blink bits are kept: 0x1E with colour 4 becomes 0x4E.
    m.local.textAttr = static_cast<uint8_t>((m.local.textAttr & 0x8F) | ((colour & 0x07) << 4));
}

uint32_t cp437ToUnicode(uint8_t c) {
    static const uint16_t kLow[32] = {
        0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
        0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
        0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    };
    static const uint16_t kHigh[128] = {
        0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
        0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
        0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
        0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
        0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
        0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
        0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
        0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
        0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
        0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
    };
    // Bytes below 32, byte 0x7F and bytes from 0x80 up are looked up as code page 437 symbols
    // rather than treated as control codes; the remaining bytes are ASCII and pass through
    // unchanged.
    if (c < 32) return kLow[c];
    if (c == 0x7F) return 0x2302;
    if (c < 0x80) return c;
    return kHigh[c - 0x80];
}

namespace {

// One row of cells as UTF-8, trailing blanks dropped.
std::string rowUtf8(const uint16_t (&row)[kTextCols]) {
    std::string line;
    size_t keep = 0;
    for (uint16_t cell : row) {
        const uint32_t u = cp437ToUnicode(static_cast<uint8_t>(cell & 0xFF));
        // The UTF-8 encoding uses one byte below 0x80, two below 0x800 and three otherwise; every
        // table value fits in 16 bits, so four bytes are never needed. For example, 0x2502 becomes
        // E2 94 82.
        if (u < 0x80) {
            line.push_back(static_cast<char>(u));
        } else if (u < 0x800) {
            line.push_back(static_cast<char>(0xC0 | (u >> 6)));
            line.push_back(static_cast<char>(0x80 | (u & 0x3F)));
        } else {
            line.push_back(static_cast<char>(0xE0 | (u >> 12)));
            line.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
            line.push_back(static_cast<char>(0x80 | (u & 0x3F)));
        }
        // keep records the end of the last character that is neither a space nor a no-break space,
        // so trailing blanks, including cells holding byte 0, are cut off.
        if (u != ' ' && u != 0xA0) keep = line.size();
    }
    line.resize(keep);
    return line;
}

// The lines with the blank ones at the end dropped, each ending in LF.
std::string joinLines(std::vector<std::string>& lines) {
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    std::string out;
    for (const auto& l : lines) out += l + "\n";
    return out;
}

}  // namespace

std::string textScreenUtf8(const Machine& m) {
    std::vector<std::string> lines;
    // Only the text cells are read; whatever is drawn into the frame buffer in a graphics mode
    // does not appear here.
    for (const auto& row : m.state().text.cells) lines.push_back(rowUtf8(row));
    return joinLines(lines);
}

std::string terminalTextUtf8(const Machine& m) {
    const TextScreen& t = m.state().text;
    std::vector<std::string> lines;
    // Only the newest rows that still fit in the ring are listed, oldest first. If historyRows is
    // the capacity plus 3, output starts at ring slot 3 and wraps round to slot 2.
    const uint32_t kept = std::min<uint32_t>(t.historyRows, kTextHistoryRows);
    for (uint32_t i = t.historyRows - kept; i < t.historyRows; ++i)
        lines.push_back(rowUtf8(t.history[i % kTextHistoryRows]));
    for (const auto& row : t.cells) lines.push_back(rowUtf8(row));
    return joinLines(lines);
}

}  // namespace pc
