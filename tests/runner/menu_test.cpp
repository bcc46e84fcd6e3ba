// The main menu inside the test: a fresh virtual PC per test (virtual clock,
// scripted keys and clicks), the pictures in a directory of its own, and the
// frames caught by the script's shots while the menu waits or shows a press.
#include "runner/menu.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "draw/state.h"
#include "draw/sv.h"
#include "pc/machine.h"
#include "pc/script.h"
#include "pc/video.h"
#include "runner/runner.h"
#include "tests/runner/menu_files.h"

namespace {

using menutest::LgoFile;
using menutest::loadLgo;

// One moment of the screen, copied so later drawing leaves it alone: 640x480 palette indices plus
// the 256 DAC entries of three components each.
struct Frame {
    std::vector<uint8_t> px;  // 640 x 480 palette indices
    std::array<uint8_t, 768> dac{};
    int at(int x, int y) const { return px[static_cast<size_t>(y * 640 + x)]; }
};

constexpr int kCursorX = 320, kCursorY = 220;  // where the menu puts the mouse

// True inside the 16x24 box from the cursor's spot. Checks skip these pixels, since the cursor
// image covers whatever the menu drew there.
bool underCursor(int x, int y) { return x >= kCursorX && x < kCursorX + 16 && y >= kCursorY && y < kCursorY + 24; }

// Each test runs in a directory of its own under the temp directory, named by process id and test
// name, and made current so the menu finds its pictures there. TearDown returns to the starting
// directory and removes it.
class MenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        home_ = std::filesystem::current_path();
        dir_ =
            std::filesystem::temp_directory_path() / ("velmora-menu-" + std::to_string(getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Removing first clears whatever an earlier run with the same pid and test name left
        // behind.
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        std::filesystem::current_path(dir_);
    }
    void TearDown() override {
        // The global is detached before the fixture's machine is freed, so it never refers to a
        // destroyed machine.
        pc::installMachine(nullptr);
        std::filesystem::current_path(home_);
        std::filesystem::remove_all(dir_);
    }

    /// A new PC in the state the menu expects: 640x480 set, font chosen, the
    /// standard palette saved, a blank screen.
    void boot(bool mouse = true) {
        pc::Profile profile;
        profile.clock = pc::ClockKind::Virtual;
        profile.mouse = mouse;
        // Detached before make_unique replaces and frees the previous machine, since MenuChoices
        // boots again for every case.
        pc::installMachine(nullptr);
        machine_ = std::make_unique<pc::Machine>(pc::Machine::create(profile));
        pc::installMachine(machine_.get());
        // Every script shot is captured into shots_ under its name; a second shot of the same name
        // replaces the first.
        machine_->shotWriter = [this](pc::Machine& m, const std::string& name) { shots_[name] = capture(m); };
        // The drawing kit and the menu's globals are reset here so nothing carries over from an
        // earlier boot in the same test.
        draw::detail::kit = draw::detail::KitState{};
        mouseColor = 68;
        fakekeycode = 0;
        mousePresent = 0;
        hideCount = 0xFFFF;
        mouseInstalled = 0;
        // Every setting not set next is zero, from the value-initialised record.
        setrec = SetRecord{};
        setrec.menuFadeSteps = 2;
        modeselector(0x101);
        saveStdPal();
    }

    // Copies 640*480 bytes from the frame buffer, so it relies on the 640x480 mode that boot sets,
    // and the DAC as it stands at that moment.
    static Frame capture(pc::Machine& m) {
        Frame f;
        const uint8_t* p = pc::frameBuffer(m);
        f.px.assign(p, p + 640 * 480);
        std::memcpy(f.dac.data(), m.state().adapter.dac, 768);
        return f;
    }

    void script(const std::string& text) {
        pc::Script s;
        std::string error;
        // A script that does not parse or install stops the test at once, with the parser's error
        // text.
        ASSERT_TRUE(pc::parseScript(text, s, error)) << error;
        ASSERT_TRUE(pc::installScript(*machine_, s, error)) << error;
    }

    void copyPictures() {
        for (const char* name : {"VM4LOGO.LGO", "VM4MENU.LGO"})
            std::filesystem::copy_file(std::filesystem::path(VELMORA_DIST_DIR) / name, dir_ / name,
                                       std::filesystem::copy_options::overwrite_existing);
    }
    // The stream truncates any existing file, so a test can replace a copied picture with broken
    // bytes.
    void writeBytes(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::ofstream(dir_ / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    static LgoFile shipped(const char* name) {
        LgoFile f;
        EXPECT_TRUE(loadLgo(std::string(VELMORA_DIST_DIR) + "/" + name, f)) << name;
        return f;
    }

    Frame page() { return capture(*machine_); }
    // A missing shot is reported as a failure; operator[] then inserts an empty Frame and returns
    // it.
    const Frame& shot(const std::string& name) {
        EXPECT_TRUE(shots_.count(name)) << "no shot " << name;
        return shots_[name];
    }

    std::filesystem::path home_, dir_;
    std::unique_ptr<pc::Machine> machine_;
    std::map<std::string, Frame> shots_;
};

// The buttons drawn pressed in a frame: dark upper left, light lower right.
std::set<int> pressedButtons(const Frame& f) {
    // Show buttons are measured 191x19 past their corner and the others 91x37. A button counts
    // only when its inner top-left pixel is the frame colour and its other three inner corners are
    // light: for the button at 124,144, pixel 125,145 is dark and 315,163, 125,163 and 315,145 are
    // light.
    std::set<int> out;
    for (int i = 0; i < kMenuButtonCount; ++i) {
        const MenuButton& b = kMenuButtons[i];
        const int w = b.kind == kShowButton ? 191 : 91, h = b.kind == kShowButton ? 19 : 37;
        if (f.at(b.x + 1, b.y + 1) == kPanelFrameColour && f.at(b.x + w, b.y + h) == kLightColour &&
            f.at(b.x + 1, b.y + h) == kLightColour && f.at(b.x + w, b.y + 1) == kLightColour)
            out.insert(i);
    }
    return out;
}

// --- Choosing ---------------------------------------------------------------------------

struct Choice {
    const char* input;  // what happens at 1000 ms
    // What mainmenu returns for the input: a letter, or a key's own code, such as 13 for Enter and
    // 27 for Esc.
    int16_t returned;
    int pressed;  // the button drawn pressed 100 ms later, -1 for none
};

class MenuChoices : public MenuTest {
protected:
    // Each input is followed by "q" a second later, which ends the menu when
    // the input itself chose nothing.
    void check(bool mouse, std::initializer_list<Choice> cases) {
        for (const Choice& c : cases) {
            boot(mouse);
            // Cleared so the shot named after must come from this case's run, not from the one
            // before.
            shots_.clear();
            // The shot at 1100 ms catches the press 100 ms after the input. When the input chose
            // nothing, mainmenu ends on the q at 2000 ms and returns 'Q'.
            script(std::string("1000 ") + c.input + "\n1100 shot after\n2000 key q\n");
            EXPECT_EQ(mainmenu(), c.returned) << c.input;
            const std::set<int> expected = c.pressed < 0 ? std::set<int>{} : std::set<int>{c.pressed};
            EXPECT_EQ(pressedButtons(shot("after")), expected) << c.input;
        }
    }
};

TEST_F(MenuChoices, KeysAndClicksWithAMouse) {
    copyPictures();
    // The click cases bound the Doverovi face at 124..316 across and 144..164 down: clicks at
    // 316,164 and 124,144 choose M, while 317,164 and 123,150 do not. A one-row gap at y 165 comes
    // before button 1 at 166, and Exit takes 515,295 but neither 516,295 nor 515,296.
    check(true, {
                    {"key m", 'M', 0},
                    {"key M", 'M', 0},
                    {"key w", 'W', 6},
                    {"key g", 'G', 11},
                    {"key x", 13, kExitButton},
                    {"key X", 13, kExitButton},
                    // Keys that name no button leave through Exit with their own code.
                    {"key Enter", 13, kExitButton},
                    {"key Esc", 27, kExitButton},
                    {"key q", 'Q', kExitButton},
                    {"key 1", '1', kExitButton},
                    {"key F1", 0xBB - 32, kExitButton},
                    // Click areas are inclusive; the spaces between them choose nothing.
                    {"click 316 164", 'M', 0},
                    {"click 124 144", 'M', 0},
                    {"click 317 164", 'Q', -1},
                    {"click 123 150", 'Q', -1},
                    {"click 200 165", 'Q', -1},
                    {"click 200 166", 'S', 1},
                    {"click 320 256", 'Q', -1},
                    {"click 220 270", 'Q', -1},
                    {"click 216 257", 'H', 10},
                    {"click 224 257", 'G', 11},
                    {"click 515 295", 13, kExitButton},
                    {"click 516 295", 'Q', -1},
                    {"click 515 296", 'Q', -1},
                    // The right button chooses nothing, not even on a button.
                    {"click 200 154 right", 'Q', -1},
                    {"click 400 200 right", 'Q', -1},
                });
}

// Without a mouse no button is drawn pressed, x returns 'X' instead of 13, and a click does
// nothing, so the q at 2000 ms ends the menu.
TEST_F(MenuChoices, KeysAloneWithoutAMouse) {
    copyPictures();
    check(false, {
                     {"key x", 'X', -1},
                     {"key m", 'M', -1},
                     {"key Enter", 13, -1},
                     {"key Esc", 27, -1},
                     {"click 200 154", 'Q', -1},
                 });
}

// No pictures are copied, so the choices here come from the click areas alone.
TEST_F(MenuChoices, WithoutPicturesKeysAndClicksStillChoose) {
    check(true, {
                    {"key m", 'M', 0},
                    {"key Esc", 27, kExitButton},
                    {"click 316 164", 'M', 0},
                    {"click 317 164", 'Q', -1},
                });
}

// --- What is drawn -------------------------------------------------------------------------

TEST_F(MenuTest, LogoBorderPanelPictureAndTitle) {
    copyPictures();
    boot();
    const LgoFile logo = shipped("VM4LOGO.LGO"), menu = shipped("VM4MENU.LGO");
    getLogo();
    const Frame f = page();

    // The DAC holds the logo's 8-bit trailer cut to 6 bits per component, so a trailer byte of 200
    // shows as 50.
    for (int i = 0; i < 768; ++i) ASSERT_EQ(f.dac[static_cast<size_t>(i)], logo.rgb[static_cast<size_t>(i)] >> 2) << i;
    // Inside the 3-pixel border, rows 3 to 98 are the logo picture at the same x and y.
    for (int y = 3; y < 99; ++y)
        for (int x = 3; x < 637; ++x) ASSERT_EQ(f.at(x, y), logo.at(x, y, kLogoWidth)) << x << "," << y;
    for (int y = 0; y < kMenuHeight; ++y)
        for (int x = 0; x < kMenuWidth; ++x)
            ASSERT_EQ(f.at(kMenuPanelX + x, kMenuPanelY + y), menu.at(x, y, kMenuWidth)) << x << "," << y;

    // Spot checks: the border at the corners, along the bottom and at y 100 below the logo; the
    // panel frame at 110,130 and 530,320 with fill inside; shadow on the top and left edges and
    // light on the bottom and right; and the button picture showing through at 320,200.
    const struct {
        int x, y, colour;
    } points[] = {
        {0, 0, kBorderColour},         {2, 240, kBorderColour},
        {639, 479, kBorderColour},     {320, 477, kBorderColour},
        {320, 100, kBorderColour},     {110, 130, kPanelFrameColour},
        {530, 320, kPanelFrameColour}, {115, 135, kPanelFillColour},
        {525, 310, kPanelFillColour},  {300, 132, kShadowColour},
        {112, 250, kShadowColour},     {300, 318, kLightColour},
        {528, 250, kLightColour},      {320, 200, menu.at(200, 60, kMenuWidth)},
    };
    for (const auto& p : points) EXPECT_EQ(f.at(p.x, p.y), p.colour) << p.x << "," << p.y;

    // The caption: light letters with a dark shadow on the panel.
    std::map<int, int> caption;
    // The caption rows must hold exactly three colours: at least 200 light pixels, at least 100
    // shadow pixels, and one background.
    for (int y = 300; y < 318; ++y)
        for (int x = 200; x < 425; ++x) ++caption[f.at(x, y)];
    EXPECT_GT(caption[kLightColour], 200);
    EXPECT_GT(caption[kShadowColour], 100);
    EXPECT_EQ(caption.size(), 3u);
    // Outside the logo, the border and the panel the screen stays black.
    for (int y = 102; y < 477; ++y) {
        EXPECT_EQ(f.at(50, y), 0);
        EXPECT_EQ(f.at(600, y), 0);
    }
}

TEST_F(MenuTest, ThePanelTakesTheLogosPaletteNotItsOwn) {
    const LgoFile logo = shipped("VM4LOGO.LGO"), menu = shipped("VM4MENU.LGO");
    std::vector<uint8_t> foreign = menu.bytes;
    // The trailer is overwritten with bytes of i*7 so it differs from the logo's, while the marker
    // before it stays.
    for (size_t i = foreign.size() - 768; i < foreign.size(); ++i) foreign[i] = static_cast<uint8_t>(i * 7);
    std::vector<uint8_t> unmarked = menu.bytes;
    // Clearing the byte 769 from the end removes the marker in front of the 768-byte trailer.
    unmarked[unmarked.size() - 769] = 0;
    for (const auto& bytes : {foreign, unmarked}) {
        // The good pictures are copied back each round before the broken panel replaces
        // VM4MENU.LGO.
        copyPictures();
        writeBytes("VM4MENU.LGO", bytes);
        boot();
        getLogo();
        const Frame f = page();
        // Either way the DAC must be the logo's palette, and the panel's pixels must still be
        // drawn unchanged.
        for (int i = 0; i < 768; ++i)
            ASSERT_EQ(f.dac[static_cast<size_t>(i)], logo.rgb[static_cast<size_t>(i)] >> 2) << i;
        for (int y = 0; y < kMenuHeight; ++y)
            for (int x = 0; x < kMenuWidth; ++x)
                ASSERT_EQ(f.at(kMenuPanelX + x, kMenuPanelY + y), menu.at(x, y, kMenuWidth));
    }
}

TEST_F(MenuTest, WithoutTheButtonPictureOnlyTheLogoAndBorder) {
    copyPictures();
    // With the panel picture gone, everything inside the border from row 102 down stays black,
    // panel frame and fill included.
    std::filesystem::remove(dir_ / "VM4MENU.LGO");
    boot();
    getLogo();
    const Frame f = page();
    EXPECT_EQ(f.at(0, 0), kBorderColour);
    EXPECT_EQ(f.at(320, 100), kBorderColour);
    for (int y = 102; y < 477; ++y)
        for (int x = 3; x < 637; ++x) ASSERT_EQ(f.at(x, y), 0) << x << "," << y;
}

// A logo file that cannot be used leaves the screen and the palette alone;
// the stars and the mouse cursor are then all there is.
TEST_F(MenuTest, AnUnusableLogoDrawsNothingOfItsOwn) {
    const LgoFile logo = shipped("VM4LOGO.LGO");
    std::vector<uint8_t> unmarked = logo.bytes;
    unmarked[unmarked.size() - 769] = 0;
    const struct {
        const char* what;
        bool present;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"absent", false, {}},
        {"without the palette marker", true, unmarked},
        {"shorter than a palette", true, std::vector<uint8_t>(logo.bytes.begin(), logo.bytes.begin() + 700)},
        {"empty", true, {}},
    };
    // Four ways the logo fails: no file, no marker before the trailer, only 700 bytes (fewer than
    // the 769 that marker and trailer need), and an empty file.
    for (const auto& c : cases) {
        copyPictures();
        if (c.present)
            writeBytes("VM4LOGO.LGO", c.bytes);
        else
            std::filesystem::remove(dir_ / "VM4LOGO.LGO");
        boot();
        shots_.clear();
        // The shot at 500 ms catches the menu waiting, and the m at 1000 ms ends it with 'M'.
        script("500 shot waiting\n1000 key m\n");
        EXPECT_EQ(mainmenu(), 'M') << c.what;
        const Frame& f = shot("waiting");
        int stars = 0;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) {
                const int c = f.at(x, y);
                if (underCursor(x, y)) continue;
                // Only black and the star colour may appear, and stars only from row 100 down.
                ASSERT_TRUE(c == 0 || (c == kStarColour && y >= 100)) << c << " at " << x << "," << y;
                stars += c == kStarColour;
            }
        EXPECT_GT(stars, 100) << c.what;
        // The check stops before entry 255, whose components the next test finds between 20 and 62
        // rather than fixed.
        for (int i = 0; i < 255 * 3; ++i) ASSERT_EQ(f.dac[static_cast<size_t>(i)], savedStdPalette[i]) << c.what;
    }
}

TEST_F(MenuTest, StarsInOneRandomColourOnlyOnBlack) {
    copyPictures();
    boot();
    getLogo();
    const Frame bare = page();
    // Screen and palette are reset after the bare logo frame is taken, so mainmenu draws
    // everything again and bare serves only for comparison.
    SV_clearscreen(0);
    restoreStdPal();
    script("500 shot waiting\n1000 key Esc\n");
    EXPECT_EQ(mainmenu(), 27);
    const Frame& f = shot("waiting");
    int stars = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            // Pixels under the cursor, or matching the bare frame, are skipped. Any other pixel is
            // a star, and it may only sit where the bare frame had black.
            if (underCursor(x, y) || f.at(x, y) == bare.at(x, y)) continue;
            ASSERT_EQ(bare.at(x, y), 0) << x << "," << y;
            ASSERT_EQ(f.at(x, y), kStarColour) << x << "," << y;
            ++stars;
        }
    EXPECT_GE(stars, 150);
    // Each component of DAC entry 255 must lie in 20..62 of the 0..63 range.
    for (int i = 0; i < 3; ++i) {
        EXPECT_GE(f.dac[255 * 3 + i], 20);
        EXPECT_LE(f.dac[255 * 3 + i], 62);
    }
    // The cursor is drawn in the light colour.
    std::set<int> cursor;
    for (int y = kCursorY; y < kCursorY + 24; ++y)
        for (int x = kCursorX; x < kCursorX + 16; ++x) cursor.insert(f.at(x, y));
    EXPECT_TRUE(cursor.count(kLightColour));
}

TEST_F(MenuTest, AfterTheChoiceTheScreenIsBlankWithTheStandardPalette) {
    copyPictures();
    boot();
    // The click at 200,154 lies on the Doverovi face, so mainmenu returns 'M'. After the return
    // the whole screen must be index 0, the DAC the saved standard palette, and the line width
    // back to 1.
    script("1000 click 200 154\n");
    EXPECT_EQ(mainmenu(), 'M');
    const Frame f = page();
    for (uint8_t c : f.px) ASSERT_EQ(c, 0);
    for (int i = 0; i < 768; ++i) ASSERT_EQ(f.dac[static_cast<size_t>(i)], savedStdPalette[i]) << i;
    EXPECT_EQ(SV_getlinewidth(), 1);
}

// --- The pressed look ----------------------------------------------------------------------

TEST_F(MenuTest, ButtonHiliteDrawsThePressedLook) {
    // Each case gives the button's corner, label and kind, plus the four lines and the label spot
    // the pressed look should draw. Kinds 0 and 3 carry no lines and must draw nothing.
    const struct {
        int16_t x, y;
        const char* label;
        int16_t kind;
        struct {
            int16_t x1, y1, x2, y2, colour;
        } lines[4];
        int16_t textX, textY;  // the label; its shadow is one pixel lower right
    } cases[] = {
        {124,
         144,
         "Doverovi VUD",
         1,
         {{125, 145, 315, 145, 244}, {125, 145, 125, 162, 244}, {125, 163, 315, 163, 251}, {315, 145, 315, 163, 251}},
         172,
         147},
        {323,
         188,
         "Night and Day",
         1,
         {{324, 189, 514, 189, 244}, {324, 189, 324, 206, 244}, {324, 207, 514, 207, 251}, {514, 189, 514, 207, 251}},
         367,
         191},
        {224,
         257,
         "Settings",
         2,
         {{225, 258, 315, 258, 244}, {225, 258, 225, 294, 244}, {225, 294, 315, 294, 251}, {315, 258, 315, 294, 251}},
         239,
         268},
        {423,
         257,
         "Exit",
         2,
         {{424, 258, 514, 258, 244}, {424, 258, 424, 294, 244}, {424, 294, 514, 294, 251}, {514, 258, 514, 294, 251}},
         454,
         268},
        {124, 144, "Doverovi VUD", 0, {}, 0, 0},
        {124, 144, "Doverovi VUD", 3, {}, 0, 0},
    };
    for (const auto& c : cases) {
        boot();
        // Indices 1..200, never 0, so anything buttonHilite draws shows up against the background.
        auto pattern = [] {
            for (int y = 0; y < 480; ++y)
                for (int x = 0; x < 640; ++x) SV_writepixel(x, y, static_cast<uint16_t>((x * 7 + y * 13) % 200 + 1));
        };
        pattern();
        SV_setlinewidth(1);
        // The expected frame is drawn by hand at width 1: two dark edges and two light ones, then
        // the label in 236 offset by one and in 251 on top.
        if (c.kind == 1 || c.kind == 2) {
            for (const auto& l : c.lines) SV_line(l.x1, l.y1, l.x2, l.y2, static_cast<uint16_t>(l.colour));
            SV_putstringxy(c.label, static_cast<int16_t>(c.textX + 1), static_cast<int16_t>(c.textY + 1), 236);
            SV_putstringxy(c.label, c.textX, c.textY, 251);
        }
        const Frame expected = page();
        pattern();
        // Width 5 makes the frames match only if buttonHilite sets its own width. After the call
        // the width must be 3 for every kind, including 0 and 3, which draw nothing.
        SV_setlinewidth(5);
        buttonHilite(c.x, c.y, c.label, c.kind);
        EXPECT_EQ(page().px, expected.px) << c.label << " kind " << c.kind;
        EXPECT_EQ(SV_getlinewidth(), 3) << c.kind;
    }
}

TEST_F(MenuTest, ButtonHiliteHidesTheCursorOnlyWithAMouse) {
    for (int16_t installed : {0, 1}) {
        boot();
        // initmouse leaves hideCount at 0. buttonHilite must then raise it to 1 only when
        // mouseInstalled is set, and leave it at 0 otherwise.
        ASSERT_EQ(initmouse(), 1);
        ASSERT_EQ(hideCount, 0);
        mouseInstalled = installed;
        buttonHilite(124, 144, "Doverovi VUD", 1);
        EXPECT_EQ(hideCount, installed);
    }
}

// Pressing a face of the shipped picture leaves nothing of its own label:
// the lit label covers it exactly, and what is left beside the letters is
// the face itself.
TEST_F(MenuTest, PressedLabelsCoverTheFacesLabels) {
    copyPictures();
    boot();
    getLogo();
    for (int i = 0; i < kMenuButtonCount; ++i) {
        const MenuButton& b = kMenuButtons[i];
        const Frame before = page();
        pressMenuButton(i);
        const Frame f = page();
        const int w = static_cast<int>(std::strlen(b.label)) * 8;
        // The label is centred on the face: for Doverovi VUD, 12 letters of 8 pixels give w 96, tx
        // = 124 + 96 - 48 = 172 and top = 144 + 3 = 147. For Settings, tx = 224 + 47 - 32 = 239
        // and top = 257 + 11 = 268.
        const int tx = b.x + (b.kind == kShowButton ? 96 : 47) - w / 2, top = b.y + (b.kind == kShowButton ? 3 : 11);
        for (int y = top; y < top + 16; ++y)
            for (int x = tx; x <= tx + w; ++x) {
                const int c = f.at(x, y);
                // Each pixel of the label box must be the lit letters, their shadow, or the face
                // colour read at b.x+2 in the same row.
                ASSERT_TRUE(c == kLightColour || c == kShadowColour || c == f.at(b.x + 2, y))
                    << b.label << ": " << c << " at " << x << "," << y;
            }
        // The pixels just inside the face corners must change, so the press really drew its frame.
        EXPECT_NE(before.at(b.x + 1, b.y + 1), f.at(b.x + 1, b.y + 1)) << b.label;
        EXPECT_NE(before.at(b.right() - 1, b.bottom() - 1), f.at(b.right() - 1, b.bottom() - 1)) << b.label;
    }
}

TEST_F(MenuTest, SetVGApaletteTakesTheTopSixBitsAndWritesEveryEntry) {
    boot();
    uint8_t p[768];
    for (int i = 0; i < 768; ++i) p[i] = static_cast<uint8_t>(i * 37 + 11);
    // setVGApalette shifts each byte of the array right by two in place and loads all 256 entries;
    // p[1] starts at 48 and both p[1] and the DAC end at 12.
    EXPECT_EQ(setVGApalette(p), 0);
    uint8_t dac[768];
    SV_readDAC(0, 256, dac);
    for (int i = 0; i < 768; ++i) {
        EXPECT_EQ(p[i], static_cast<uint8_t>(i * 37 + 11) >> 2) << i;
        EXPECT_EQ(dac[i], p[i]) << i;
    }
}

}  // namespace
