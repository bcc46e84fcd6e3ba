// Duva raz Uzida run in the test's own machine: the time text, the stars,
// the planet and its wraps, the clock's bounce, hiding and colours, and the
// text size it leaves behind.
#include "shows/timeandspace.h"

#include <cstring>
#include <set>

#include "pc/profile.h"
#include "tests/toolkit/draw_calls.h"
#include "tests/toolkit/show_fixture.h"

namespace velmora::test {
namespace {

using timespace::planet;
using timespace::stars;

class TimeAndSpace : public ShowTest {
protected:
    void SetUp() override {
        ShowTest::SetUp();
        copyFromDist("planets.bif");
        setrec.timeSpaceDelay = 10;
        setrec.timeSpaceClockSize = 2;
        setrec.timeSpaceScreenMode = 0x13;
        setrec.timeSpaceShowTime = 1;
        setrec.timeSpacePlanets = 1;
    }
    // A machine whose clock starts at `time` (the profile's time= word).
    void bootAt(const char* time) {
        pc::Profile p;
        ASSERT_EQ(p.apply(std::string("time=") + time), "");
        boot(p);
    }
    // The clock's text drawn by a log.
    static int clockTexts(const DrawCallLog& log) { return static_cast<int>(log.of(DrawCall::Text).size()); }
};

TEST_F(TimeAndSpace, TheTimeTextOnBothClocks) {
    const struct {
        const char* time;
        int16_t twelveHour;
        const char* text;
    } cases[] = {
        {"1995-06-01T13:05:09", 1, "1:05:09p"},  {"1995-06-01T13:05:09", 0, "13:05:09"},
        {"1995-06-01T00:00:00", 1, "12:00:00a"}, {"1995-06-01T00:00:00", 0, "00:00:00"},
        {"1995-06-01T12:59:59", 1, "12:59:59p"}, {"1995-06-01T09:05:07", 1, "9:05:07a"},
        {"1995-06-01T09:05:07", 0, "09:05:07"},  {"1995-06-01T23:59:59", 1, "11:59:59p"},
        {"1995-06-01T11:59:59", 1, "11:59:59a"}, {"1995-06-01T10:00:00", 1, "10:00:00a"},
    };
    for (const auto& c : cases) {
        bootAt(c.time);
        setrec.timeSpace12Hour = c.twelveHour;
        std::memset(timeDisp, 'z', sizeof timeDisp);
        EXPECT_EQ(makeTimeString(), 0);
        EXPECT_STREQ(timeDisp, c.text) << c.time << " " << c.twelveHour;
    }
    // The hour and the rest are one reading: the last moment of an hour
    // never shows the next hour's start or the reverse.
    bootAt("1995-06-01T12:59:59");
    setrec.timeSpace12Hour = 0;
    pc::delay(999);
    makeTimeString();
    EXPECT_STREQ(timeDisp, "12:59:59");
    pc::delay(1);
    makeTimeString();
    EXPECT_STREQ(timeDisp, "13:00:00");
}

TEST_F(TimeAndSpace, StarsTakeSpeedAndColourByNumber) {
    ASSERT_TRUE(timespace::begin());
    const struct {
        int first, last, speed, colour;
    } bands[] = {{1, 4, 5, 15}, {12, 29, 4, 27}, {30, 79, 3, 25}, {80, 139, 2, 24}, {140, 249, 1, 22}};
    for (const auto& b : bands)
        for (int i = b.first; i <= b.last; ++i) {
            EXPECT_EQ(stars[i - 1].speed, b.speed) << i;
            EXPECT_EQ(stars[i - 1].colour, b.colour) << i;
        }
    for (int i = 5; i <= 11; ++i) EXPECT_EQ(stars[i - 1].speed, i) << i;
    std::set<int> colours;
    for (int i = 250; i <= timespace::kStars; ++i) {
        EXPECT_EQ(stars[i - 1].speed, 1);
        ASSERT_TRUE(stars[i - 1].colour >= 200 && stars[i - 1].colour < 250) << i;
        colours.insert(stars[i - 1].colour);
    }
    EXPECT_GT(colours.size(), 20u);
    for (const auto& s : stars) ASSERT_TRUE(s.x >= 0 && s.x < 319 && s.y >= 0 && s.y < 199);
    // The planet starts whole on the screen.
    EXPECT_LE(planet().x, 319 - 33);
    EXPECT_LE(planet().y, 199 - 33);
}

TEST_F(TimeAndSpace, TheClockHidesWhileItTouchesThePlanet) {
    ASSERT_TRUE(timespace::begin());
    // Planet box px..px+34 by py..py+34; clock box x..x+w by y..y+height.
    planet().x = 100;
    planet().y = 80;
    const int w = timespace::clockWidth, h = SV_charht();
    const struct {
        int x, y;
        bool shown;
    } cases[] = {
        {100, 80, false},     {134, 114, false},       {100 - w, 80, false}, {100 - w - 1, 80, true}, {135, 80, true},
        {100, 80 - h, false}, {100, 80 - h - 1, true}, {100, 115, true},     {40, 20, true},
    };
    for (const auto& c : cases) {
        timespace::clockX = static_cast<int16_t>(c.x);
        timespace::clockY = static_cast<int16_t>(c.y);
        EXPECT_EQ(timespace::clockShown(), c.shown) << c.x << "," << c.y;
    }
    // Drawn only while clear of it; with the planet off, always.
    timespace::clockX = 101;
    timespace::clockY = 81;
    {
        DrawCallLog log;
        planet().x = 100;  // the frame moves it one pixel right
        ASSERT_TRUE(timespace::frame());
        EXPECT_EQ(clockTexts(log), 0);
    }
    setrec.timeSpacePlanets = 0;
    timespace::clockX = 101;
    timespace::clockY = 81;
    {
        DrawCallLog log;
        ASSERT_TRUE(timespace::frame());
        EXPECT_EQ(clockTexts(log), 1);
    }
}

TEST_F(TimeAndSpace, WithThePlanetOffItsStarRestartsAtXmaxMinus33) {
    setrec.timeSpacePlanets = 0;
    ASSERT_TRUE(timespace::begin());
    const int xmax = SV_xmax();
    planet().x = static_cast<int16_t>(xmax - 35);
    stars[0].x = static_cast<int16_t>(xmax - 5);  // a speed-5 star, which runs to the edge
    ASSERT_TRUE(timespace::frame());
    EXPECT_EQ(planet().x, xmax - 34);
    EXPECT_EQ(stars[0].x, xmax);
    ASSERT_TRUE(timespace::frame());
    EXPECT_EQ(planet().x, 0);
    EXPECT_EQ(stars[0].x, 0);
    EXPECT_EQ(SV_readpixel(0, planet().y), 22);  // drawn where it restarted
}

TEST_F(TimeAndSpace, TheClockBouncesWithinTheScreenAtEverySize) {
    // Sizes outside 1..4 are the nearest of them.
    const struct {
        int16_t mode, field;
        int size;
    } cases[] = {{0x13, 4, 4}, {0x13, 9, 4}, {0x13, 0, 1}, {0x13, -3, 1}, {0x101, 4, 4}, {0x101, 1000, 4}};
    for (const auto& c : cases) {
        for (int16_t twelveHour : {0, 1}) {
            setrec.timeSpaceScreenMode = c.mode;
            setrec.timeSpaceClockSize = c.field;
            setrec.timeSpace12Hour = twelveHour;
            ASSERT_TRUE(timespace::begin());
            ASSERT_EQ(SV_getcharsize(), c.size);
            std::set<int> xs, ys;
            for (int f = 0; f < 1500; ++f) {
                ASSERT_TRUE(timespace::frame());
                const int x = timespace::clockX, y = timespace::clockY;
                ASSERT_TRUE(x >= 0 && x + timespace::clockWidth <= SV_xres())
                    << c.field << " frame " << f << " x " << x;
                // The top edge lets it touch -1 before turning.
                ASSERT_TRUE(y >= -1 && y + SV_charht() <= SV_yres()) << c.field << " frame " << f << " y " << y;
                xs.insert(x);
                ys.insert(y);
            }
            // It travels: both walls of the narrow axis are met in 1500 frames at 320x200.
            if (c.mode == 0x13) {
                EXPECT_TRUE(xs.count(0) == 1 || xs.count(SV_xmax() - timespace::clockWidth) == 1) << c.field;
            }
            EXPECT_GT(ys.size(), 20u);
        }
    }
}

TEST_F(TimeAndSpace, TheWrapBlanksTheOldPlanetWithTheDarkSavedBlock) {
    ASSERT_TRUE(timespace::begin());
    for (uint8_t b : timespace::savedBlock) ASSERT_EQ(b, 0);
    const int xmax = SV_xmax();
    int lastX = planet().x, lastY = planet().y;
    int frames = 0;
    while (planet().x >= lastX) {
        lastX = planet().x;
        lastY = planet().y;
        ASSERT_TRUE(timespace::frame());
        ASSERT_LT(++frames, 400);
    }
    // The old planet, at lastX .. lastX + 32, is gone: what is left there
    // are stars.
    std::set<std::pair<int, int>> starsThere;
    for (const auto& s : stars) starsThere.insert({s.x, s.y});
    for (int y = lastY; y <= lastY + 32; ++y)
        for (int x = lastX; x < xmax; ++x)
            if (SV_readpixel(x, y) != 0) {
                ASSERT_EQ(starsThere.count({x, y}), 1u) << x << "," << y;
            }
    // The new one is at the left edge.
    EXPECT_EQ(planet().x, 0);
    EXPECT_LE(planet().y, SV_ymax() - 35);
    int planetInk = 0;
    for (int y = planet().y; y < planet().y + 33; ++y)
        for (int x = 0; x < 35; ++x) planetInk += SV_readpixel(x, y) != 0;
    EXPECT_GT(planetInk, 100);
}

TEST_F(TimeAndSpace, TheClockColourChangesOnFiveSecondMarks) {
    bootAt("1995-06-01T10:00:01");
    ASSERT_TRUE(timespace::begin());
    std::vector<uint64_t> changes;
    for (int16_t before = colsetting; nowMs() < 31000; before = colsetting) {
        ASSERT_TRUE(timespace::frame());
        if (colsetting != before) changes.push_back(nowMs());
    }
    // The machine's clock started on a whole second, 10:00:01.
    ASSERT_GE(changes.size(), 5u);
    for (uint64_t t : changes) {
        const uint64_t sinceMark = (t + 1000) % 5000;
        EXPECT_LT(sinceMark, 60u) << t;  // the test follows the delay by a few polls' time
    }
    EXPECT_TRUE(colsetting >= 20 && colsetting < 100);
}

TEST_F(TimeAndSpace, TheEndPutsTheTextSizeBackBeforeThePasswordBox) {
    setrec.timeSpaceClockSize = 3;
    setrec.passwordEnabled = 1;
    std::strcpy(strrec.password, "ok");
    int sizeAtBox = 0;
    script("1000 key x\n1500 run box\n1600 type ok\n1600 key Enter\n",
           {{"box", [&] { sizeAtBox = SV_getcharsize(); }}});
    EXPECT_EQ(timeAndSpace(), 0);
    EXPECT_EQ(sizeAtBox, 1);
    EXPECT_EQ(SV_getcharsize(), 1);
    EXPECT_EQ(SV_getgmode(), 0x101);
}

TEST_F(TimeAndSpace, WithoutItsPlanetsItReportsAndReturns) {
    std::filesystem::remove("planets.bif");
    setrec.timeSpaceClockSize = 4;
    script("500 key Enter\n1000 key Enter\n30000 key x\n");
    const uint64_t start = nowMs();
    EXPECT_EQ(timeAndSpace(), 0);
    EXPECT_LT(nowMs() - start, 30000u);
    EXPECT_EQ(SV_getcharsize(), 1);
    EXPECT_EQ(SV_getgmode(), 0x101);
}

}  // namespace
}  // namespace velmora::test
