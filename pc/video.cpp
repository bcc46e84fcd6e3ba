/*
 * Emulates the display adapter: BIOS mode sets for mode 13h and text mode 3, the VESA BIOS
 * functions, the banked window into frame memory, and the DAC palette and retrace ports. Every
 * mode set goes through enterMode, which resets geometry, bank, palette, DAC indices and cursor.
 * Atomic generation counters for frame memory, palette and mode are bumped on each change, so
 * whatever draws the screen can tell what to refresh. Ports the adapter does not own go to the
 * sound card or read as 0xFF.
 */
#include "pc/video.h"

#include <cstring>

#include "pc/bios_fonts.h"
#include "pc/clock.h"
#include "pc/soundcard.h"

namespace pc {
namespace {

// These are AX values in the VBE convention: AL 0x4F means the function exists, AH 0 means success
// and AH 1 means failure. Without VESA in the profile, each function returns its own 0x4Fxx
// number, whose AL is not 0x4F.
constexpr uint16_t kVbeOk = 0x004F;
constexpr uint16_t kVbeFail = 0x014F;
// This cost is charged per component written to 0x3C9: a full 256-entry palette is 768 writes, or
// 768 us.
constexpr uint64_t kDacWriteNs = 1000;

struct KnownMode {
    uint16_t number, width, height;
};
constexpr KnownMode kKnownModes[] = {
    {0x100, 640, 400}, {0x101, 640, 480}, {0x103, 800, 600}, {0x105, 1024, 768}, {0x107, 1280, 1024},
};

const KnownMode* knownMode(uint16_t number) {
    for (const auto& k : kKnownModes)
        if (k.number == number) return &k;
    return nullptr;
}

void bumpAll(AdapterState& a) {
    a.vramGeneration.fetch_add(1);
    a.dacGeneration.fetch_add(1);
    a.modeGeneration.fetch_add(1);
}

// What every mode set shares: geometry, window, palette, teletype home.
void enterMode(Machine& m, uint16_t biosMode, uint16_t vesaMode, uint16_t w, uint16_t h, bool clear) {
    MachineState& s = m.state();
    AdapterState& a = s.adapter;
    a.biosMode = biosMode;
    a.vesaMode = vesaMode;
    a.xres = w;
    a.yres = h;
    a.bank = 0;
    // Clearing wipes all of frame memory, not just the visible page. The palette below is reset
    // even when the caller keeps the screen.
    if (clear) std::memset(m.frame(), 0, s.frameBytes);
    loadDefaultPalette(a.dac);
    a.dacWriteIndex = a.dacReadIndex = 0;
    a.dacWritePhase = a.dacReadPhase = 0;
    s.text.cursorRow = s.text.cursorCol = 0;
    bumpAll(a);
}

}  // namespace

// Fills entries 0-15 with the EGA colours and 16-31 with a grey ramp, all as 6-bit DAC values.
// Entries 32-247 are nine ramps times 24 hues (216 entries), and 248-255 are black. For example,
// entry 32 is ramp 0 at hue {0,0,4}, which gives (0, 0, 63).
void loadDefaultPalette(uint8_t dac[256][3]) {
    static const uint8_t kEga[16][3] = {
        {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
        {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63}, {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63},
    };
    static const uint8_t kGreys[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
    // Ramps of the colour wheel: three intensities, each with three saturations.
    static const uint8_t kRamps[9][5] = {
        {0, 16, 31, 47, 63},  {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},  // high intensity
        {0, 7, 14, 21, 28},   {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},  // medium
        {0, 4, 8, 12, 16},    {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16},  // low
    };
    // The 24 hues from blue through magenta, red, yellow, green and cyan back
    // to blue, as indices into a ramp (0 = its minimum, 4 = its maximum).
    static const uint8_t kHues[24][3] = {
        {0, 0, 4}, {1, 0, 4}, {2, 0, 4}, {3, 0, 4}, {4, 0, 4}, {4, 0, 3}, {4, 0, 2}, {4, 0, 1},
        {4, 0, 0}, {4, 1, 0}, {4, 2, 0}, {4, 3, 0}, {4, 4, 0}, {3, 4, 0}, {2, 4, 0}, {1, 4, 0},
        {0, 4, 0}, {0, 4, 1}, {0, 4, 2}, {0, 4, 3}, {0, 4, 4}, {0, 3, 4}, {0, 2, 4}, {0, 1, 4},
    };
    for (int i = 0; i < 16; ++i) std::memcpy(dac[i], kEga[i], 3);
    for (int i = 0; i < 16; ++i) dac[16 + i][0] = dac[16 + i][1] = dac[16 + i][2] = kGreys[i];
    int e = 32;
    for (const auto& ramp : kRamps)
        for (const auto& hue : kHues) {
            for (int c = 0; c < 3; ++c) dac[e][c] = ramp[hue[c]];
            ++e;
        }
    for (; e < 256; ++e) dac[e][0] = dac[e][1] = dac[e][2] = 0;
}

void biosSetMode(Machine& m, uint8_t mode) {
    // Bit 7 of the mode asks to keep memory. Modes 2 and 3 are both entered as 3, with width and
    // height 0 and frame memory left alone. Only the text cells are reset, to 0x0720, a space with
    // attribute 7, and only when clearing.
    const bool clear = (mode & 0x80) == 0;
    switch (mode & 0x7F) {
        case 0x13:
            enterMode(m, 0x13, 0x13, 320, 200, clear);
            break;
        case 0x02:
        case 0x03: {
            enterMode(m, 3, 3, 0, 0, false);
            TextScreen& t = m.state().text;
            if (clear) {
                for (auto& row : t.cells)
                    for (auto& cell : row) cell = 0x0720;
                t.historyRows = 0;
            }
            break;
        }
        default:
            break;  // modes this adapter does not offer are ignored
    }
}

uint8_t biosGetMode(Machine& m) { return static_cast<uint8_t>(m.state().adapter.biosMode); }

void biosDisplayCombination(Machine& m, uint8_t& al, uint8_t& bl) {
    if (!m.profile().vga) return;  // an older BIOS leaves the registers alone
    // 0x1A in AL tells the caller that the display-combination call exists; BL 0x08 reports a VGA
    // with a colour analog display.
    al = 0x1A;
    bl = 0x08;
}

bool biosAlternateSelectAnswers(Machine& m) { return m.profile().vga; }

const uint8_t* biosFontPointer(Machine& m, uint8_t which) {
    (void)m;
    switch (which) {
        case 2: return biosFont(14);
        case 3: return biosFont(8);
        // Skips the first 128 glyphs of the 8-line font, at 8 bytes each, to reach its upper half.
        case 4: return biosFont(8) + 128 * 8;
        case 6: return biosFont(16);
        default: return nullptr;
    }
}

uint16_t vbeControllerInfo(Machine& m, VbeControllerInfo& info) {
    if (!m.profile().vesa) return 0x4F00;
    std::memcpy(info.signature, "VESA", 4);
    info.version = 0x0102;
    info.totalMemory64K = static_cast<uint16_t>(m.profile().vramKB / 64);
    int n = 0;
    // At most 32 modes are listed, followed by the 0xFFFF that ends the list. The line above turns
    // 1024 KB into 16 units of 64 KB.
    for (int i = 0; i < m.profile().modeCount && n < 32; ++i) info.modes[n++] = m.profile().modes[static_cast<size_t>(i)];
    info.modes[n] = 0xFFFF;
    return kVbeOk;
}

uint16_t vbeModeInfo(Machine& m, uint16_t mode, VbeModeInfo& info) {
    if (!m.profile().vesa) return 0x4F01;
    // Bits 14 and 15 (linear buffer and keep memory) are stripped before the lookup.
    mode &= 0x3FFF;
    const KnownMode* k = knownMode(mode);
    if (k == nullptr || !m.profile().offersMode(mode)) return kVbeFail;
    const Profile& p = m.profile();
    info = VbeModeInfo{};
    info.modeAttributes = 0x1B;  // supported, extended information, colour, graphics
    info.winGranularityKB = static_cast<uint16_t>(p.granularityKB);
    info.winSizeKB = 64;
    // With split windows, A only reads at A000 and B only writes at B000; otherwise the single
    // window A does both.
    if (p.splitWindows) {
        info.winAAttributes = 0x03;  // present, readable
        info.winASegment = 0xA000;
        info.winBAttributes = 0x05;  // present, writable
        info.winBSegment = 0xB000;
    } else {
        info.winAAttributes = 0x07;
        info.winASegment = 0xA000;
    }
    info.bytesPerScanLine = k->width;
    info.xResolution = k->width;
    info.yResolution = k->height;
    info.xCharSize = 8;
    info.yCharSize = 16;
    info.numberOfPlanes = 1;
    info.bitsPerPixel = 8;
    info.numberOfBanks = 1;
    info.memoryModel = 4;
    const uint32_t pageBytes = static_cast<uint32_t>(k->width) * k->height;
    const uint32_t pages = m.state().vramBytes / pageBytes;
    // Counts the pages that fit in video memory, less the one shown, capped at 255: 1 MB at
    // 640x480 holds 3 pages, so this gives 2.
    info.numberOfImagePages = static_cast<uint8_t>(pages > 0 ? (pages - 1 > 255 ? 255 : pages - 1) : 0);
    return kVbeOk;
}

uint16_t vbeSetMode(Machine& m, uint16_t mode) {
    if (!m.profile().vesa) return 0x4F02;
    const bool clear = (mode & 0x8000) == 0;
    if (mode & 0x4000) return kVbeFail;  // no linear frame buffer on this card
    mode &= 0x3FFF;
    // A mode below 0x100 is passed to biosSetMode with bit 15 mapped to bit 7. Setting the current
    // mode again does nothing, so even a request to clear leaves the screen as it is.
    if (mode < 0x100) {
        if (mode != 0x13 && mode != 3) return kVbeFail;
        if (m.state().adapter.vesaMode != mode) biosSetMode(m, static_cast<uint8_t>(mode | (clear ? 0 : 0x80)));
        return kVbeOk;
    }
    const KnownMode* k = knownMode(mode);
    if (k == nullptr || !m.profile().offersMode(mode)) return kVbeFail;
    if (m.state().adapter.vesaMode == mode) return kVbeOk;  // already current: screen and palette stay
    enterMode(m, 0xFF, mode, k->width, k->height, clear);
    return kVbeOk;
}

uint16_t vbeGetMode(Machine& m, uint16_t& mode) {
    if (!m.profile().vesa) return 0x4F03;
    mode = m.state().adapter.vesaMode;
    return kVbeOk;
}

uint16_t vbeSetWindow(Machine& m, uint8_t window, uint16_t position) {
    if (!m.profile().vesa) return 0x4F05;
    if (window > 1) return kVbeFail;
    // Both windows map the same memory position on this card.
    m.state().adapter.bank = position;
    return kVbeOk;
}

uint16_t vbeGetWindow(Machine& m, uint8_t window, uint16_t& position) {
    if (!m.profile().vesa) return 0x4F05;
    if (window > 1) return kVbeFail;
    position = m.state().adapter.bank;
    return kVbeOk;
}

int screenWidth(Machine& m) { return m.state().adapter.xres; }
int screenHeight(Machine& m) { return m.state().adapter.yres; }
uint8_t* frameBuffer(Machine& m) { return m.frame(); }
uint32_t frameBufferBytes(Machine& m) { return m.state().frameBytes; }

namespace {
uint32_t windowAddress(Machine& m, uint16_t offset) {
    const MachineState& s = m.state();
    // The address is bank times granularity plus offset, computed in 64 bits and wrapped to video
    // memory. With 64 KB granularity, bank 5 and offset 0x10 give 327696; with 1 MB of memory,
    // bank 16 wraps to 0.
    const uint64_t linear = static_cast<uint64_t>(s.adapter.bank) * s.profile.granularityKB * 1024 + offset;
    return static_cast<uint32_t>(linear % s.vramBytes);
}
}  // namespace

uint8_t windowRead(Machine& m, uint16_t offset) { return m.frame()[windowAddress(m, offset)]; }

void windowWrite(Machine& m, uint16_t offset, uint8_t value) {
    m.frame()[windowAddress(m, offset)] = value;
    frameChanged(m);
}

// Release order makes frame bytes written before the increment visible to a reader that loads the
// counter with acquire order. Writes through the window bump it; reads do not.
void frameChanged(Machine& m) { m.state().adapter.vramGeneration.fetch_add(1, std::memory_order_release); }

uint8_t inPort(Machine& m, uint16_t port) {
    AdapterState& a = m.state().adapter;
    switch (port) {
        case 0x3C7:
            // Reads 3 while a read is in progress or no write is half done, and 0 otherwise.
            return a.dacReadPhase != 0 || a.dacWritePhase == 0 ? 0x03 : 0x00;
        case 0x3C8:
            return a.dacWriteIndex;
        case 0x3C9: {
            const uint8_t v = a.dac[a.dacReadIndex][a.dacReadPhase];
            // Components come out as red, green, blue; after the third, the read index moves to
            // the next entry.
            if (++a.dacReadPhase == 3) {
                a.dacReadPhase = 0;
                ++a.dacReadIndex;
            }
            return v;
        }
        case 0x3DA: {
            // portTick charges machine time for each poll. The value 0x09 sets bits 0 and 3, the
            // display-disabled and vertical-retrace bits.
            portTick(m);
            return inRetrace(m) ? 0x09 : 0x00;
        }
        default:
            return isSoundCardPort(m, port) ? soundCardIn(m, port) : 0xFF;
    }
}

void outPort(Machine& m, uint16_t port, uint8_t value) {
    AdapterState& a = m.state().adapter;
    switch (port) {
        case 0x3C7:
            a.dacReadIndex = value;
            a.dacReadPhase = 0;
            break;
        case 0x3C8:
            a.dacWriteIndex = value;
            a.dacWritePhase = 0;
            break;
        case 0x3C9:
            // A DAC component takes about a microsecond on the bus, so a
            // whole palette takes most of a millisecond, as on the card.
            ioCost(m, kDacWriteNs);
            // Each component is masked to 6 bits and held in dacPending until the third arrives,
            // so an entry changes in one step and the palette counter moves once per entry. For
            // example, writing 5 to 0x3C8 and then 63, 0, 0 to 0x3C9 makes entry 5 red and leaves
            // the write index at 6.
            a.dacPending[a.dacWritePhase] = value & 0x3F;
            if (++a.dacWritePhase == 3) {
                std::memcpy(a.dac[a.dacWriteIndex], a.dacPending, 3);
                a.dacWritePhase = 0;
                ++a.dacWriteIndex;
                a.dacGeneration.fetch_add(1, std::memory_order_release);
            }
            break;
        default:
            if (isSoundCardPort(m, port)) soundCardOut(m, port, value);
            break;
    }
}

}  // namespace pc
