// The byte-image loader: which picture a file of a given length gives, and
// the reports of a file that cannot be read.
#include "toolkit/byteimages.h"

#include <fstream>
#include <set>

#include "runner/runner.h"
#include "tests/toolkit/show_fixture.h"

namespace velmora::test {
namespace {

class ByteImages : public ShowTest {
protected:
    // A file of `length` bytes whose picture k is filled with k + 1.
    void writeImages(const std::string& name, size_t length) {
        std::string bytes(length, 0);
        for (size_t i = 0; i < length; ++i) bytes[i] = static_cast<char>(i / kStampBytes + 1);
        std::ofstream(dir_ / name, std::ios::binary) << bytes;
    }
};

TEST_F(ByteImages, TheLengthDecidesWhichPicturesCanBeChosen) {
    const struct {
        size_t length;
        std::set<int> indices;
    } cases[] = {
        {1089, {0}},
        {2178, {0, 1}},
        {3000, {0, 1}},  // the bytes after the last whole picture are never read
        {1089 * 5, {0, 1, 2, 3, 4}},
    };
    for (const auto& c : cases) {
        writeImages("test.bif", c.length);
        std::set<int> seen;
        for (int run = 0; run < 60; ++run) {
            const int16_t index = getBytePatterns("test.bif");
            seen.insert(index);
            ASSERT_EQ(screendata_buffer[0], index + 1);
            ASSERT_EQ(screendata_buffer[kStampBytes - 1], index + 1);
        }
        EXPECT_EQ(seen, c.indices) << c.length;
    }
}

TEST_F(ByteImages, AShortFileFillsTheFrontOfTheBuffer) {
    std::fill(std::begin(screendata_buffer), std::end(screendata_buffer), 0xEE);
    writeImages("short.bif", 500);
    EXPECT_EQ(getBytePatterns("short.bif"), 0);
    EXPECT_EQ(screendata_buffer[499], 1);
    EXPECT_EQ(screendata_buffer[500], 0xEE);
}

TEST_F(ByteImages, NamesFollowDosRules) {
    writeImages("PLANETS.BIF", 1089);
    EXPECT_EQ(getBytePatterns("planets.bif"), 0);
    EXPECT_EQ(screendata_buffer[0], 1);
}

TEST_F(ByteImages, AMissingFileGivesTwoReportsAndIndexZero) {
    std::fill(std::begin(screendata_buffer), std::end(screendata_buffer), 0x5A);
    // Each report waits for its key; the screen between the keys shows the
    // first report, the screen after the first key the second.
    std::vector<uint8_t> first, second;
    const uint64_t start = nowMs();
    script("1000 run first\n1100 key Enter\n2000 run second\n2100 key Enter\n",
           {{"first", [&] { first = page(); }}, {"second", [&] { second = page(); }}});
    EXPECT_EQ(getBytePatterns("nothere.bif"), 0);
    EXPECT_GE(nowMs() - start, 2100u);
    EXPECT_TRUE(
        std::all_of(std::begin(screendata_buffer), std::end(screendata_buffer), [](uint8_t b) { return b == 0x5A; }));
    ASSERT_EQ(first.size(), 640u * 480u);
    ASSERT_EQ(second.size(), 640u * 480u);

    // The reports are teletype lines (the second goes on below the first,
    // where the cursor was left): compare the first line of each with the
    // message drawn in the same font and colour.
    auto firstLine = [](const std::vector<uint8_t>& p) {
        size_t row = 0;
        while (row < 30 &&
               std::all_of(p.begin() + static_cast<long>(row * 640 * 16),
                           p.begin() + static_cast<long>((row + 1) * 640 * 16), [](uint8_t v) { return v == 0; }))
            ++row;
        const auto start = p.begin() + static_cast<long>(std::min<size_t>(row, 29) * 640 * 16);
        return std::vector<uint8_t>(start, start + 640 * 16);
    };
    auto drawn = [&](const char* text) {
        SV_clearscreen(0);
        SV_putstringxy(text, 0, 0, 7);
        return firstLine(page());
    };
    EXPECT_EQ(firstLine(first), drawn("Error opening image resource!"));
    EXPECT_EQ(firstLine(second), drawn("Unable to read image resource file!"));
}

}  // namespace
}  // namespace velmora::test
