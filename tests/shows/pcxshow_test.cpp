// PCX Slide Show run in the test's own machine: where each picture lands,
// which pictures are collected and in what order they come, and how the
// show ends.
#include "shows/pcxshow.h"

#include "draw/sv.h"
#include "tests/toolkit/draw_calls.h"
#include "tests/toolkit/pcx_files.h"
#include "tests/toolkit/show_fixture.h"

namespace velmora::test {
namespace {

// Fixture for the slide show's own functions, run in the test's machine. Each test starts from a
// count of five, a one-second hold, one fade step with no fade delay, clear type 0 and name order,
// and changes setrec before it calls in.
class PcxShow : public ShowTest {
protected:
    void SetUp() override {
        ShowTest::SetUp();
        setrec.pcxPictureCount = 5;
        setrec.pcxDisplayTime = 1;
        setrec.pcxFadeSteps = 1;
        setrec.pcxFadeDelay = 0;
        setrec.pcxClearType = 0;
        setrec.pcxRandomOrder = 0;
        saveStdPal();
    }
    /// A picture of one colour, 40 x 30.
    void plain(const std::string& name, uint8_t colour) {
        TestPcx p;
        // The bounds are inclusive, so 39 and 29 give 40 x 30. Centred on a 320 x 200 screen, the
        // picture spans x 140..179 and y 85..114, which covers the centre pixel that sequence
        // samples.
        p.xmax = 39, p.ymax = 29;
        p.pixel = [colour](int, int) { return colour; };
        p.write(dir_ / name);
    }
    /// Script lines in time order, with a check named `check` every `step` ms
    /// until `until`.
    static std::string withChecks(const std::string& keys, const std::string& check, int step, int until) {
        // The multimap keys each line on its leading time, and equal keys keep insertion order. A
        // key line given in keys therefore comes before the check added for the same ms.
        std::multimap<long, std::string> lines;
        for (size_t start = 0; start < keys.size();) {
            const size_t end = keys.find('\n', start);
            const std::string line = keys.substr(start, end - start);
            lines.emplace(std::stol(line), line);
            start = end + 1;
        }
        // Checks fall at step, 2 step, and so on, strictly below until. Step 100 and until 20000
        // give 199 checks, from 100 through 19900.
        for (int t = step; t < until; t += step) lines.emplace(t, std::to_string(t) + " run " + check);
        std::string out;
        for (const auto& l : lines) out += l.second + "\n";
        return out;
    }
    /// The colour at the screen's centre every 100 ms while the show runs,
    /// with runs of one colour and black gaps left out.
    std::vector<int> sequence(const std::string& keys) {
        std::vector<int> seen;
        std::map<std::string, std::function<void()>> checks;
        checks["look"] = [&seen] {
            const int c = SV_readpixel(static_cast<int16_t>(SV_xres() / 2), static_cast<int16_t>(SV_yres() / 2));
            // A colour is added only when it is not black and differs from the last one kept. A
            // picture seen at many checks counts once, and the black of fades and clears between
            // pictures leaves no trace. Two pictures of one colour in a row would count as one.
            if (c != 0 && (seen.empty() || seen.back() != c)) seen.push_back(c);
        };
        script(withChecks(keys, "look", 100, 20000), checks);
        EXPECT_EQ(pcxDisplay(), 0);
        return seen;
    }
};

TEST_F(PcxShow, EachPictureIsCentredInTheSmallestModeThatHoldsIt) {
    // Each case gives the header bounds, a bytesPerLine (0 keeps the writer's own), the mode the
    // picture must bring up, where its first pixel must land, and the size pictureBufferSize must
    // report. For the shifted case, (320 - 100) / 2 + 10 = 120 and (200 - 100) / 2 + 5 = 55.
    const struct Case {
        const char* what;
        int16_t xmax, ymax, xmin, ymin;
        int bytesPerLine;
        int mode, x, y;  // where the picture's first pixel lands
        int32_t bufferSize;
    } cases[] = {
        {"320 x 200", 319, 199, 0, 0, 0, 0x13, 0, 0, 64000},
        {"400 x 300", 399, 299, 0, 0, 0, 0x100, 120, 50, 120000},
        {"640 x 450", 639, 449, 0, 0, 0, 0x101, 0, 15, 288000},
        {"odd width, one padding byte", 316, 196, 0, 0, 318, 0x13, 2, 1, 318 * 197},
        {"three padding bytes", 400, 299, 0, 0, 404, 0x100, 120, 50, 402 * 300},
        {"padding and no margin", 318, 199, 0, 0, 320, 0x13, 0, 0, 64000},
        {"one pixel more than 320 x 200", 320, 200, 0, 0, 0, 0x100, 159, 99, 321 * 201},
        {"shifted by xmin and ymin", 99, 99, 10, 5, 0, 0x13, 120, 55, 10000},
    };
    for (const Case& c : cases) {
        TestPcx p;
        p.xmax = c.xmax, p.ymax = c.ymax, p.xmin = c.xmin, p.ymin = c.ymin, p.bytesPerLine = c.bytesPerLine;
        p.write(dir_ / "PIC.PCX");
        ASSERT_EQ(checkPCXFile("PIC.PCX"), 1) << c.what;
        std::FILE* f = open_pic("PIC.PCX");
        ASSERT_NE(f, nullptr) << c.what;
        // pictureBufferSize is asked after open_pic on the same file. Its result goes into the
        // global memAllocSize and also sizes the buffer that ReadBuffer_A decodes into.
        memAllocSize = pictureBufferSize();
        EXPECT_EQ(memAllocSize, c.bufferSize) << c.what;
        std::vector<uint8_t> buffer(static_cast<size_t>(memAllocSize));
        // Clearing to 0 first means any non-black pixel in a margin or padding column was drawn by
        // this case.
        SV_clearscreen(0);
        ReadBuffer_A(f, buffer.data());
        pc::fileClose(f);
        EXPECT_EQ(SV_getgmode(), c.mode) << c.what;
        const int width = c.xmax + 1, height = c.ymax + 1;
        int wrong = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; x += 3) wrong += SV_readpixel(c.x + x, c.y + y) != p.pixel(x, y);
        EXPECT_EQ(wrong, 0) << c.what;
        // The margins are black.
        EXPECT_EQ(c.x > 0 ? SV_readpixel(c.x - 1, c.y) : 0, 0) << c.what;
        EXPECT_EQ(c.y > 0 ? SV_readpixel(c.x, c.y - 1) : 0, 0) << c.what;
        // The column right after the picture's last pixel is checked only when rows carry padding
        // and that column is on screen. For padding and no margin, 0 + 319 < 320, so it is
        // checked.
        if (c.bytesPerLine > width && c.x + width < SV_xres()) {
            int padding = 0;  // the padding column is black
            for (int y = 0; y < height; ++y) padding += SV_readpixel(c.x + width, c.y + y) != 0;
            EXPECT_EQ(padding, 0) << c.what;
        }
    }
}

TEST_F(PcxShow, APictureMovedOffTheScreenDrawsNothing) {
    for (int16_t shift : {INT16_MAX, INT16_MIN, 400, -400}) {
        TestPcx p;
        p.xmax = 99, p.ymax = 99, p.xmin = shift, p.ymin = shift;
        p.write(dir_ / "PIC.PCX");
        std::FILE* f = open_pic("PIC.PCX");
        ASSERT_NE(f, nullptr);
        memAllocSize = pictureBufferSize();
        std::vector<uint8_t> buffer(static_cast<size_t>(memAllocSize));
        SV_clearscreen(0);
        ReadBuffer_A(f, buffer.data());
        pc::fileClose(f);
        const std::vector<uint8_t> screen = page();
        // Every byte of the page must still be 0 after the read, whatever the shift.
        EXPECT_EQ(std::count(screen.begin(), screen.end(), 0), static_cast<long>(screen.size())) << shift;
    }
}

TEST_F(PcxShow, TheFirstAcceptablePicturesInNameOrderAreCollected) {
    plain("E.PCX", 5);
    plain("c.pcx", 3);
    plain("A.PCX", 1);
    plain("D.PCX", 4);
    // B.PCX carries version 3 and is never collected, though it sorts between A and C.
    TestPcx old;
    old.version = 3;
    old.write(dir_ / "B.PCX");
    const struct {
        int16_t count;
        std::vector<std::string> names;
    } cases[] = {{2, {"A.PCX", "C.PCX"}},
                 {5, {"A.PCX", "C.PCX", "D.PCX", "E.PCX"}},
                 {9, {"A.PCX", "C.PCX", "D.PCX", "E.PCX"}},
                 {0, {"A.PCX"}}};
    for (const auto& c : cases) {
        setrec.pcxPictureCount = c.count;
        const int16_t n = getFileNames();
        std::vector<std::string> names;
        for (int i = 0; i < n; ++i) names.emplace_back(pcxFiles[i].name);
        EXPECT_EQ(names, c.names) << c.count;
    }
    // Removing every acceptable picture leaves OLD.PCX alone in the directory.
    std::filesystem::remove(dir_ / "B.PCX");
    for (const char* name : {"A.PCX", "c.pcx", "D.PCX", "E.PCX"}) std::filesystem::remove(dir_ / name);
    old.write(dir_ / "OLD.PCX");
    EXPECT_EQ(getFileNames(), 0);  // files, but none acceptable: no message, no key
}

TEST_F(PcxShow, InSequenceTheFirstTwoOfFiveComeInTurn) {
    for (int k = 1; k <= 5; ++k)
        plain(std::string(1, static_cast<char>('A' + k - 1)) + ".PCX", static_cast<uint8_t>(k));
    setrec.pcxPictureCount = 2;
    const std::vector<int> seen = sequence("7000 key x\n");
    ASSERT_GE(seen.size(), 4u);
    // With a count of 2 only A and B are collected. Since sequence drops repeats and black gaps,
    // the colours must alternate 1, 2, 1, 2 from the start.
    for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], i % 2 == 0 ? 1 : 2) << i;
}

TEST_F(PcxShow, AtRandomNoPictureComesTwiceInARowAndTheFirstIsNeverTheFirstFound) {
    for (int k = 1; k <= 3; ++k)
        plain(std::string(1, static_cast<char>('A' + k - 1)) + ".PCX", static_cast<uint8_t>(k));
    setrec.pcxRandomOrder = 1;
    for (unsigned seed : {1u, 2u, 3u, 4u}) {
        // The seed is set just before each run, so each of the four runs follows its own random
        // order.
        pc::dosSrand(seed);
        const std::vector<int> seen = sequence("9000 key x\n");
        ASSERT_GE(seen.size(), 5u) << seed;
        EXPECT_NE(seen[0], 1) << seed;
        for (size_t i = 1; i < seen.size(); ++i) EXPECT_NE(seen[i], seen[i - 1]) << seed;
    }
}

TEST_F(PcxShow, AtRandomASinglePictureIsShownAgain) {
    plain("ONLY.PCX", 7);
    setrec.pcxRandomOrder = 1;
    int appearances = 0;
    bool wasBlack = true;
    script(withChecks("9000 key x\n", "look", 50, 9000), {{"look", [&] {
                                                               // A showing is counted when colour 7 appears at the
                                                               // centre after a check without it. wasBlack starts
                                                               // true, so the first showing counts.
                                                               const bool on = SV_readpixel(160, 100) == 7;
                                                               appearances += on && wasBlack;
                                                               wasBlack = !on;
                                                           }}});
    EXPECT_EQ(pcxDisplay(), 0);
    EXPECT_GE(appearances, 4);
}

TEST_F(PcxShow, AKeyDuringTheHoldClearsAndEndsWithoutTheClearEffect) {
    plain("A.PCX", 1);
    setrec.pcxDisplayTime = 20;
    setrec.pcxClearType = 1;
    DrawCallLog log;
    size_t atKey = 0;
    uint64_t keyTime = 0;
    // mark is listed before the key at the same 2000 ms. atKey is therefore the number of draw
    // calls made before the key, and keyTime the moment it was pressed.
    script("2000 run mark\n2000 key Space\n", {{"mark", [&] {
                                                    atKey = log.calls.size();
                                                    keyTime = nowMs();
                                                }}});
    EXPECT_EQ(pcxDisplay(), 0);
    EXPECT_LT(nowMs() - keyTime, 1500u);  // a poll a second, then the ending's fades
    std::vector<DrawCall::Kind> after;
    for (size_t i = atKey; i < log.calls.size(); ++i) after.push_back(log.calls[i].kind);
    EXPECT_FALSE(after.empty());
    // Every draw call after the key must be a ClearScreen, so none of clear type 1's effect is
    // drawn.
    EXPECT_EQ(std::count(after.begin(), after.end(), DrawCall::ClearScreen), static_cast<long>(after.size()));
    EXPECT_EQ(SV_getgmode(), 0x101);
    // kbhit returning 0 shows the Space was taken by the show, not left for the caller.
    EXPECT_EQ(pc::kbhit(), 0);
}

TEST_F(PcxShow, APictureGoneMidShowEndsTheShowThroughThePasswordGate) {
    plain("A.PCX", 1);
    plain("B.PCX", 2);
    setrec.passwordEnabled = 1;
    std::strcpy(strrec.password, "abc");
    // B.PCX is removed 500 ms in, while the first picture holds. The password is typed only at
    // 10000 ms, so a return before then would mean the gate was passed by.
    script("500 run remove\n10000 type abc\n10000 key Enter\n",
           {{"remove", [this] { std::filesystem::remove(dir_ / "B.PCX"); }}});
    const uint64_t start = nowMs();
    EXPECT_EQ(pcxDisplay(), 0);
    EXPECT_GE(nowMs() - start, 10000u);  // it waited for the password
    EXPECT_EQ(SV_getgmode(), 0x101);
}

}  // namespace
}  // namespace velmora::test
