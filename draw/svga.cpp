// Environment, modes, drawing state, fonts, registries and the palette.
#include "draw/svga.h"

#include <array>
#include <cstring>

#include "draw/state.h"
#include "pc/clock.h"
#include "pc/sys.h"
#include "pc/video.h"

using draw::detail::kit;

namespace {

// Indexed by kit.lineStyle, so an index in 0..7 always has a pattern; entry 0 lights every step
// and matches the solid default in KitState.
constexpr uint32_t kStylePatterns[8] = {
    0xFFFFFFFF, 0xC0C0C0C0, 0xFF00FF00, 0xFFF0FFF0, 0xF000F000, 0xFFFF0000, 0xFFFFF0F0, 0xFFF0F0F0,
};

// VBE reports success as AX = 004Fh: 4Fh in AL for a supported function and 0 in AH for success;
// anything else counts as failure here.
constexpr uint16_t kVbeOk = 0x004F;
constexpr uint16_t kPageTestWord = 0x35F4;
// Bank numbers are passed as uint8_t, and this bound keeps every probed page number within that
// range.
constexpr int kMaxPagesProbed = 249;

struct KnownMode {
    uint16_t number;
    int width, height;
};
// Resolutions for mode information without extended fields.
constexpr KnownMode kKnownModes[] = {
    {0x100, 640, 400}, {0x101, 640, 480}, {0x103, 800, 600}, {0x105, 1024, 768}, {0x107, 1280, 1024},
};

// Each registry is set up only once, on the first successful mode set; later calls leave its
// capacity and entries alone. reserve adds no entries, so registryInfo reports 0 entries until
// entries are added.
void ensureRegistries() {
    auto make = [](draw::detail::RegistryState& r, int capacity) {
        if (r.created) return;
        r.created = true;
        r.capacity = capacity;
        r.entries.reserve(static_cast<size_t>(capacity));
    };
    make(kit.blocks, 100);
    make(kit.windows, 50);
    make(kit.himem, 200);
}

// Both windows are moved to the same bank when they differ, so windowRead and windowWrite always
// address the same 64 KB page.
void selectBank(pc::Machine& m, uint8_t bank) {
    pc::vbeSetWindow(m, kit.writeWindow, bank);
    if (kit.readWindow != kit.writeWindow) pc::vbeSetWindow(m, kit.readWindow, bank);
    kit.readBank = kit.writeBank = bank;
}

// Little-endian word from offsets 0 and 1 of the current bank.
uint16_t readWord(pc::Machine& m) { return static_cast<uint16_t>(pc::windowRead(m, 0) | pc::windowRead(m, 1) << 8); }

void writeWord(pc::Machine& m, uint16_t w) {
    pc::windowWrite(m, 0, static_cast<uint8_t>(w & 0xFF));
    pc::windowWrite(m, 1, static_cast<uint8_t>(w >> 8));
}

// Counts the 64 KB pages of video memory: the first page that shows the
// test word written to page 0 is where the memory wraps.
int countVideoPages(pc::Machine& m) {
    // The word at page 0 offset 0 is saved and written back at the end, so probing leaves the
    // screen as it was; if bank 16 maps back onto page 0, the loop stops at p = 16 and returns 16.
    selectBank(m, 0);
    const uint16_t saved = readWord(m);
    writeWord(m, kPageTestWord);
    int pages = 16;
    for (int p = 1; p <= kMaxPagesProbed; ++p) {
        selectBank(m, static_cast<uint8_t>(p));
        if (readWord(m) == kPageTestWord) {
            pages = p;
            break;
        }
    }
    selectBank(m, 0);
    writeWord(m, saved);
    return pages;
}

// Picks the window for reading (attribute bit 1) or writing (bit 2), A first.
int pickWindow(const pc::VbeModeInfo& info, uint8_t accessBit) {
    // Bit 0 marks the window as present; the caller passes 2 for a readable window or 4 for a
    // writable one. The result is 0 for A, 1 for B, -1 for neither.
    if ((info.winAAttributes & 1) && (info.winAAttributes & accessBit)) return 0;
    if ((info.winBAttributes & 1) && (info.winBAttributes & accessBit)) return 1;
    return -1;
}

// Every check runs before the mode is switched, so any nonzero result leaves the hardware mode and
// kit unchanged.
int setVesaMode(pc::Machine& m, uint16_t mode) {
    if (!SV_vesabiosexists()) return 1;
    pc::VbeModeInfo info;
    if (pc::vbeModeInfo(m, mode, info) != kVbeOk) return 2;
    // Bit 1 says the resolution and memory model fields are filled in; when they are, only memory
    // model 4 (packed pixel) is accepted.
    const bool extended = (info.modeAttributes & 2) != 0;
    if (extended && info.memoryModel != 4) return 2;
    int width = 0, height = 0;
    if (extended) {
        width = info.xResolution;
        height = info.yResolution;
    } else {
        // Without the extended fields, the size comes from kKnownModes; a mode number not listed
        // there is refused with 2.
        for (const auto& k : kKnownModes)
            if (k.number == mode) {
                width = k.width;
                height = k.height;
            }
        if (width == 0) return 2;
    }
    // With 64 KB granularity, bank number p selects exactly page p, which selectBank and
    // countVideoPages rely on.
    if (info.winGranularityKB != 64) return 3;
    const int readWindow = pickWindow(info, 2), writeWindow = pickWindow(info, 4);
    if (readWindow < 0 || writeWindow < 0) return 2;
    const uint16_t readSeg = readWindow == 0 ? info.winASegment : info.winBSegment;
    const uint16_t writeSeg = writeWindow == 0 ? info.winASegment : info.winBSegment;
    if (readSeg != writeSeg) return 4;
    // The frame buffer is at least 1280 x 1024 bytes; refuse anything larger.
    if (static_cast<uint64_t>(width) * static_cast<uint64_t>(height) > pc::frameBufferBytes(m)) return 2;

    // Skipping the switch for the current mode keeps screen and palette, and also skips the page
    // count, so videoPages keeps its earlier value.
    uint16_t current = 0;
    const bool alreadyCurrent = pc::vbeGetMode(m, current) == kVbeOk && current == mode;
    if (!alreadyCurrent && pc::vbeSetMode(m, mode) != kVbeOk) return 2;

    kit.xres = width;
    kit.yres = height;
    kit.mode = mode;
    kit.readWindow = static_cast<uint8_t>(readWindow);
    kit.writeWindow = static_cast<uint8_t>(writeWindow);
    if (!alreadyCurrent) kit.videoPages = countVideoPages(m);
    // Only the first mode set picks a default font; a font chosen earlier by the program is kept.
    if (!kit.fontChosen) SV_setfont(6);
    return 0;
}

// The DAC index written to 3C8h advances after every three bytes, so count * 3 bytes to 3C9h fill
// count consecutive entries from start.
void writeDacPorts(pc::Machine& m, uint16_t start, uint16_t count, const uint8_t* buffer) {
    pc::waitForRetrace(m);
    pc::outPort(m, 0x3C8, static_cast<uint8_t>(start));
    for (int i = 0; i < count * 3; ++i) pc::outPort(m, 0x3C9, buffer[i]);
}

// Out-of-range step counts fall back to 10: 0 gives 10, 51 gives 10, 50 stays 50.
int fadeSteps(int16_t steps) { return steps < 1 || steps > 50 ? 10 : steps; }

}  // namespace

namespace draw::detail {

Surface surface() { return Surface{pc::frameBuffer(pc::machine()), kit.xres, kit.yres}; }

void presented() { pc::frameChanged(pc::machine()); }

}  // namespace draw::detail

// --- Environment and modes ---------------------------------------------------

int SV_getprocessor() { return pc::processorClass(); }

// Returns 1 only when the display combination call answers with AL = 1Ah.
int SV_vgacard() {
    pc::Machine& m = pc::machine();
    if (!pc::biosAlternateSelectAnswers(m)) return 0;
    uint8_t al = 0, bl = 0;
    pc::biosDisplayCombination(m, al, bl);
    return al == 0x1A ? 1 : 0;
}

// The signature is four bytes without a terminator, so it is compared by memcmp, not as a string.
int SV_vesabiosexists() {
    pc::VbeControllerInfo info;
    if (pc::vbeControllerInfo(pc::machine(), info) != kVbeOk) return 0;
    return std::memcmp(info.signature, "VESA", 4) == 0 ? 1 : 0;
}

// BIOS modes below 0x14 always return 0; only 0x13 updates the geometry, forces size 1 and font 3,
// so other BIOS modes keep the previous xres and yres.
int SV_setgmode(uint16_t mode) {
    pc::Machine& m = pc::machine();
    int result = 0;
    if (mode < 0x14) {
        pc::biosSetMode(m, static_cast<uint8_t>(mode));
        kit.mode = mode;
        if (mode == 0x13) {
            kit.xres = 320;
            kit.yres = 200;
            kit.readBank = kit.writeBank = 0;
            kit.charSize = 1;
            SV_setfont(3);
        }
    } else {
        result = setVesaMode(m, mode);
    }
    if (result == 0) ensureRegistries();
    return result;
}

int SV_getgmode() {
    pc::Machine& m = pc::machine();
    uint16_t mode = 0;
    if (SV_vesabiosexists() && pc::vbeGetMode(m, mode) == kVbeOk) return mode;
    return pc::biosGetMode(m);
}

int SV_videopages() { return kit.videoPages; }
int SV_xres() { return kit.xres; }
int SV_yres() { return kit.yres; }
int SV_xmax() { return kit.xres - 1; }
int SV_ymax() { return kit.yres - 1; }

// The product is formed in 32 bits: 65535 ms becomes 65,535,000 microseconds without overflow.
void SV_msecdelay(uint16_t ms) { pc::biosWait(static_cast<uint32_t>(ms) * 1000U); }

// --- Drawing state -------------------------------------------------------------

void SV_setcolor(uint16_t c) { kit.colour = static_cast<uint8_t>(c); }
// Only the low bit counts: 3 selects XOR, 2 selects replace.
void SV_setlinemode(int16_t mode) { kit.lineMode = static_cast<uint8_t>(mode & 1); }
// Forces an odd width: 0 becomes 1, 4 becomes 5.
void SV_setlinewidth(uint16_t w) { kit.lineWidth = static_cast<uint16_t>(w | 1); }
int SV_getlinewidth() { return kit.lineWidth; }

void SV_setlinestyle(uint16_t style) {
    // Bit 15 is ignored, so 0x8003 selects style 3; a value such as 9 keeps the current style, but
    // the pattern is reloaded either way.
    if ((style & 0x7FFF) < 8) kit.lineStyle = style & 0x7FFF;
    kit.stylePattern = kStylePatterns[kit.lineStyle];
}

void SV_movetoxy(int16_t x, int16_t y) {
    kit.posX = x;
    kit.posY = y;
}

// --- Registries ----------------------------------------------------------------

void SV_freeallblocks() { kit.blocks.entries.clear(); }
// Clearing removes entries only; created and capacity stay.
void SV_freeallwinds() { kit.windows.entries.clear(); }
void SV_freeallhimem() { kit.himem.entries.clear(); }

// Any value other than Blocks or Windows reads the extended-memory registry.
draw::RegistryInfo draw::registryInfo(Registry which) {
    const detail::RegistryState& r = which == Registry::Blocks    ? kit.blocks
                                     : which == Registry::Windows ? kit.windows
                                                                  : kit.himem;
    return RegistryInfo{r.created, r.capacity, static_cast<int>(r.entries.size())};
}

// --- Fonts -----------------------------------------------------------------------

int SV_setfont(uint16_t f) {
    // 7 and above become 6, 5 becomes 2; the cell height is then 14 for set 2, 8 for sets 3 and 4,
    // 16 otherwise.
    if (f > 6) f = 6;
    if (f == 5) f = 2;
    kit.font = f;
    kit.fontChosen = true;
    kit.cellHeight = f == 2 ? 14 : (f == 3 || f == 4) ? 8 : 16;
    kit.glyphs = pc::biosFontPointer(pc::machine(), static_cast<uint8_t>(f));
    // Set 4 is the upper half of the 8x8 set: its table holds 128 glyphs.
    kit.glyphCount = kit.glyphs == nullptr ? 0 : f == 4 ? 128 : 256;
    return f;
}

int SV_getfont() { return kit.font; }

// --- Palette -----------------------------------------------------------------------

void SV_readDAC(uint16_t start, uint16_t count, uint8_t* buffer) {
    // Entries are read through the read index at 3C7h without waiting for a retrace; counts
    // outside 1..256 read nothing.
    if (count < 1 || count > 256) return;
    pc::Machine& m = pc::machine();
    pc::outPort(m, 0x3C7, static_cast<uint8_t>(start));
    for (int i = 0; i < count * 3; ++i) buffer[i] = pc::inPort(m, 0x3C9);
}

void SV_writeDAC(uint16_t start, uint16_t count, const uint8_t* buffer) {
    if (count < 1 || count > 256) return;
    writeDacPorts(pc::machine(), start, count, buffer);
}

void SV_setDAC(uint16_t index, uint16_t red, uint16_t green, uint16_t blue) {
    const uint8_t entry[3] = {static_cast<uint8_t>(red), static_cast<uint8_t>(green), static_cast<uint8_t>(blue)};
    SV_writeDAC(index & 0xFF, 1, entry);
}

// Each component drops by saved / n + 1 per step, so after n steps all reach 0: saved 63 with n =
// 10 drops by 7 and hits 0 at step 9.
void SV_fadeout(int16_t steps, uint16_t delay) {
    const int n = fadeSteps(steps);
    SV_readDAC(0, 256, kit.savedDacs.data());
    kit.dacsSavedFlag = 1;
    std::array<uint8_t, 768> work = kit.savedDacs, decrement{};
    for (size_t i = 0; i < work.size(); ++i) decrement[i] = static_cast<uint8_t>(kit.savedDacs[i] / n + 1);
    for (int step = 0; step < n; ++step) {
        for (size_t i = 0; i < work.size(); ++i)
            work[i] = work[i] < decrement[i] ? 0 : static_cast<uint8_t>(work[i] - decrement[i]);
        SV_msecdelay(delay);
        SV_writeDAC(0, 256, work.data());
    }
}

// Starts from the palette now in the DAC, not from black; the sum is compared as int, so it cannot
// wrap, and each component stops at its saved value, which it reaches within n steps. The flag is
// never cleared, so later fade-ins repeat the same target.
void SV_fadein(int16_t steps, uint16_t delay) {
    if (kit.dacsSavedFlag == 0) return;
    const int n = fadeSteps(steps);
    std::array<uint8_t, 768> work{}, increment{};
    SV_readDAC(0, 256, work.data());
    for (size_t i = 0; i < work.size(); ++i) increment[i] = static_cast<uint8_t>(kit.savedDacs[i] / n + 1);
    for (int step = 0; step < n; ++step) {
        for (size_t i = 0; i < work.size(); ++i)
            work[i] = work[i] + increment[i] > kit.savedDacs[i] ? kit.savedDacs[i]
                                                                : static_cast<uint8_t>(work[i] + increment[i]);
        SV_msecdelay(delay);
        SV_writeDAC(0, 256, work.data());
    }
}
