// Screen Message run in the test's own machine: the words, the reports,
// the random choice, each effect's rules and timing, and settings a
// hand-edited file may hold.
#include "shows/screenmessage2.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "tests/toolkit/draw_calls.h"
#include "tests/toolkit/show_fixture.h"

namespace velmora::test {
namespace {

class ScreenMessage : public ShowTest {
protected:
    void SetUp() override {
        ShowTest::SetUp();
        setrec.messageDelay = 1;
        setrec.messagePalette = 1;
        setrec.messageScreenMode = 0x101;
        setrec.messageFloatDuration = 1;
    }
    void message(const std::string& text) {
        std::memset(strrec.screenMessageText, 0, sizeof strrec.screenMessageText);
        std::memcpy(strrec.screenMessageText, text.data(), std::min<size_t>(text.size(), 81));
    }
    // The mode and the message as the show takes them at its start.
    void start(uint16_t mode, const std::string& text) {
        bootMode(mode);
        SV_setfont(SV_xres() <= 320 ? 3 : 6);
        setrec.messageScreenMode = static_cast<int16_t>(mode);
        message(text);
        message::measureScreen();
        message::loadMessage();
        colsetting = 1;
    }
    // The first teletype line on the 640x480 screen, and the same text as
    // the kit draws it there.
    std::vector<uint8_t> firstLine() {
        const std::vector<uint8_t> p = page();
        size_t row = 0;
        while (row < 29 &&
               std::all_of(p.begin() + static_cast<long>(row * 640 * 16),
                           p.begin() + static_cast<long>((row + 1) * 640 * 16), [](uint8_t v) { return v == 0; }))
            ++row;
        const auto from = p.begin() + static_cast<long>(row * 640 * 16);
        return {from, from + 640 * 16};
    }
    // The text as the kit draws it on the first line of a 640x480 screen.
    std::vector<uint8_t> drawnLine(const char* text) {
        SV_setgmode(0x101);
        SV_setfont(6);
        SV_putstringxy(text, 0, 0, 7);
        std::vector<uint8_t> line = firstLine();
        SV_clearscreen(0);
        return line;
    }
    // Runs the show with `lines` of script; true when `report` was the first
    // line on the screen at any of the checks every 250 ms up to `until`.
    bool reports(const char* report, int until, const std::string& lines) {
        const std::vector<uint8_t> expected = drawnLine(report);
        EXPECT_GT(std::count_if(expected.begin(), expected.end(), [](uint8_t v) { return v != 0; }), 100);
        std::map<std::string, std::function<void()>> checks;
        std::string all = lines;
        bool shown = false;
        for (int t = 250; t < until; t += 250) {
            const std::string name = std::string("c").append(std::to_string(t));  // not "c" + ...: GCC 12 -O3 -Wrestrict
            all = std::to_string(t) + " run " + name + "\n" + all;
            checks[name] = [&] {
                if (SV_xres() == 640 && firstLine() == expected) shown = true;
            };
        }
        std::vector<std::string> sorted;
        for (size_t from = 0; from < all.size();) {
            const size_t end = all.find('\n', from);
            sorted.push_back(all.substr(from, end - from));
            from = end + 1;
        }
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const std::string& a, const std::string& b) { return std::stoi(a) < std::stoi(b); });
        std::string joined;
        for (const std::string& s : sorted) joined += s + "\n";
        script(joined, checks);
        EXPECT_EQ(screenMessage2(), 0);
        return shown;
    }
};

TEST_F(ScreenMessage, WordsEndAtOneSpaceSoASecondSpaceStartsAWord) {
    const struct {
        const char* text;
        std::vector<std::string> words;
        int longest;
    } cases[] = {
        {"Velmora Version 4", {"Velmora", "Version", "4"}, 7},
        {"ab  cd", {"ab", " cd"}, 3},
        {"a   b", {"a", " ", "b"}, 1},
        {" lead", {" lead"}, 5},
        {"trail ", {"trail"}, 5},
        {"x", {"x"}, 1},
    };
    for (const auto& c : cases) {
        start(0x101, c.text);
        std::vector<std::string> got;
        for (int w = 0; w < message::wordCount; ++w) got.emplace_back(message::words[w]);
        EXPECT_EQ(got, c.words) << '"' << c.text << '"';
        EXPECT_EQ(message::longestWord, c.longest) << '"' << c.text << '"';
    }
    // A field without its terminator is read as its first 80 characters.
    std::memset(strrec.screenMessageText, 'q', sizeof strrec.screenMessageText);
    message::loadMessage();
    EXPECT_EQ(message::len, 80);
    EXPECT_EQ(std::strlen(message::text), 80u);
}

TEST_F(ScreenMessage, MessagesThatCannotBeShownAreReportedAndNothingIsDrawn) {
    const struct {
        int16_t mode;
        std::string text;
        const char* report;
    } cases[] = {
        {0x101, "", "No screen message to display!"},
        {0x101, std::string(80, 'w'), "Message string too long to Fade. No other show activated."},
        {0x13, std::string(38, 'w'), "Message string too long for this screen mode. No other show activated."},
    };
    for (const auto& c : cases) {
        setrec.messageFade = 1;
        setrec.messageScreenMode = c.mode;
        message(c.text);
        const uint64_t begin = nowMs();
        EXPECT_TRUE(reports(c.report, 2000, "1500 key Enter\n")) << c.report;
        EXPECT_GE(nowMs() - begin, 1500u) << "waits for its key";
    }
    // 37 characters fit 0x13 at size 1 with room to spare: no report.
    setrec.messageScreenMode = 0x13;
    message(std::string(36, 'w'));
    EXPECT_FALSE(
        reports("Message string too long for this screen mode. No other show activated.", 2000, "1500 key Enter\n"));
}

TEST_F(ScreenMessage, InRandomModeAMessageTooLongToFadeLeavesTheFadeToTheOtherEffects) {
    setrec.messageRandom = 1;
    setrec.messageFloatDuration = 2;
    setrec.messageZoomType = 2;
    message(std::string(80, 'w'));
    EXPECT_FALSE(reports("Message string too long to Fade. No other show activated.", 20000, "20000 key Enter\n"));
    EXPECT_EQ(setrec.messageRise, 0);  // switched off again at the end
}

TEST_F(ScreenMessage, TheRandomChoiceSwitchesOnOneEffectNeverThePreviousOne) {
    setrec.messageFloatDuration = 5;
    int16_t* const switches[6] = {&setrec.messageFloat, &setrec.messageZoom,    &setrec.messageSingleChar,
                                  &setrec.messageRise,  &setrec.messageScatter, &setrec.messageFade};
    std::set<int> seen, durations, zoomTypes;
    pc::dosSrand(5);
    message::previousPick = 0;
    int16_t last = 0;
    for (int pass = 0; pass < 600; ++pass) {
        const int16_t p = message::pickEffect();
        ASSERT_NE(p, last) << pass;
        for (int n = 1; n <= 6; ++n) ASSERT_EQ(*switches[n - 1], n == p ? 1 : 0);
        seen.insert(p);
        if (p == 1) durations.insert(message::floatDuration);
        if (p == 2) zoomTypes.insert(setrec.messageZoomType);
        last = p;
    }
    EXPECT_EQ(seen, (std::set<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(durations, (std::set<int>{2, 3, 4, 5, 6}));
    EXPECT_EQ(zoomTypes, (std::set<int>{0, 1, 2}));
    EXPECT_EQ(setrec.messageFloatDuration, 5);
}

TEST_F(ScreenMessage, TheZoomSweepsSizesInOrderByItsType) {
    // "Velmora" in 640x480: 640 / (8 x 7) - 1 = 10.
    const std::vector<int> up = {1, 2, 3, 4, 5, 6, 7, 8, 9}, down = {10, 9, 8, 7, 6, 5, 4, 3, 2, 1};
    std::vector<int> both = up;
    both.insert(both.end(), down.begin(), down.end());
    const struct {
        int16_t type;
        std::vector<int> sizes;
    } cases[] = {{2, both}, {1, up}, {0, down}, {9, both}};
    for (const auto& c : cases) {
        start(0x101, "Velmora");
        setrec.messageDelay = 100;
        setrec.messageZoomType = c.type;
        std::vector<int> sizes;
        std::map<std::string, std::function<void()>> checks;
        std::string lines;
        for (int t = 50; t < 2000; t += 100) {
            lines += std::to_string(t) + " run s" + std::to_string(t) + "\n";
            checks[std::string("s").append(std::to_string(t))] = [&] { sizes.push_back(SV_getcharsize()); };
        }
        script(lines, checks);
        ASSERT_TRUE(message::zoomMessage());
        sizes.resize(c.sizes.size());
        EXPECT_EQ(sizes, c.sizes) << "type " << c.type;
    }
}

TEST_F(ScreenMessage, TheSingleCharacterWaitsSixDelaysUpTo5000) {
    const struct {
        int16_t delay;
        uint64_t wait;
    } cases[] = {{0, 0}, {100, 600}, {5000, 30000}, {5001, 5001}, {6000, 6000}, {-20, 0}};
    for (const auto& c : cases) {
        start(0x101, "AB");
        setrec.messageDelay = c.delay;
        const uint64_t begin = nowMs();
        ASSERT_TRUE(message::singleCharacter());
        const uint64_t elapsed = nowMs() - begin;
        EXPECT_GE(elapsed, 2 * c.wait) << c.delay;
        EXPECT_LE(elapsed, 2 * c.wait + 40) << c.delay;
        EXPECT_EQ(SV_getcharsize(), 1);
    }
}

TEST_F(ScreenMessage, TheScatterLeavesGapsWhereTheSpacesAre) {
    for (uint16_t mode : {0x101, 0x13}) {
        start(mode, "A B");
        ASSERT_TRUE(message::scatterMessage());
        const int cell = SV_charwidth(), h = SV_charht(), line = (SV_yres() / h - 2) * h;
        // Centred in whole cells.
        const int shift = (SV_xres() - 3 * cell) / cell / 2 * cell;
        for (int i = 0; i < 3; ++i) EXPECT_EQ(message::xTargets[i], cell * (i + 1) + shift);
        EXPECT_EQ(message::yPositions[0], line);
        EXPECT_EQ(message::yPositions[2], line);
        EXPECT_LT(message::yPositions[1], line);  // the space never fell
        auto inkInCell = [&](int i) {
            int n = 0;
            for (int y = line; y < line + h; ++y)
                for (int x = message::xTargets[i]; x < message::xTargets[i] + cell; ++x) n += SV_readpixel(x, y) != 0;
            return n;
        };
        EXPECT_GT(inkInCell(0), 0) << mode;
        EXPECT_EQ(inkInCell(1), 0) << mode;
        EXPECT_GT(inkInCell(2), 0) << mode;
        // Nothing else is left of the falls.
        EXPECT_EQ(inked().size(), static_cast<size_t>(inkInCell(0) + inkInCell(2))) << mode;
    }
}

TEST_F(ScreenMessage, TheFloatCountsOnlyTheSideContacts) {
    // "AB" in 640x480: the right side is at 639 - 16 = 623.
    const struct {
        int16_t duration, x, dx, y, dy;
        int frames;
    } cases[] = {
        {1, 5, -1, 100, 1, 6},        // ends at the first side contact
        {1, 5, -1, 2, -1, 6},         // the top contact on the way does not count
        {2, 5, -1, 100, 1, 6 + 623},  // to the left side and across to the right
        {1, 620, 1, 100, 1, 4},
    };
    for (const auto& c : cases) {
        start(0x101, "AB");
        message::posX = c.x, message::dx = c.dx, message::posY = c.y, message::dy = c.dy;
        ASSERT_TRUE(message::floatMessage(c.duration));
        // Every frame takes the next colour, 1..254.
        EXPECT_EQ(colsetting, c.frames % 254 + 1) << c.duration << " from " << c.x;
        EXPECT_TRUE(inked().empty());  // every frame is erased
    }
}

TEST_F(ScreenMessage, AMessageWiderThanTheScreenFloatsAtItsLeftEdge) {
    // 60 characters in 320x200, which only a hand-edited file can hold.
    start(0x13, std::string(60, 'M'));
    for (int k = 0; k < 50; ++k) {
        message::newFloatStart();
        ASSERT_EQ(message::posX, 0);
        ASSERT_TRUE(message::posY >= 15 && message::posY <= 199 - 15);
    }
    setrec.messageDelay = 10;
    message::dx = 1;
    const uint64_t begin = nowMs();
    ASSERT_TRUE(message::floatMessage(6));
    EXPECT_LT(nowMs() - begin, 40u);  // two contacts in each frame
    EXPECT_EQ(message::posX, 0);

    // The whole show, float only: it draws within the screen and ends at a key.
    setrec.messageFloat = 1;
    setrec.messageFloatDuration = 50;
    setrec.messageScreenMode = 0x13;
    setrec.messageDelay = 5;
    std::set<int> rows;
    script("300 run look\n5000 key x\n", {{"look", [&] {
                                               for (const auto& [x, y] : inked()) rows.insert(y);
                                           }}});
    EXPECT_EQ(screenMessage2(), 0);
    EXPECT_FALSE(rows.empty());
}

TEST_F(ScreenMessage, SettingsOfAHandEditedFileAreKeptInRange) {
    message("Velmora Version 4");
    setrec.messageDelay = -1;
    setrec.messageFloatDuration = -5;
    setrec.messagePalette = 0;
    setrec.messageZoomType = -3;
    setrec.messageScreenMode = 7;
    setrec.paletteClearDelay = -9;
    setrec.messageFloat = setrec.messageFade = setrec.messageZoom = setrec.messageSingleChar = 1;
    setrec.messageScatter = 1;
    setrec.messageRise = 1;
    DrawCallLog log;
    script("5000 key x\n");
    const uint64_t begin = nowMs();
    EXPECT_EQ(screenMessage2(), 0);
    EXPECT_LT(nowMs() - begin, 6000u);
    EXPECT_EQ(SV_xres(), 640);
    EXPECT_GT(log.of(DrawCall::SetDac).size(), 255u);  // palette 1 installed
    EXPECT_EQ(setrec.messageRise, 1);                  // not random: left as it was
}

}  // namespace
}  // namespace velmora::test
