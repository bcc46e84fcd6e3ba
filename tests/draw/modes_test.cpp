// Environment checks, mode setting with its failure codes, the page count,
// registries and the fonts that mode setting chooses.
#include <cstring>

#include "kit_fixture.h"
#include "pc/clock.h"

namespace drawtest {
namespace {

using Modes = KitTest;

// The default profile reports processor class 7 with VGA and a VESA BIOS. Booting with a changed
// profile makes all three checks follow the new values.
TEST_F(Modes, EnvironmentFollowsTheProfile) {
    EXPECT_EQ(SV_getprocessor(), 7);
    EXPECT_EQ(SV_vgacard(), 1);
    EXPECT_EQ(SV_vesabiosexists(), 1);

    pc::Profile p;
    p.processorClass = 6;
    p.vga = false;
    p.vesa = false;
    boot(p);
    EXPECT_EQ(SV_getprocessor(), 6);
    EXPECT_EQ(SV_vgacard(), 0);
    EXPECT_EQ(SV_vesabiosexists(), 0);
}

TEST_F(Modes, FailureCodesComeFromTheProfile) {
    struct Case {
        const char* what;
        void (*change)(pc::Profile&);
        uint16_t mode;
        int code;
    };
    // The cases show these codes: 0 for success, 1 when there is no VESA BIOS, and 2 when the mode
    // is not offered or the card does not know it. 3 means 4 KB window granularity and 4 means
    // split windows. BIOS mode 0x13 and text mode 3 succeed even without VESA.
    const Case cases[] = {
        {"default card, 1024x768", [](pc::Profile&) {}, 0x105, 0},
        {"no VESA BIOS", [](pc::Profile& p) { p.vesa = false; }, 0x101, 1},
        {"mode not offered", [](pc::Profile& p) { p.modeCount = 3; }, 0x105, 2},
        {"mode unknown to the card", [](pc::Profile&) {}, 0x102, 2},
        {"1280x1024 not offered by default", [](pc::Profile&) {}, 0x107, 2},
        {"4 KB granularity", [](pc::Profile& p) { p.granularityKB = 4; }, 0x101, 3},
        {"split windows", [](pc::Profile& p) { p.splitWindows = true; }, 0x101, 4},
        {"BIOS mode without VESA", [](pc::Profile& p) { p.vesa = false; }, 0x13, 0},
        {"text mode", [](pc::Profile&) {}, 3, 0},
    };
    // Each case builds a fresh profile and boots a new machine, so changes do not carry over from
    // one case to the next.
    for (const Case& c : cases) {
        pc::Profile p;
        c.change(p);
        boot(p);
        EXPECT_EQ(SV_setgmode(c.mode), c.code) << c.what;
    }
}

TEST_F(Modes, FailedModeSetKeepsTheGeometry) {
    pc::Profile p;
    p.modeCount = 2;  // 0x100 and 0x101 only
    bootMode(0x100, p);
    // The refused 0x105 leaves the 640x400 geometry and the mode number of 0x100 in place.
    EXPECT_EQ(SV_setgmode(0x105), 2);
    EXPECT_EQ(SV_xres(), 640);
    EXPECT_EQ(SV_yres(), 400);
    EXPECT_EQ(SV_getgmode(), 0x100);
}

TEST_F(Modes, GeometryOfEachMode) {
    const struct {
        uint16_t mode;
        int w, h;
    } cases[] = {{0x13, 320, 200}, {0x100, 640, 400}, {0x101, 640, 480}, {0x103, 800, 600}, {0x105, 1024, 768}};
    // All five modes are set one after another on the same machine. Each set must change the
    // resolution, and the max values are always one less.
    for (const auto& c : cases) {
        ASSERT_EQ(SV_setgmode(c.mode), 0);
        EXPECT_EQ(SV_xres(), c.w);
        EXPECT_EQ(SV_yres(), c.h);
        EXPECT_EQ(SV_xmax(), c.w - 1);
        EXPECT_EQ(SV_ymax(), c.h - 1);
        EXPECT_EQ(SV_getgmode(), c.mode);
    }
}

TEST_F(Modes, PageCountFollowsVideoMemory) {
    const struct {
        uint32_t vramKB;
        int pages;
    } cases[] = {{256, 4}, {512, 8}, {1024, 16}, {2048, 32}, {20000, 16}};
    for (const auto& c : cases) {
        pc::Profile p;
        p.vramKB = c.vramKB;
        boot(p);
        EXPECT_EQ(SV_videopages(), 0) << "no count before a VESA mode";
        ASSERT_EQ(SV_setgmode(0x101), 0);
        EXPECT_EQ(SV_videopages(), c.pages) << c.vramKB << " KB";
    }
}

TEST_F(Modes, PageCountRestoresTheWordItTested) {
    pc::Profile p;
    p.vramKB = 512;
    bootMode(0x100, p);
    pc::frameBuffer(m())[0] = 0x12;
    pc::frameBuffer(m())[1] = 0x34;
    // Keep the screen: bit 15 of the mode number.
    ASSERT_EQ(SV_setgmode(0x8101), 0);
    EXPECT_EQ(SV_videopages(), 8);
    EXPECT_EQ(pc::frameBuffer(m())[0], 0x12);
    EXPECT_EQ(pc::frameBuffer(m())[1], 0x34);
}

TEST_F(Modes, NoPageCountForTheCurrentModeOrTheBiosMode) {
    pc::Profile p;
    p.vramKB = 512;
    bootMode(0x101, p);
    ASSERT_EQ(SV_videopages(), 8);
    // Memory is raised after the count is taken. Setting the current mode again or the BIOS mode
    // 0x13 keeps the old 8, but a different VESA mode counts again and finds 16.
    m().state().profile.vramKB = 1024;  // a count taken now would differ
    m().state().vramBytes = 1024 * 1024;
    EXPECT_EQ(SV_setgmode(0x101), 0);
    EXPECT_EQ(SV_setgmode(0x13), 0);
    EXPECT_EQ(SV_videopages(), 8);
    EXPECT_EQ(SV_setgmode(0x105), 0);
    EXPECT_EQ(SV_videopages(), 16);
}

TEST_F(Modes, CurrentModeKeepsScreenAndPalette) {
    bootMode(0x101);
    SV_fillrect(10, 10, 100, 50, 77);
    SV_setDAC(5, 1, 2, 3);
    const std::vector<uint8_t> before = frame();
    uint8_t dac[768];
    SV_readDAC(0, 256, dac);

    // Setting the mode already in use leaves every frame-buffer byte and all 256 DAC entries
    // untouched.
    EXPECT_EQ(SV_setgmode(0x101), 0);
    EXPECT_EQ(frame(), before);
    uint8_t after[768];
    SV_readDAC(0, 256, after);
    EXPECT_EQ(std::memcmp(dac, after, sizeof dac), 0);

    // Another mode clears both.
    EXPECT_EQ(SV_setgmode(0x103), 0);
    EXPECT_EQ(SV_readpixel(10, 10), 0);
    SV_readDAC(5, 1, after);
    // After another mode is set, DAC entry 5 may no longer read 1, 2, 3.
    EXPECT_NE(std::memcmp(after, "\1\2\3", 3), 0);
}

TEST_F(Modes, RegistriesAppearAtTheFirstModeSet) {
    const draw::Registry kinds[] = {draw::Registry::Blocks, draw::Registry::Windows, draw::Registry::Himem};
    // The capacities follow the order of kinds: Blocks 100, Windows 50, Himem 200.
    const int capacities[] = {100, 50, 200};
    for (auto k : kinds) EXPECT_FALSE(draw::registryInfo(k).created);
    ASSERT_EQ(SV_setgmode(0x13), 0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(draw::registryInfo(kinds[i]).created);
        EXPECT_EQ(draw::registryInfo(kinds[i]).capacity, capacities[i]);
    }
    // Freeing everything empties the registries but does not remove them.
    SV_freeallblocks();
    SV_freeallwinds();
    SV_freeallhimem();
    for (auto k : kinds) {
        EXPECT_TRUE(draw::registryInfo(k).created);
        EXPECT_EQ(draw::registryInfo(k).entries, 0);
    }
}

TEST_F(Modes, FailedModeSetMakesNoRegistries) {
    pc::Profile p;
    p.vesa = false;
    boot(p);
    // A mode set that fails with code 1 leaves the registries not yet created.
    EXPECT_EQ(SV_setgmode(0x101), 1);
    EXPECT_FALSE(draw::registryInfo(draw::Registry::Blocks).created);
}

TEST_F(Modes, FontsChosenByModeSetting) {
    // A VESA mode picks the 8x16 set only when no font was chosen.
    ASSERT_EQ(SV_setgmode(0x101), 0);
    // With no font chosen, the first VESA mode picks font 6 with height 16. After SV_setfont(2)
    // and size 3, a later VESA mode keeps both.
    EXPECT_EQ(SV_getfont(), 6);
    EXPECT_EQ(SV_charht(), 16);
    SV_setfont(2);
    SV_setcharsize(3);
    ASSERT_EQ(SV_setgmode(0x103), 0);
    EXPECT_EQ(SV_getfont(), 2);
    EXPECT_EQ(SV_getcharsize(), 3);
    // 320x200 resets to the 8x8 set at size 1.
    ASSERT_EQ(SV_setgmode(0x13), 0);
    // Mode 0x13 forces font 3 at size 1, height 8. Because a font is then chosen, the next VESA
    // mode keeps font 3.
    EXPECT_EQ(SV_getfont(), 3);
    EXPECT_EQ(SV_getcharsize(), 1);
    EXPECT_EQ(SV_charht(), 8);
    ASSERT_EQ(SV_setgmode(0x105), 0);
    EXPECT_EQ(SV_getfont(), 3);
}

TEST_F(Modes, MsecDelayWaitsOnTheMachineClock) {
    const uint64_t t0 = pc::nowNs(m());
    SV_msecdelay(250);
    EXPECT_EQ(pc::nowNs(m()) - t0, 250000000u);
    // 65535 ms adds exactly 65,535,000,000 ns. That is more than a 32-bit count holds, so it is
    // compared as a 64-bit value.
    SV_msecdelay(65535);
    EXPECT_EQ(pc::nowNs(m()) - t0, 250000000u + 65535000000u);
}

}  // namespace
}  // namespace drawtest
