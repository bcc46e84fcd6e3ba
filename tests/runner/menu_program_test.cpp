// VELMORA4 from the main menu to a show and back, as a user runs it:
// headless, virtual clock, input scripts and screenshots.
//
// These runs pass whether Doverovi VUD is built into VELMORA4 or still
// reported as not available: either way something other than the menu
// fills the screen until a key, and the menu comes back.
#include <cstddef>
#include <fstream>
#include <string>

#include "config/config.h"
#include "tests/runner/menu_files.h"
#include "tests/support/png_read.h"
#include "tests/support/program_run.h"

namespace {

using velmora::test::kHeadless;
using velmora::test::Picture;
using velmora::test::ProgramRun;
using velmora::test::readPng;

// The closing banner of a normal end, framed in code page 437's lines.
void expectNormalEnd(const ProgramRun& r, const std::string& what = "") {
    EXPECT_EQ(r.exitCode, 0) << what << r.err;
    EXPECT_EQ(r.out.rfind("╔══", 0), 0u) << what << r.out;
    EXPECT_NE(r.out.find("║  Velmora V4"), std::string::npos) << what << r.out;
}

class MenuProgramTest : public velmora::test::ProgramDir {
protected:
    void SetUp() override {
        ProgramDir::SetUp();
        for (const char* name : {"VM4A.CFG", "VM4B.CFG", "VM4LOGO.LGO", "VM4MENU.LGO"})
            copyFromDist(VELMORA_DIST_DIR, name);
        ASSERT_TRUE(menutest::loadLgo(std::string(VELMORA_DIST_DIR) + "/VM4MENU.LGO", menu_));
    }
    ProgramRun velmora4(const std::string& args, const std::string& script, const std::string& env = kHeadless) {
        return run(std::string(VELMORA_DIST_DIR) + "/VELMORA4", env, script, args);
    }
    Picture shot(const std::string& name) {
        Picture p;
        EXPECT_TRUE(readPng((dir_ / name).string(), p)) << name;
        return p;
    }

    /// A palette entry of the pictures as a screenshot shows it.
    uint32_t rgb(int index) const {
        uint32_t out = 0;
        for (int k = 0; k < 3; ++k) {
            const uint32_t c = menu_.rgb[static_cast<size_t>(index * 3 + k)] >> 2;
            out = out << 8 | (c * 255 + 31) / 63;
        }
        return out;
    }
    /// True when the button picture is on the screen where the menu puts it
    /// (the mouse cursor aside).
    bool showsMenu(const Picture& p) const {
        if (p.width != 640 || p.height != 480) return false;
        for (int y = 0; y < kMenuHeight; ++y)
            for (int x = 0; x < kMenuWidth; ++x) {
                const int sx = kMenuPanelX + x, sy = kMenuPanelY + y;
                if (sx >= 320 && sx < 336 && sy >= 220 && sy < 244) continue;
                if (p.at(sx, sy) != rgb(menu_.at(x, y, kMenuWidth))) return false;
            }
        return true;
    }

    menutest::LgoFile menu_;
};

TEST_F(MenuProgramTest, ClickADoverovButtonWatchThenKeyBackToTheMenuAndExit) {
    const ProgramRun r = velmora4("",
                                  "1500 shot menu.png\n"
                                  "2000 click 200 154\n"
                                  "2100 shot pressed.png\n"
                                  "6000 shot show.png\n"
                                  "6500 key Space\n"
                                  "11000 shot again.png\n"
                                  "11500 key X\n");
    expectNormalEnd(r);

    const Picture menu = shot("menu.png");
    EXPECT_TRUE(showsMenu(menu));
    EXPECT_EQ(menu.at(0, 0), rgb(kBorderColour));
    EXPECT_EQ(menu.at(320, 100), rgb(kBorderColour));
    // Outside the logo, the border and the panel there is black and one
    // colour of stars, nothing else.
    uint32_t star = 0;
    for (int y = 103; y < 477; ++y)
        for (int x = 3; x < 637; ++x) {
            if (x >= 110 && x <= 530 && y >= 130 && y <= 320) continue;
            const uint32_t c = menu.at(x, y);
            if (c == 0) continue;
            if (star == 0) star = c;
            ASSERT_EQ(c, star) << x << "," << y;
        }
    EXPECT_NE(star, 0u);

    const Picture pressed = shot("pressed.png");
    EXPECT_EQ(pressed.at(125, 145), rgb(kPanelFrameColour));
    EXPECT_EQ(pressed.at(315, 163), rgb(kLightColour));
    EXPECT_EQ(pressed.at(324, 167), menu.at(324, 167)) << "Weaver stays up";

    const Picture show = shot("show.png");
    EXPECT_FALSE(showsMenu(show));
    EXPECT_GT(show.inkIn(0, 0, 640, 480), 500);
    EXPECT_TRUE(showsMenu(shot("again.png")));
}

TEST_F(MenuProgramTest, AShowNamedOnTheCommandLineEndsInTheMenu) {
    const ProgramRun r = velmora4("M",
                                  "3000 shot show.png\n"
                                  "3500 key Space\n"
                                  "8000 shot menu.png\n"
                                  "8500 key x\n");
    expectNormalEnd(r);
    EXPECT_FALSE(showsMenu(shot("show.png")));
    EXPECT_TRUE(showsMenu(shot("menu.png")));
}

TEST_F(MenuProgramTest, KeysTypedWhileAShowEndsAreNotTheMenusChoice) {
    // A second key while the show fades out, or the Enter a user adds after
    // an 8-character password, would otherwise end the program from the menu.
    const struct {
        const char* what;
        bool password;
        std::string keys;
    } cases[] = {
        {"a second key", false, "3000 key Space\n3100 key Space\n4000 key Space\n"},
        {"a password of 8 characters and Enter", true, "3000 key Space\n5000 type Open4me!\n5000 key Enter\n"},
    };
    for (const auto& c : cases) {
        copyFromDist(VELMORA_DIST_DIR, "VM4A.CFG");
        copyFromDist(VELMORA_DIST_DIR, "VM4B.CFG");
        if (c.password) {
            SetRecord set{};
            const std::string bytes = velmora::test::readFile(dir_ / "VM4A.CFG");
            decodeSetRecord(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), set);
            set.passwordEnabled = 1;
            unsigned char out[kSetRecordBytes];
            encodeSetRecord(set, out);
            std::ofstream(dir_ / "VM4A.CFG", std::ios::binary).write(reinterpret_cast<const char*>(out), sizeof out);
            std::string text = velmora::test::readFile(dir_ / "VM4B.CFG");
            text.replace(offsetof(StrRecord, password), 9, std::string("Open4me!\0", 9));
            std::ofstream(dir_ / "VM4B.CFG", std::ios::binary) << text;
        }
        std::filesystem::remove(dir_ / "menu.png");
        const ProgramRun r = velmora4("M", c.keys + "11000 shot menu.png\n11500 key x\n");
        expectNormalEnd(r, c.what);
        EXPECT_TRUE(showsMenu(shot("menu.png"))) << c.what;
    }
}

// Exit, Enter, Esc and keys that name nothing end the program from the menu,
// with a mouse and without one.
TEST_F(MenuProgramTest, LeavingKeysEndTheProgram) {
    for (const std::string machine : {"", " VELMORA_MACHINE=mouse=no"})
        for (const char* key : {"x", "X", "Enter", "Esc", "q"}) {
            const ProgramRun r =
                velmora4("", std::string("1500 shot menu.png\n2000 key ") + key + "\n", kHeadless + machine);
            expectNormalEnd(r, key + machine);
            EXPECT_TRUE(showsMenu(shot("menu.png"))) << key << machine;
        }
}

TEST_F(MenuProgramTest, WithoutPicturesTheMenuStillChooses) {
    std::filesystem::remove(dir_ / "VM4LOGO.LGO");
    std::filesystem::remove(dir_ / "VM4MENU.LGO");
    const ProgramRun r = velmora4("",
                                  "1500 shot bare.png\n"
                                  "2000 click 316 164\n"
                                  "6500 key Space\n"
                                  "11000 key x\n");
    expectNormalEnd(r);
    const Picture bare = shot("bare.png");
    EXPECT_EQ(bare.inkIn(0, 0, 640, 100), 0) << "no logo, no border";
    EXPECT_LT(bare.inkIn(0, 100, 640, 480), 600) << "stars and the cursor only";
}

}  // namespace
