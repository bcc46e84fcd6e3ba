/*
 * Tests the emulated video adapter: BIOS and VESA BIOS Extensions mode setting, the controller and
 * mode information blocks, the DAC palette ports, font pointers, the retrace status bit and the
 * banked window into video memory. Each test builds a Machine from profile words such as vram,
 * modes, granularity, windows, vesa and vga, and reassigns m to try other cards. Calls return VBE
 * status words: 0x004F for success, 0x014F for a failed call, and the bare function number when no
 * VESA BIOS answers.
 */
#include "pc/video.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "pc/bios_fonts.h"
#include "pc/clock.h"

namespace {

using Rgb = std::array<int, 3>;

class VideoTest : public ::testing::Test {
   protected:
    // A machine on the virtual clock with a card described by profile words.
    static pc::Machine make(const std::string& words = "") {
        pc::Profile p;
        EXPECT_EQ(p.applyWords("clock=virtual " + words), "");
        return pc::Machine::create(p);
    }
    Rgb dac(int index) const {
        // Reads the stored DAC entry straight from adapter state, without the ports.
        const auto& e = m.state().adapter.dac[index];
        return {e[0], e[1], e[2]};
    }
    // Reads a DAC entry back through the ports.
    Rgb readPort(int index) {
        // 0x3C7 sets the read index; three reads of 0x3C9 give one entry's red, green and blue.
        pc::outPort(m, 0x3C7, static_cast<uint8_t>(index));
        Rgb rgb;
        for (int& c : rgb) c = pc::inPort(m, 0x3C9);
        return rgb;
    }
    void writePort(int index, Rgb rgb) {
        // 0x3C8 sets the write index; three writes to 0x3C9 fill one entry.
        pc::outPort(m, 0x3C8, static_cast<uint8_t>(index));
        for (int c : rgb) pc::outPort(m, 0x3C9, static_cast<uint8_t>(c));
    }

    pc::Machine m = make();
};

TEST(DefaultPalette, StandardColoursGreysWheelAndBlacks) {
    uint8_t dac[256][3];
    // 0x55 is 85, above 63, so the final loop catches any component the loader leaves unset.
    std::memset(dac, 0x55, sizeof dac);
    pc::loadDefaultPalette(dac);
    const struct {
        int index;
        Rgb rgb;
    } cases[] = {
        {0, {0, 0, 0}},    {1, {0, 0, 42}},     {2, {0, 42, 0}},     {4, {42, 0, 0}},    {6, {42, 21, 0}},
        {7, {42, 42, 42}}, {8, {21, 21, 21}},   {9, {21, 21, 63}},   {14, {63, 63, 21}}, {15, {63, 63, 63}},
        {16, {0, 0, 0}},   {17, {5, 5, 5}},     {24, {28, 28, 28}},  {31, {63, 63, 63}}, {32, {0, 0, 63}},
        {33, {16, 0, 63}}, {36, {63, 0, 63}},   {40, {63, 0, 0}},    {44, {63, 63, 0}},  {48, {0, 63, 0}},
        {52, {0, 63, 63}}, {55, {0, 16, 63}},   {56, {31, 31, 63}},  {80, {45, 45, 63}}, {104, {0, 0, 28}},
        {112, {28, 0, 0}}, {128, {14, 14, 28}}, {152, {20, 20, 28}}, {176, {0, 0, 16}},  {184, {16, 0, 0}},
        {200, {8, 8, 16}}, {224, {11, 11, 16}}, {247, {11, 12, 16}}, {248, {0, 0, 0}},   {255, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        const Rgb got{dac[c.index][0], dac[c.index][1], dac[c.index][2]};
        EXPECT_EQ(got, c.rgb) << "entry " << c.index;
    }
    // Entries 16 to 31 are a grey ramp, equal components rising strictly.
    for (int i = 16; i < 32; ++i) {
        EXPECT_EQ(dac[i][0], dac[i][1]) << i;
        EXPECT_EQ(dac[i][1], dac[i][2]) << i;
        if (i > 16) {
            EXPECT_GT(dac[i][0], dac[i - 1][0]) << i;
        }
    }
    for (int i = 0; i < 256; ++i)
        for (int c = 0; c < 3; ++c) EXPECT_LE(dac[i][c], 63) << i;
}

// The default mode 3 is text, where screenWidth reports 0. Mode 0x13 clears screen memory and
// reloads entry 6; with bit 7 (0x93) memory survives, the palette still reloads, and the reported
// mode drops the bit.
TEST_F(VideoTest, BiosModesSetGeometryClearTheScreenAndLoadThePalette) {
    EXPECT_EQ(pc::biosGetMode(m), 3);
    EXPECT_EQ(pc::screenWidth(m), 0);
    pc::frameBuffer(m)[1000] = 9;
    writePort(6, {1, 2, 3});
    pc::biosSetMode(m, 0x13);
    EXPECT_EQ(pc::biosGetMode(m), 0x13);
    EXPECT_EQ(pc::screenWidth(m), 320);
    EXPECT_EQ(pc::screenHeight(m), 200);
    EXPECT_EQ(pc::frameBuffer(m)[1000], 0);
    EXPECT_EQ(dac(6), (Rgb{42, 21, 0}));

    pc::frameBuffer(m)[1000] = 9;
    writePort(6, {1, 2, 3});
    pc::biosSetMode(m, 0x93);  // bit 7: keep the screen memory
    EXPECT_EQ(pc::biosGetMode(m), 0x13);
    EXPECT_EQ(pc::frameBuffer(m)[1000], 9);
    EXPECT_EQ(dac(6), (Rgb{42, 21, 0}));

    m.state().text.cells[3][4] = 0x1F41;
    // Mode 3 resets the written text cell, and vbeGetMode reports the BIOS mode number.
    pc::biosSetMode(m, 3);
    EXPECT_EQ(pc::biosGetMode(m), 3);
    EXPECT_EQ(pc::screenWidth(m), 0);
    EXPECT_EQ(pc::screenHeight(m), 0);
    EXPECT_EQ(m.state().text.cells[3][4], 0x0720);
    uint16_t mode = 0;
    EXPECT_EQ(pc::vbeGetMode(m, mode), 0x004F);
    EXPECT_EQ(mode, 3);

    pc::biosSetMode(m, 0x12);  // not offered: nothing happens
    EXPECT_EQ(pc::biosGetMode(m), 3);
}

TEST_F(VideoTest, ControllerInformationListsTheOfferedModes) {
    const struct {
        const char* words;
        uint16_t memory64K;
        std::vector<uint16_t> modes;
    } cases[] = {
        {"", 16, {0x100, 0x101, 0x103, 0x105}},
        {"vram=512 modes=101,103", 8, {0x101, 0x103}},
        {"vram=4096 modes=105", 64, {0x105}},
        {"modes=", 16, {}},
    };
    // totalMemory64K is vram in 64 KB units: 512 KB gives 8, 4096 gives 64, and the default gives
    // 16. The mode list ends at 0xFFFF; "modes=" leaves it empty.
    for (const auto& c : cases) {
        m = make(c.words);
        pc::VbeControllerInfo info;
        ASSERT_EQ(pc::vbeControllerInfo(m, info), 0x004F) << c.words;
        EXPECT_EQ(std::string(info.signature, 4), "VESA");
        EXPECT_GE(info.version, 0x0102);
        EXPECT_EQ(info.totalMemory64K, c.memory64K) << c.words;
        std::vector<uint16_t> listed;
        for (uint16_t mode : info.modes) {
            if (mode == 0xFFFF) break;
            listed.push_back(mode);
        }
        EXPECT_EQ(listed, c.modes) << c.words;
    }
}

TEST_F(VideoTest, ModeInformationHasWhatTheDrawingLayerChecks) {
    const struct {
        uint16_t mode;
        int width, height;
    } cases[] = {{0x100, 640, 400}, {0x101, 640, 480}, {0x103, 800, 600}, {0x105, 1024, 768}};
    // Every default mode is 8-bit packed pixel at one byte per pixel, so bytesPerScanLine equals
    // the width, with one 64 KB window A at segment 0xA000 and no window B.
    for (const auto& c : cases) {
        pc::VbeModeInfo info;
        ASSERT_EQ(pc::vbeModeInfo(m, c.mode, info), 0x004F) << std::hex << c.mode;
        EXPECT_EQ(info.modeAttributes & 0x1B, 0x1B);  // supported, extended information, colour, graphics
        EXPECT_EQ(info.memoryModel, 4);
        EXPECT_EQ(info.bitsPerPixel, 8);
        EXPECT_EQ(info.xResolution, c.width);
        EXPECT_EQ(info.yResolution, c.height);
        EXPECT_EQ(info.bytesPerScanLine, c.width);
        EXPECT_EQ(info.winGranularityKB, 64);
        EXPECT_EQ(info.winSizeKB, 64);
        EXPECT_EQ(info.winAAttributes & 0x07, 0x07);  // present, readable, writable
        EXPECT_EQ(info.winASegment, 0xA000);
        EXPECT_EQ(info.winBAttributes & 0x01, 0);
    }
}

TEST_F(VideoTest, ModeInformationFollowsTheProfilesWindows) {
    // granularity=4 sets 4 KB bank steps; windows=split makes A present and readable (0x03) and B
    // present and writable (0x05).
    m = make("granularity=4 windows=split");
    pc::VbeModeInfo info;
    ASSERT_EQ(pc::vbeModeInfo(m, 0x101, info), 0x004F);
    EXPECT_EQ(info.winGranularityKB, 4);
    // The readable window and the writable one sit at different segments.
    EXPECT_EQ(info.winAAttributes & 0x07, 0x03);
    EXPECT_EQ(info.winBAttributes & 0x07, 0x05);
    EXPECT_NE(info.winASegment, info.winBSegment);
}

TEST_F(VideoTest, ModesTheCardDoesNotOfferFail) {
    // Modes outside the profile list fail both the information and the set call with 0x014F and
    // leave mode 3 in place.
    m = make("modes=101,103");
    const uint16_t kRefused[] = {0x100, 0x105, 0x102, 0x107};
    for (uint16_t mode : kRefused) {
        pc::VbeModeInfo info;
        EXPECT_EQ(pc::vbeModeInfo(m, mode, info), 0x014F) << std::hex << mode;
        EXPECT_EQ(pc::vbeSetMode(m, mode), 0x014F) << std::hex << mode;
        EXPECT_EQ(pc::biosGetMode(m), 3) << std::hex << mode;
    }
    EXPECT_EQ(pc::vbeSetMode(m, 0x4101), 0x014F);  // no linear frame buffer
    EXPECT_EQ(pc::vbeSetMode(m, 0x103), 0x004F);
    EXPECT_EQ(pc::screenWidth(m), 800);
}

TEST_F(VideoTest, WithoutAVesaBiosTheFunctionNumberComesBack) {
    // With vesa=no each VBE call returns its own function number, from 0x4F00 to 0x4F05, leaves
    // its outputs as passed in, and the BIOS mode stays 3.
    m = make("vesa=no");
    pc::VbeControllerInfo controller;
    pc::VbeModeInfo info;
    uint16_t mode = 0x1234, window = 0x1234;
    EXPECT_EQ(pc::vbeControllerInfo(m, controller), 0x4F00);
    EXPECT_NE(std::string(controller.signature, 4), "VESA");
    EXPECT_EQ(pc::vbeModeInfo(m, 0x101, info), 0x4F01);
    EXPECT_EQ(pc::vbeSetMode(m, 0x101), 0x4F02);
    EXPECT_EQ(pc::vbeGetMode(m, mode), 0x4F03);
    EXPECT_EQ(mode, 0x1234);
    EXPECT_EQ(pc::vbeGetWindow(m, 0, window), 0x4F05);
    EXPECT_EQ(pc::biosGetMode(m), 3);
    EXPECT_EQ(pc::screenWidth(m), 0);
}

TEST_F(VideoTest, SettingTheCurrentModeAgainLeavesFrameAndPaletteAlone) {
    // A VBE graphics mode makes biosGetMode report 0xFF. Setting the same mode again keeps the
    // frame, a changed palette entry and modeGeneration.
    ASSERT_EQ(pc::vbeSetMode(m, 0x101), 0x004F);
    uint16_t mode = 0;
    EXPECT_EQ(pc::vbeGetMode(m, mode), 0x004F);
    EXPECT_EQ(mode, 0x101);
    EXPECT_EQ(pc::biosGetMode(m), 0xFF);
    EXPECT_EQ(pc::screenWidth(m), 640);
    EXPECT_EQ(pc::screenHeight(m), 480);

    // The last pixel of 640x480, at 640 * 479 + 639.
    pc::frameBuffer(m)[640 * 479 + 639] = 77;
    writePort(200, {1, 2, 3});
    ASSERT_EQ(pc::vbeSetWindow(m, 0, 3), 0x004F);
    const uint32_t generation = m.state().adapter.modeGeneration.load();
    ASSERT_EQ(pc::vbeSetMode(m, 0x101), 0x004F);
    EXPECT_EQ(pc::frameBuffer(m)[640 * 479 + 639], 77);
    EXPECT_EQ(dac(200), (Rgb{1, 2, 3}));
    EXPECT_EQ(m.state().adapter.modeGeneration.load(), generation);
}

TEST_F(VideoTest, ADifferentModeClearsTheFrameAndReloadsThePalette) {
    // A different mode clears the frame, reloads entry 200 to its default (8, 8, 16, as in
    // DefaultPalette) and returns window 0 to position 0.
    ASSERT_EQ(pc::vbeSetMode(m, 0x101), 0x004F);
    pc::frameBuffer(m)[640 * 479 + 639] = 77;
    writePort(200, {1, 2, 3});
    ASSERT_EQ(pc::vbeSetWindow(m, 0, 3), 0x004F);
    ASSERT_EQ(pc::vbeSetMode(m, 0x103), 0x004F);
    EXPECT_EQ(pc::screenWidth(m), 800);
    EXPECT_EQ(pc::screenHeight(m), 600);
    EXPECT_EQ(pc::frameBuffer(m)[640 * 479 + 639], 0);
    EXPECT_EQ(dac(200), (Rgb{8, 8, 16}));
    uint16_t window = 99;
    ASSERT_EQ(pc::vbeGetWindow(m, 0, window), 0x004F);
    EXPECT_EQ(window, 0);
}

TEST_F(VideoTest, BitFifteenKeepsTheFrameButStillLoadsThePalette) {
    // Bit 15 on a VBE mode number keeps the frame, as bit 7 does for BIOS modes, yet the palette
    // is still reloaded and vbeGetMode reports the mode without the bit.
    ASSERT_EQ(pc::vbeSetMode(m, 0x101), 0x004F);
    pc::frameBuffer(m)[12345] = 77;
    writePort(200, {1, 2, 3});
    ASSERT_EQ(pc::vbeSetMode(m, 0x8105), 0x004F);
    uint16_t mode = 0;
    pc::vbeGetMode(m, mode);
    EXPECT_EQ(mode, 0x105);
    EXPECT_EQ(pc::frameBuffer(m)[12345], 77);
    EXPECT_EQ(dac(200), (Rgb{8, 8, 16}));
}

TEST_F(VideoTest, VbeSetsTheBiosModesToo) {
    // The VBE set call also takes the BIOS numbers 0x13 and 3, and refuses 0x12 just as the BIOS
    // call ignores it.
    ASSERT_EQ(pc::vbeSetMode(m, 0x13), 0x004F);
    EXPECT_EQ(pc::biosGetMode(m), 0x13);
    EXPECT_EQ(pc::screenWidth(m), 320);
    ASSERT_EQ(pc::vbeSetMode(m, 0x101), 0x004F);
    ASSERT_EQ(pc::vbeSetMode(m, 3), 0x004F);
    EXPECT_EQ(pc::biosGetMode(m), 3);
    EXPECT_EQ(pc::screenWidth(m), 0);
    EXPECT_EQ(pc::vbeSetMode(m, 0x12), 0x014F);
}

TEST_F(VideoTest, DisplayCombinationAndAlternateSelectFindTheVga) {
    // With a VGA the display combination call sets al to 0x1A and bl to 0x08; with vga=no both are
    // left as passed in and alternate select does not answer.
    uint8_t al = 0x00, bl = 0x77;
    pc::biosDisplayCombination(m, al, bl);
    EXPECT_EQ(al, 0x1A);
    EXPECT_EQ(bl, 0x08);
    EXPECT_TRUE(pc::biosAlternateSelectAnswers(m));

    m = make("vga=no");
    al = 0x00;
    bl = 0x77;
    pc::biosDisplayCombination(m, al, bl);
    EXPECT_EQ(al, 0x00);
    EXPECT_EQ(bl, 0x77);
    EXPECT_FALSE(pc::biosAlternateSelectAnswers(m));
}

TEST_F(VideoTest, DacPortsKeepSixBitsAndAdvanceTheIndex) {
    // Each component keeps its low six bits: 0xFF gives 63, 0x40 gives 0, 0x3F gives 63. Six
    // writes fill entries 10 and 11 and leave the write index at 12, and dacGeneration rises by
    // two.
    const uint32_t generation = m.state().adapter.dacGeneration.load();
    pc::outPort(m, 0x3C8, 10);
    for (uint8_t v : {0xFF, 0x40, 0x3F, 1, 2, 3}) pc::outPort(m, 0x3C9, v);
    EXPECT_EQ(dac(10), (Rgb{63, 0, 63}));
    EXPECT_EQ(dac(11), (Rgb{1, 2, 3}));
    EXPECT_EQ(pc::inPort(m, 0x3C8), 12);
    EXPECT_EQ(m.state().adapter.dacGeneration.load(), generation + 2);

    // Reading back: the read index advances after every third component.
    pc::outPort(m, 0x3C7, 10);
    Rgb first, second;
    for (int& c : first) c = pc::inPort(m, 0x3C9);
    for (int& c : second) c = pc::inPort(m, 0x3C9);
    EXPECT_EQ(first, (Rgb{63, 0, 63}));
    EXPECT_EQ(second, (Rgb{1, 2, 3}));
    // Entry 1 still holds its default.
    EXPECT_EQ(readPort(1), (Rgb{0, 0, 42}));
}

TEST_F(VideoTest, DacIndexesWrapFrom255ToZero) {
    // Both indexes wrap: three components after entry 255 fill entry 0, and a read past 255 starts
    // at entry 0's red.
    writePort(255, {4, 5, 6});
    for (int c : {7, 8, 9}) pc::outPort(m, 0x3C9, static_cast<uint8_t>(c));
    EXPECT_EQ(dac(255), (Rgb{4, 5, 6}));
    EXPECT_EQ(dac(0), (Rgb{7, 8, 9}));
    pc::outPort(m, 0x3C7, 255);
    for (int i = 0; i < 3; ++i) pc::inPort(m, 0x3C9);
    EXPECT_EQ(pc::inPort(m, 0x3C9), 7);
}

TEST_F(VideoTest, NewWriteIndexDropsAHalfWrittenEntry) {
    // Two components written to entry 20 are dropped when a new write index is set, so entry 20
    // keeps its default.
    pc::outPort(m, 0x3C8, 20);
    pc::outPort(m, 0x3C9, 1);
    pc::outPort(m, 0x3C9, 2);
    writePort(21, {9, 9, 9});
    uint8_t fresh[256][3];
    pc::loadDefaultPalette(fresh);
    EXPECT_EQ(dac(20), (Rgb{fresh[20][0], fresh[20][1], fresh[20][2]}));
    EXPECT_EQ(dac(21), (Rgb{9, 9, 9}));
}

TEST_F(VideoTest, FontPointersGiveTheBiosCharacterSets) {
    // Selectors 2, 3 and 6 give the 14-, 8- and 16-line fonts, and 4 the 8-line font from
    // character 128 on (128 * 8 bytes in); the others give null.
    const struct {
        uint8_t which;
        const uint8_t* table;
    } cases[] = {
        {2, pc::biosFont(14)}, {3, pc::biosFont(8)}, {4, pc::biosFont(8) + 128 * 8},
        {6, pc::biosFont(16)}, {0, nullptr},         {1, nullptr},
        {5, nullptr},          {7, nullptr},
    };
    for (const auto& c : cases) EXPECT_EQ(pc::biosFontPointer(m, c.which), c.table) << int(c.which);
}

TEST_F(VideoTest, OtherPortsReadAllOnes) {
    // Ports the adapter does not handle read 0xFF.
    for (uint16_t port : {0x60, 0x3C6, 0x3D4, 0x3DB}) EXPECT_EQ(pc::inPort(m, port), 0xFF) << std::hex << port;
}

TEST_F(VideoTest, RetraceBitFollowsTheMachineClock) {
    // Bit 3 of 0x3DA is set for the last retraceNs of each frame: clear at time 0, set from period
    // - retraceNs, clear again once the next frame starts.
    const uint64_t period = pc::framePeriodNs(m);
    const uint64_t retraceStart = period - pc::retraceNs(m);
    EXPECT_EQ(pc::inPort(m, 0x3DA) & 0x08, 0);
    // A program that spins on the bit sees the retrace begin: each read takes a little machine time.
    int reads = 0;
    while ((pc::inPort(m, 0x3DA) & 0x08) == 0) ASSERT_LT(++reads, 1000000);
    const uint64_t seen = pc::nowNs(m);
    EXPECT_GE(seen, retraceStart);
    EXPECT_LT(seen, retraceStart + 10000);
    EXPECT_EQ(pc::inPort(m, 0x3DA) & 0x09, 0x09);  // display disabled during the retrace too
    // ... and its end, at the start of the next frame.
    while ((pc::inPort(m, 0x3DA) & 0x08) != 0) ASSERT_LT(++reads, 2000000);
    EXPECT_GE(pc::nowNs(m), period);
    EXPECT_LT(pc::nowNs(m), period + 10000);
}

TEST_F(VideoTest, WindowWrapsAtTheCardsMemorySoThePageCountFindsIt) {
    // Banks wrap at the card's memory, so a marker written at page 0 shows again first at page
    // vram / 64: 8 for 512 KB, 16 for 1024 KB, 64 for 4096 KB; pages keeps 16 only if no page
    // matches.
    for (uint32_t kb : {512u, 1024u, 4096u}) {
        m = make("vram=" + std::to_string(kb));
        ASSERT_EQ(pc::vbeSetMode(m, 0x101), 0x004F);
        // The drawing layer's count: a test word in page 0, then the first
        // page that shows it again.
        ASSERT_EQ(pc::vbeSetWindow(m, 0, 0), 0x004F);
        pc::windowWrite(m, 0, 0xF4);
        pc::windowWrite(m, 1, 0x35);
        int pages = 16;
        for (uint16_t page = 1; page < 250; ++page) {
            ASSERT_EQ(pc::vbeSetWindow(m, 0, page), 0x004F);
            if ((pc::windowRead(m, 0) | pc::windowRead(m, 1) << 8) == 0x35F4) {
                pages = page;
                break;
            }
        }
        EXPECT_EQ(pages, static_cast<int>(kb / 64)) << kb << " KB";
    }
}

TEST_F(VideoTest, WindowAddressesTheFrameByBankAndOffset) {
    // With window 0 at bank 2, offset 0x1234 lands at 2 * 65536 + 0x1234 in the frame and raises
    // vramGeneration. Setting window 1 moves window 0 on this card, and window number 2 is
    // refused.
    ASSERT_EQ(pc::vbeSetMode(m, 0x101), 0x004F);
    ASSERT_EQ(pc::vbeSetWindow(m, 0, 2), 0x004F);
    const uint32_t generation = m.state().adapter.vramGeneration.load();
    pc::windowWrite(m, 0x1234, 42);
    EXPECT_EQ(pc::frameBuffer(m)[2 * 65536 + 0x1234], 42);
    EXPECT_EQ(pc::windowRead(m, 0x1234), 42);
    EXPECT_GT(m.state().adapter.vramGeneration.load(), generation);
    // Window B moves the same window on this card.
    ASSERT_EQ(pc::vbeSetWindow(m, 1, 4), 0x004F);
    uint16_t position = 0;
    ASSERT_EQ(pc::vbeGetWindow(m, 0, position), 0x004F);
    EXPECT_EQ(position, 4);
    EXPECT_EQ(pc::vbeSetWindow(m, 2, 0), 0x014F);

    // With granularity=4 a bank step is 4 KB: bank 3, offset 10 lands at 3 * 4096 + 10 = 12298.
    m = make("granularity=4");
    ASSERT_EQ(pc::vbeSetMode(m, 0x101), 0x004F);
    ASSERT_EQ(pc::vbeSetWindow(m, 0, 3), 0x004F);
    pc::windowWrite(m, 10, 43);
    EXPECT_EQ(pc::frameBuffer(m)[3 * 4096 + 10], 43);
}

}  // namespace
