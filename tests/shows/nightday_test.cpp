// Night and Day run in the test's own machine on frames the tests write:
// when stars and lights appear, the waits of the rounds, when sprites fly,
// and the failures.
#include "shows/nightday.h"

#include "config/config.h"
#include "draw/sv.h"
#include "tests/settings/settings_fixture.h"
#include "tests/toolkit/draw_calls.h"
#include "tests/toolkit/pcx_files.h"
#include "tests/toolkit/show_fixture.h"
#include "toolkit/byteimages.h"

namespace velmora::test {
namespace {

class NightAndDay : public ShowTest {
protected:
    void SetUp() override {
        ShowTest::SetUp();
        copyFromDist("ndbytes.bif");
        setrec.nightDayDelay = 1;
        setrec.nightDayFrequency = 3;
        setrec.nightDayFlying = 0;
        setrec.nightDayStreet = 0;
        setrec.nightDayLights = 1;
        setrec.nightDayStars = 1;
    }
    /// Frames ND01.VMA .. of colour 0 all over, as a night sky is.
    void frames(int count, bool marker = true) {
        for (int k = 1; k <= count; ++k) {
            TestPcx p;
            p.pixel = [](int, int) { return 0; };
            p.marker = marker;
            char name[24];
            std::snprintf(name, sizeof name, "ND%02d.VMA", k);
            p.write(dir_ / name);
        }
    }
    /// Script lines in time order: `keys`, and the check `check` every
    /// `step` ms until `until`.
    void run(const std::string& keys, const std::string& check, int step, int until,
             std::map<std::string, std::function<void()>> checks) {
        std::multimap<long, std::string> lines;
        for (size_t start = 0; start < keys.size();) {
            const size_t end = keys.find('\n', start);
            lines.emplace(std::stol(keys.substr(start, end - start)), keys.substr(start, end - start));
            start = end + 1;
        }
        for (int t = step; step > 0 && t < until; t += step) lines.emplace(t, std::to_string(t) + " run " + check);
        std::string text;
        for (const auto& l : lines) text += l.second + "\n";
        script(text, std::move(checks));
        EXPECT_EQ(nightAndDay(), 0);
    }
    /// The screen as a screenshot shows it.
    Picture screen() {
        Picture p;
        p.width = SV_xres();
        p.height = SV_yres();
        for (uint8_t c : page())
            for (int k : dac(c)) p.rgb.push_back(static_cast<uint8_t>((k * 255 + 31) / 63));
        return p;
    }
    /// The teletype's lines 1 and 2 on the 640x480 screen (its colour 7,
    /// whatever the palette).
    std::vector<std::string> message() {
        const Picture p = screen();
        uint32_t colour = 0;
        for (int k : dac(7)) colour = colour << 8 | static_cast<uint32_t>((k * 255 + 31) / 63);
        return {textAt(p, 0, 0, 80, colour), textAt(p, 0, 16, 80, colour)};
    }
};

int lampPixelsInTheSky() {
    int n = 0;
    for (int16_t y = 0; y <= 90; ++y)
        for (int16_t x = 0; x < 320; ++x) n += SV_readpixel(x, y) == 255;
    return n;
}

TEST_F(NightAndDay, StarsAndLightsComeFromTheTwelfthFrameOn) {
    for (int count : {1, 11, 12}) {
        frames(count);
        int most = 0;
        run("3000 key x\n", "look", 10, 3000, {{"look", [&] { most = std::max(most, lampPixelsInTheSky()); }}});
        if (count <= 11)
            EXPECT_EQ(most, 0) << count << " frames";
        else
            EXPECT_GT(most, 20) << count << " frames";
    }
}

TEST_F(NightAndDay, WithoutStreetBeamsTheRoundsDoNotWaitButTheFrameHoldDoes) {
    frames(20);
    setrec.nightDayDelay = 5;
    setrec.nightDayFrequency = 19;
    for (int16_t street : {0, 1}) {
        setrec.nightDayStreet = street;
        DrawCallLog log;
        run("5000 key x\n", "", 0, 0, {});
        const size_t lines = log.of(DrawCall::Line).size();
        if (street == 0) {
            // 500 ms a frame and the polls: nine frames.
            EXPECT_EQ(nightday::frameIndex, 9);
            EXPECT_EQ(lines, 0u);
        } else {
            // Each round flashes four times for 250 ms: the first frame still runs.
            EXPECT_EQ(nightday::frameIndex, 0);
            EXPECT_GT(lines, 0u);
        }
    }
}

bool same(const DrawCall& c, int x1, int y1, int x2, int y2) {
    return c.a == x1 && c.b == y1 && c.c == x2 && c.d == y2;
}

TEST_F(NightAndDay, ASpriteFliesInTheLastRoundOfEveryFrame) {
    frames(3);
    setrec.nightDayStreet = 1;
    setrec.nightDayFlying = 1;
    for (int16_t frequency : {1, 3, 5}) {
        setrec.nightDayFrequency = frequency;
        DrawCallLog log;
        run("60000 key x\n", "", 0, 0, {});
        const std::vector<DrawCall> lines = log.of(DrawCall::Line);
        int frameEnds = 0, flightLines = 0, rounds = 0;
        for (size_t i = 0; i + 2 < lines.size(); ++i) {
            // After the rounds: the first two lines of beams A and the last of beams B.
            frameEnds += same(lines[i], 182, 96, 275, 192) && same(lines[i + 1], 181, 96, 270, 192) &&
                         same(lines[i + 2], 204, 97, 319, 144);
        }
        for (const DrawCall& c : lines) {
            flightLines += same(c, 188, 103, 276, 199);
            rounds += same(c, 185, 99, 282, 199);  // beams B: twice a flash, twice a round
        }
        // A flight is a run of sprite drawings with no line between them.
        int flights = 0;
        for (size_t i = 0; i < log.calls.size(); ++i)
            flights += log.calls[i].kind == DrawCall::BytePattern &&
                       (i == 0 || log.calls[i - 1].kind != DrawCall::BytePattern);
        // The key may come after the last frame's flight, before its end.
        ASSERT_GE(frameEnds, 3) << frequency;
        EXPECT_GE(flights, frameEnds) << frequency;
        EXPECT_LE(flights, frameEnds + 1) << frequency;
        EXPECT_EQ(flightLines, 2 * flights) << frequency;
        EXPECT_GE(rounds / 4, frequency * frameEnds) << frequency;
        EXPECT_LE(rounds / 4, frequency * (frameEnds + 1)) << frequency;
        EXPECT_LE(nightday::roundCounter, frequency) << frequency;
    }
}

TEST_F(NightAndDay, ASpriteIndexBeyondTheSixPathsResetsTheCountWithoutAFlight) {
    // Seven pictures; a seed whose first draw of random(7) is 6.
    std::vector<uint8_t> seven(static_cast<size_t>(kStampBytes) * 7, 5);
    TestPcx::writeBytes(dir_ / "ndbytes.bif", seven);
    auto seedFor = [](int16_t index) {
        for (unsigned seed = 0;; ++seed) {
            pc::dosSrand(seed);
            if (random(7) == index) return seed;
        }
    };
    bootMode(0x13);
    for (int16_t index : {6, 0}) {
        pc::dosSrand(seedFor(index));
        nightday::roundCounter = 5;
        DrawCallLog log;
        nightday::flight();
        EXPECT_EQ(nightday::roundCounter, 0) << index;
        EXPECT_EQ(log.of(DrawCall::BytePattern).empty(), index == 6) << index;
    }
}

TEST_F(NightAndDay, StarsAndLightsSwapOnlyColour0And255InTheirPlaces) {
    bootMode(0x13);
    const auto colour = [](int x, int y) {
        return static_cast<uint8_t>((x * 3 + y * 5) % 4 == 0 ? 0 : (x + y) % 3 == 0 ? 255 : 40);
    };
    for (int16_t y = 0; y < 200; ++y)
        for (int16_t x = 0; x < 320; ++x) SV_writepixel(x, y, colour(x, y));
    for (int pass = 0; pass < 50; ++pass) {
        ndStars();
        ndBuildLite();
    }
    int swapped = 0, wrong = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            const uint8_t was = colour(x, y);
            const int now = SV_readpixel(static_cast<int16_t>(x), static_cast<int16_t>(y));
            if (now == was) continue;
            const bool place = y < 80 || (x >= 212 && y >= 79 && y <= 90);
            const bool swap = (was == 0 && now == 255) || (was == 255 && now == 0);
            swapped += swap;
            wrong += !(place && swap);
        }
    EXPECT_GT(swapped, 100);
    EXPECT_EQ(wrong, 0);

    // Switched off, they touch nothing.
    setrec.nightDayStars = 0;
    setrec.nightDayLights = 0;
    const std::vector<uint8_t> before = page();
    for (int pass = 0; pass < 20; ++pass) {
        ndStars();
        ndBuildLite();
    }
    EXPECT_EQ(page(), before);
}

TEST_F(NightAndDay, FailuresAreReportedWithTheirMessages) {
    // No frames at all.
    std::vector<std::string> shown;
    run("500 run look\n600 key Enter\n", "", 0, 0, {{"look", [&] { shown = message(); }}});
    EXPECT_EQ(shown,
              (std::vector<std::string>{"Cant find any VMA files!",
                                        "Unable to plot this show with current settings. Press a key to exit."}));

    // A frame whose palette marker went after the show found it; the show
    // had drawn, so the password gate comes first.
    frames(2);
    setrec.passwordEnabled = 1;
    std::strcpy(strrec.password, "pw");
    shown.clear();
    run("50 run spoil\n3000 type pw\n3000 key Enter\n3500 run look\n3600 key Enter\n", "", 0, 0,
        {{"spoil",
          [this] {
              TestPcx p;
              p.marker = false;
              p.write(dir_ / "ND02.VMA");
          }},
         {"look", [&] { shown = message(); }}});
    EXPECT_EQ(shown[0], "Error: Corrupted color palette in animation image file.");
    EXPECT_EQ(SV_getgmode(), 0x101);
}

TEST_F(NightAndDay, FramesButNoneAcceptedEndAtOnceInTheMenuMode) {
    frames(3, false);
    const uint64_t start = nowMs();
    run("", "", 0, 0, {});
    EXPECT_LT(nowMs() - start, 1000u);
    EXPECT_EQ(SV_getgmode(), 0x101);
}

}  // namespace
}  // namespace velmora::test
