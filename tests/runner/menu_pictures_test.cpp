// The menu pictures the asset tool ships: real PCX files that other programs
// read as the same pictures, one palette for both, and the button faces
// lying exactly under the menu's click areas.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/runner/menu_files.h"

namespace {

using menutest::LgoFile;
using menutest::loadLgo;

const struct {
    const char* name;
    int width, height;
} kPictures[] = {{"VM4LOGO.LGO", kLogoWidth, kLogoHeight}, {"VM4MENU.LGO", kMenuWidth, kMenuHeight}};

LgoFile shipped(const char* name) {
    LgoFile f;
    EXPECT_TRUE(loadLgo(std::string(VELMORA_DIST_DIR) + "/" + name, f)) << name;
    return f;
}

int word(const LgoFile& f, size_t at) { return f.bytes[at] | f.bytes[at + 1] << 8; }

TEST(MenuPictures, HeaderRunsMarkerAndPalette) {
    for (const auto& p : kPictures) {
        const LgoFile f = shipped(p.name);
        ASSERT_GT(f.bytes.size(), 128u + 769u) << p.name;
        EXPECT_EQ(f.bytes[0], 10) << p.name;  // ZSoft
        EXPECT_EQ(f.bytes[1], 5) << p.name;   // version 5
        EXPECT_EQ(f.bytes[2], 1) << p.name;   // run-length encoded
        EXPECT_EQ(f.bytes[3], 8) << p.name;   // bits per pixel
        EXPECT_EQ(word(f, 4), 0);
        EXPECT_EQ(word(f, 6), 0);
        EXPECT_EQ(word(f, 8), p.width - 1) << p.name;
        EXPECT_EQ(word(f, 10), p.height - 1) << p.name;
        EXPECT_EQ(f.bytes[65], 1) << p.name;  // planes
        EXPECT_EQ(word(f, 66), p.width) << p.name;
        EXPECT_EQ(p.width * p.height, kLgoPixelBytes);
        // The runs make exactly 64000 pixels and end where the marker is.
        EXPECT_EQ(f.dataEnd, static_cast<long>(f.bytes.size()) - 769) << p.name;
        EXPECT_EQ(f.bytes[f.bytes.size() - 769], kLgoPaletteMarker) << p.name;
        for (uint8_t c : f.pixels) ASSERT_NE(c, kStarColour) << p.name << ": the stars' colour changes each time";
    }
}

TEST(MenuPictures, OnePaletteForBothWithBlackAtZero) {
    const LgoFile logo = shipped("VM4LOGO.LGO"), menu = shipped("VM4MENU.LGO");
    EXPECT_EQ(logo.rgb, menu.rgb);
    EXPECT_EQ(logo.rgb[0] | logo.rgb[1] | logo.rgb[2], 0);
}

// ImageMagick reads each file as the picture the menu draws.
TEST(MenuPictures, ImageMagickReadsTheSamePicture) {
    if (std::system("command -v convert >/dev/null 2>&1") != 0) GTEST_SKIP() << "ImageMagick is not installed";
    const std::filesystem::path out =
        std::filesystem::temp_directory_path() / ("velmora-pcx-" + std::to_string(getpid()) + ".rgb");
    for (const auto& p : kPictures) {
        const LgoFile f = shipped(p.name);
        const std::string cmd =
            "convert 'pcx:" + std::string(VELMORA_DIST_DIR) + "/" + p.name + "' -depth 8 'rgb:" + out.string() + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
        std::ifstream in(out, std::ios::binary);
        const std::string rgb((std::istreambuf_iterator<char>(in)), {});
        ASSERT_EQ(rgb.size(), static_cast<size_t>(kLgoPixelBytes) * 3) << p.name;
        for (size_t i = 0; i < static_cast<size_t>(kLgoPixelBytes); ++i)
            for (size_t k = 0; k < 3; ++k)
                ASSERT_EQ(static_cast<uint8_t>(rgb[i * 3 + k]), f.rgb[f.pixels[i] * 3u + k])
                    << p.name << " pixel " << i;
    }
    std::filesystem::remove(out);
}

// Every pixel inside a click area belongs to a face, every pixel outside is
// the panel; so the faces cover the click areas exactly. No pixel is black,
// where a star could land.
TEST(MenuPictures, FacesLieExactlyUnderTheClickAreas) {
    const LgoFile menu = shipped("VM4MENU.LGO");
    for (int y = 0; y < kMenuHeight; ++y)
        for (int x = 0; x < kMenuWidth; ++x) {
            const int button = menuButtonAt(kMenuPanelX + x, kMenuPanelY + y);
            const uint8_t c = menu.at(x, y, kMenuWidth);
            ASSERT_NE(c, 0) << x << "," << y;
            if (button < 0)
                ASSERT_EQ(c, kPanelFillColour) << "outside the buttons at " << x << "," << y;
            else
                ASSERT_NE(c, kPanelFillColour) << kMenuButtons[button].label << " at " << x << "," << y;
        }
}

}  // namespace
