// The PCX reader: which files are accepted, and a decoder that never reads
// or writes outside its buffer, whatever the file holds.
#include "toolkit/pcx.h"

#include <gtest/gtest.h>

#include "tests/toolkit/pcx_files.h"
#include "tests/toolkit/show_fixture.h"

namespace velmora::test {
namespace {

// Each test runs inside its own fresh temporary directory, which is also the current directory, so
// bare names such as "PIC.PCX" are written to and read from `dir_`.
class PcxReader : public ShowTest {};

TEST_F(PcxReader, AcceptsVersion5PicturesWithAPaletteThatAModeShowsWhole) {
    const struct {
        const char* what;
        std::function<void(TestPcx&)> change;
        int accepted;
    } cases[] = {
        {"320 x 200", [](TestPcx&) {}, 1},
        {"640 x 480", [](TestPcx& p) { p.xmax = 639, p.ymax = 479; }, 1},
        {"1 x 1", [](TestPcx& p) { p.xmax = 0, p.ymax = 0; }, 1},
        {"641 wide", [](TestPcx& p) { p.xmax = 640, p.ymax = 10; }, 0},
        {"481 high", [](TestPcx& p) { p.xmax = 10, p.ymax = 480; }, 0},
        {"0 wide", [](TestPcx& p) { p.xmax = -1; }, 0},
        {"negative sizes whose product is small", [](TestPcx& p) { p.xmax = -2, p.ymax = -2; }, 0},
        {"the most negative sizes", [](TestPcx& p) { p.xmax = INT16_MIN, p.ymax = INT16_MIN; }, 0},
        {"version 3", [](TestPcx& p) { p.version = 3; }, 0},
        {"not a ZSoft file", [](TestPcx& p) { p.manufacturer = 0; }, 0},
        {"no palette marker", [](TestPcx& p) { p.marker = false; }, 0},
    };
    // Every case starts from a 16 x 10 picture and changes one header field. The limits tested are
    // 640 wide and 480 high. Sizes of -2 give a width and height of -1, whose product is 1, yet
    // the file must still be refused.
    for (const auto& c : cases) {
        TestPcx p;
        p.xmax = 15, p.ymax = 9;
        c.change(p);
        p.write(dir_ / "PIC.PCX");
        EXPECT_EQ(checkPCXFile("PIC.PCX"), c.accepted) << c.what;
    }
    // A file that does not exist is refused.
    EXPECT_EQ(checkPCXFile("NONE.PCX"), 0);
    // Shorter than a header, and a header without room for a palette.
    TestPcx::writeBytes(dir_ / "SHORT.PCX", std::vector<uint8_t>(100, 10));
    EXPECT_EQ(checkPCXFile("SHORT.PCX"), 0);
    // The full default picture is 320 x 200. Keeping 500 bytes after the header leaves fewer than
    // the marker byte plus 768 palette bytes need.
    std::vector<uint8_t> headerOnly = TestPcx{}.bytes();
    headerOnly.resize(128 + 500);
    TestPcx::writeBytes(dir_ / "CUT.PCX", headerOnly);
    EXPECT_EQ(checkPCXFile("CUT.PCX"), 0);
}

TEST_F(PcxReader, TheHeaderOfTheFileCheckedLastIsKept) {
    TestPcx p;
    p.xmax = 399, p.ymax = 299, p.xmin = 7, p.ymin = -3, p.bytesPerLine = 402;
    p.pixel = [](int, int) { return 9; };
    p.write(dir_ / "PIC.PCX");
    ASSERT_EQ(checkPCXFile("PIC.PCX"), 1);
    // The width is 400 although xmin is 7, so it is taken as xmax + 1 and not xmax - xmin + 1. The
    // signed ymin and the padded line length of 402 come back as written.
    EXPECT_EQ(header.width(), 400);
    EXPECT_EQ(header.height(), 300);
    EXPECT_EQ(header.xmin(), 7);
    EXPECT_EQ(header.ymin(), -3);
    EXPECT_EQ(header.bytesPerLine(), 402);
}

// Decodes `data` (after a 128-byte header) into `count` bytes followed by
// guard bytes.
std::vector<uint8_t> decode(const std::filesystem::path& dir, const std::vector<uint8_t>& data, size_t count) {
    // The header is zeroed because only `pcxDecode` is exercised, and it reads from the seek to
    // offset 128.
    std::vector<uint8_t> file(128 + data.size(), 0);
    std::copy(data.begin(), data.end(), file.begin() + 128);
    TestPcx::writeBytes(dir / "RUNS.PCX", file);
    std::FILE* f = pc::fileOpen("RUNS.PCX", "rb");
    EXPECT_NE(f, nullptr);
    std::fseek(f, 128, SEEK_SET);
    // Sixteen 0xAB guard bytes follow `count`, so any write past the wanted length changes one of
    // them.
    std::vector<uint8_t> out(count + 16, 0xAB);
    pcxDecode(f, out.data(), count);
    pc::fileClose(f);
    return out;
}

TEST_F(PcxReader, RunsStopAtTheEndOfTheBufferAndTheEndOfTheFileGives255) {
    // A run of 63 where 10 bytes are wanted.
    std::vector<uint8_t> out = decode(dir_, {0xFF, 5}, 10);
    for (size_t i = 0; i < 10; ++i) EXPECT_EQ(out[i], 5) << i;
    for (size_t i = 10; i < out.size(); ++i) EXPECT_EQ(out[i], 0xAB) << "guard " << i;

    // Literals, a run, a run of 0 (nothing), a run whose value is cut off.
    out = decode(dir_, {1, 2, 0xC3, 7, 0xC0, 9, 4, 0xC5}, 12);
    // Trace: 1 and 2 are literals; 0xC3 7 gives three 7s; 0xC0 9 is a run of zero that consumes
    // the 9 and writes nothing; 4 is a literal. That makes six bytes, and once the file ends the
    // other six are 255.
    const std::vector<uint8_t> want = {1, 2, 7, 7, 7, 4, 255, 255, 255, 255, 255, 255};
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 12), want);
    EXPECT_EQ(out[12], 0xAB);

    // An empty file gives a whole picture of 255 without looping forever.
    out = decode(dir_, {}, 307200);
    EXPECT_EQ(std::count(out.begin(), out.begin() + 307200, 255), 307200);
}

TEST_F(PcxReader, ARunCarriesOverFromOneLineToTheNext) {
    std::vector<uint8_t> file(128 + 5, 0);
    const uint8_t runs[5] = {0xC5, 8, 3, 0xC4, 6};
    std::copy(runs, runs + 5, file.begin() + 128);
    TestPcx::writeBytes(dir_ / "RUNS.PCX", file);
    std::FILE* f = pc::fileOpen("RUNS.PCX", "rb");
    ASSERT_NE(f, nullptr);
    std::fseek(f, 128, SEEK_SET);
    // The reader keeps the unfinished part of a run between calls.
    PcxRunReader reader(f);
    uint8_t line[3];
    // 0xC5 8 is a run of five 8s; this read takes three of them.
    reader.read(line, 3);
    EXPECT_EQ(std::vector<uint8_t>(line, line + 3), (std::vector<uint8_t>{8, 8, 8}));
    // The skip consumes the fourth 8.
    reader.skip(1);
    // The fifth 8 is followed by the literal 3, then the first of the four 6s from 0xC4 6.
    reader.read(line, 3);
    EXPECT_EQ(std::vector<uint8_t>(line, line + 3), (std::vector<uint8_t>{8, 3, 6}));
    pc::fileClose(f);
}

TEST_F(PcxReader, ThePaletteIsReadOnlyAfterItsMarker) {
    TestPcx p;
    p.xmax = 3, p.ymax = 3;
    p.write(dir_ / "PAL.PCX");
    std::FILE* f = pc::fileOpen("PAL.PCX", "rb");
    uint8_t pal[768];
    std::memset(pal, 0x5A, sizeof pal);
    ASSERT_TRUE(readPcxPalette(f, pal));
    // The test file's entry 10 is (10, 245, 5).
    EXPECT_EQ(pal[3 * 10], 10);
    EXPECT_EQ(pal[3 * 10 + 1], 245);
    pc::fileClose(f);

    p.marker = false;
    p.write(dir_ / "PAL.PCX");
    f = pc::fileOpen("PAL.PCX", "rb");
    std::memset(pal, 0x5A, sizeof pal);
    EXPECT_FALSE(readPcxPalette(f, pal));
    // Without the marker the read fails and leaves all 768 bytes untouched.
    EXPECT_EQ(std::count(pal, pal + 768, 0x5A), 768);
    pc::fileClose(f);
}

}  // namespace
}  // namespace velmora::test
