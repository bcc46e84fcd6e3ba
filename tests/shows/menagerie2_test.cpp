// Diziriruz ID and its trigonometric figures run in the test's own machine:
// what the screen loop does between screens, the elements with rules of
// their own, and where mathPat1 plots at a known seed.
#include "shows/menagerie2.h"

#include <cmath>

#include "draw/state.h"
#include "tests/support/program_run.h"
#include "tests/toolkit/draw_calls.h"
#include "tests/toolkit/show_fixture.h"
#include "toolkit/byteimages.h"
#include "toolkit/mathpat.h"

namespace velmora::test {
namespace {

using menagerie::Layer;

class Menagerie2 : public ShowTest {
protected:
    void SetUp() override {
        ShowTest::SetUp();
        for (const char* f : {"byte1.bif", "planets.bif", "weavepat.bif"}) copyFromDist(f);
        setrec.menagerieScreenMode = 0x101;
        setrec.menageriePalette = 1;
        setrec.menagerieDelay = 0;
    }
    void run(const std::string& lines, std::map<std::string, std::function<void()>> checks = {}) {
        script(lines, std::move(checks));
        EXPECT_EQ(menagerie2(), 0);
    }
    // The elements' own state, as the show sets it in 640x480.
    void enterMode() {
        bootMode(0x101);
        menagerie::hx = static_cast<int16_t>(SV_xmax() / 2 - 1);
        menagerie::hy = static_cast<int16_t>(SV_ymax() / 2 - 1);
    }
    // The palettes written through SV_setDAC, one per run of rising indices.
    static std::vector<std::array<std::array<int, 3>, 256>> palettesWritten(const std::vector<DrawCall>& calls) {
        std::vector<std::array<std::array<int, 3>, 256>> out;
        int last = 256;
        for (const DrawCall& c : calls) {
            if (c.kind != DrawCall::SetDac) continue;
            if (c.colour <= last) out.emplace_back();
            out.back()[c.colour] = {c.a, c.b, c.c};
            last = c.colour;
        }
        return out;
    }
    static bool isGreyScale(const std::array<std::array<int, 3>, 256>& p) {
        for (int j = 1; j < 256; ++j) {
            const int v = j <= 128 ? (j - 1) >> 1 : (256 - j) >> 1;
            if (p[j] != std::array<int, 3>{v, v, v}) return false;
        }
        return true;
    }
};

TEST_F(Menagerie2, WithNoElementsTheShowOnlyChangesPalettes) {
    setrec.menagerieBackPatterns = setrec.menagerieForeAPatterns = 0;
    setrec.menagerieForeBPatterns = setrec.menagerieCenterPatterns = 0;
    setrec.menagerieShiftQty = 2;
    setrec.menageriePalette = 0;
    DrawCallLog log;
    bool blank = false;
    run("600 run blank\n600 key x\n", {{"blank", [&] {
                                            const std::vector<uint8_t> v = page();
                                            blank = std::all_of(v.begin(), v.end(), [](uint8_t b) { return b == 0; });
                                        }}});
    EXPECT_TRUE(blank);
    EXPECT_GT(menagerie::screenCounter, 3);
    for (auto kind : {DrawCall::Line, DrawCall::Rectangle, DrawCall::Circle, DrawCall::BytePattern})
        EXPECT_TRUE(log.of(kind).empty()) << kind;
    // The start, then two shifts and the screen's own switch per screen (the
    // last one perhaps cut short).
    EXPECT_GE(palettesWritten(log.calls).size(), 1u + 3u * static_cast<size_t>(menagerie::screenCounter - 1));
}

TEST_F(Menagerie2, APaletteOfZeroSwitchesAfterEveryScreenOneToNineComesBackAfterTheShifts) {
    setrec.menagerieBackPatterns = setrec.menagerieForeAPatterns = 0;
    setrec.menagerieForeBPatterns = setrec.menagerieCenterPatterns = 0;
    const struct { int16_t palette, shifts; } cases[] = {{0, 0}, {1, 0}, {1, 2}, {0, 2}};
    for (const auto& c : cases) {
        setrec.menageriePalette = c.palette;
        setrec.menagerieShiftQty = c.shifts;
        size_t before = 0;
        DrawCallLog log;
        run("400 run key\n400 key x\n", {{"key", [&] { before = log.calls.size(); }}});
        log.calls.resize(before);  // the ending's fades are not the show's
        const auto palettes = palettesWritten(log.calls);
        ASSERT_GE(palettes.size(), 6u) << c.palette << " " << c.shifts;
        // The start, then per screen the shifts and the screen's own change.
        const size_t perScreen = static_cast<size_t>(c.shifts) + 1;
        for (size_t k = 1; k < palettes.size(); ++k) {
            const bool screensOwn = k % perScreen == 0;
            if (c.palette == 1 && screensOwn) {
                EXPECT_TRUE(isGreyScale(palettes[k])) << k;
            }
            if (c.palette == 0 || !screensOwn) {
                EXPECT_NE(palettes[k], palettes[k - 1]) << c.palette << " " << k;
            }
        }
        if (c.palette == 1) {
            EXPECT_TRUE(isGreyScale(palettes[0])) << "the start";
        }
    }
}

TEST_F(Menagerie2, TheCharacterWallAlwaysGoesOnIntoStamps) {
    enterMode();
    for (int16_t element : {11, 12}) {
        colsetting = 1;
        DrawCallLog log;
        menagerie::drawElement(Layer::Background, element);
        const auto stamps = log.of(DrawCall::BytePattern);
        ASSERT_GE(stamps.size(), 4u * 30) << element;
        ASSERT_LT(stamps.size(), 4u * 60) << element;
        EXPECT_EQ(stamps.size() % 4, 0u);
        // One colour step per character cell before the first stamp.
        const int cells = (SV_yres() / SV_charht()) * (SV_xres() / SV_charwidth());
        EXPECT_EQ(stamps.front().colsetting, element == 11 ? cells % 254 + 1 : 1) << element;
        // Mirrored sets: (x, y), (x, y'), (x', y), (x', y') with the stamp's size off.
        for (size_t k = 0; k < stamps.size(); k += 4) {
            const int x = stamps[k].a, y = stamps[k].b;
            EXPECT_EQ(stamps[k + 1].a, x);
            EXPECT_EQ(stamps[k + 1].b, 479 - y - 33);
            EXPECT_EQ(stamps[k + 2].a, 639 - x - 33);
            EXPECT_EQ(stamps[k + 3].b, 479 - y - 33);
        }
    }
}

TEST_F(Menagerie2, TheFansRunTheColourPastTheTopAndTheNextStepBringsItBack) {
    enterMode();
    colsetting = 200;
    DrawCallLog log;
    menagerie::drawElement(Layer::Background, 13);
    const auto lines = log.of(DrawCall::Line);
    // Every other border pixel from P and from its mirror Q, a pair per colour.
    const size_t pairs = 320 + 240 + 320 + 240;
    ASSERT_EQ(lines.size(), 2 * pairs);
    EXPECT_EQ(colsetting, 200 + static_cast<int>(pairs));
    const int px = lines[0].a, py = lines[0].b;
    for (size_t k = 0; k < lines.size(); k += 2) {
        ASSERT_EQ(lines[k].colour, lines[k].colsetting & 0xFF);
        ASSERT_EQ(std::tie(lines[k].a, lines[k].b), std::tie(px, py));
        ASSERT_EQ(lines[k + 1].a, 639 - px);
        ASSERT_EQ(lines[k + 1].b, 479 - py);
    }
    EXPECT_EQ(draw::detail::kit.lineMode, 0) << "replace mode again";
    menagerie::elementColourStep();
    EXPECT_EQ(colsetting, 1);
}

TEST_F(Menagerie2, MathPatternsWithoutADelayNeverWaitNorLookAtInput) {
    enterMode();
    pc::pushKey(m(), pc::keyWordForChar('q'));
    for (int16_t type : {1, 2, 3}) {
        for (int16_t source : {1, 2}) {
            for (unsigned seed : {1u, 2u, 3u}) {
                pc::dosSrand(seed);
                const uint64_t start = nowMs();
                DrawCallLog log;
                mathPat1(type, source, 0);
                EXPECT_EQ(nowMs(), start) << type << " " << source;
                EXPECT_FALSE(log.calls.empty());
            }
        }
    }
    EXPECT_TRUE(pc::kbhit()) << "the key is still waiting";
    // With a delay every plot waits it.
    pc::dosSrand(1);
    const uint64_t start = nowMs();
    mathPat1(3, 1, 7);
    EXPECT_GT(nowMs(), start);
    EXPECT_EQ((nowMs() - start) % 7, 0u);
}

// The first draws of a figure at a seed, replayed: the seed is found that
// gives the wanted mark (lines from the centre).
unsigned seedFor(const std::function<bool()>& firstDrawsFit) {
    for (unsigned seed = 1;; ++seed) {
        pc::dosSrand(seed);
        if (firstDrawsFit()) return seed;
    }
}

TEST_F(Menagerie2, EachFigurePlotsFirstWhereItsFormulaSays) {
    enterMode();
    const int cx = 319, cy = 239;
    const float pi = 3.14159f;
    {
        // Waves with lines: a, reps, then the horizontal wave's dx, amp, step.
        const unsigned seed = seedFor([] { return random(2) == 0; });
        pc::dosSrand(seed);
        random(2), random(5);
        const int dx = random(6) + 1, amp = 10 * random(5) + 20;
        const float step = static_cast<float>(1 / (random(5) + 10.0));
        pc::dosSrand(seed);
        DrawCallLog log;
        mathPat1(1, 1, 0);
        const auto lines = log.of(DrawCall::Line);
        ASSERT_GE(lines.size(), 3u);
        EXPECT_EQ(std::make_tuple(lines[0].a, lines[0].b, lines[0].c, lines[0].d), std::make_tuple(cx, cy, cx, cy));
        // Theta = step: x one dx on, y up by sin(step) * amp, truncated.
        EXPECT_EQ(lines[1].c, cx + dx);
        EXPECT_EQ(lines[1].d, static_cast<int>(cy - std::sin(static_cast<double>(step)) * amp));
        EXPECT_EQ(lines[2].c, cx + 2 * dx);
        EXPECT_EQ(lines[2].d, static_cast<int>(cy - std::sin(static_cast<double>(step + step)) * amp));
        EXPECT_LT(lines[1].d, cy);
        EXPECT_EQ(lines[1].colsetting, lines[0].colsetting + 1) << "the colour advances after every plot";
    }
    {
        // Ribbons from the centre: s, Q, N; the first ribbon starts at the
        // top of its swing (theta = pi / 2): y = cy - 20 N.
        const unsigned seed = seedFor([] { return random(6) == 0; });
        pc::dosSrand(seed);
        random(6), random(cx), random(cy);
        const int n = random(4) + 6;
        pc::dosSrand(seed);
        DrawCallLog log;
        mathPat1(2, 1, 0);
        const auto lines = log.of(DrawCall::Line);
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(std::make_tuple(lines[0].a, lines[0].b, lines[0].c, lines[0].d),
                  std::make_tuple(cx, cy, cx, cy - 20 * n));
        EXPECT_EQ(lines[1].c, cx + n);
        const float second = static_cast<float>(pi / 2 + 0.1);
        EXPECT_EQ(lines[1].d, static_cast<int>(cy - std::sin(static_cast<double>(second)) * 20 * n));
        // N ribbons of as many plots each.
        EXPECT_EQ(lines.size() % static_cast<size_t>(n), 0u);
    }
    {
        // Rings with lines: m, count, reps, then the first ring's step.
        // The first ring has radius 10 count and starts left of the centre.
        const unsigned seed = seedFor([] { return random(2) == 0; });
        pc::dosSrand(seed);
        random(2);
        const int count = random(8) + 8;
        random(2);
        const float step = static_cast<float>(1 / (random(5) + 10.0));
        pc::dosSrand(seed);
        DrawCallLog log;
        mathPat1(3, 1, 0);
        const auto lines = log.of(DrawCall::Line);
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(std::make_tuple(lines[0].a, lines[0].b, lines[0].c, lines[0].d),
                  std::make_tuple(cx, cy, cx - 10 * count, cy));
        const double r = 10 * count;
        EXPECT_EQ(lines[1].c, static_cast<int>(cx - std::cos(static_cast<double>(step)) * r));
        EXPECT_EQ(lines[1].d, static_cast<int>(cy - std::sin(static_cast<double>(step)) * r));
    }
}

TEST_F(Menagerie2, SourceTwoTakesItsPicturesFromTheFileItDrew) {
    enterMode();
    const char* files[3] = {"byte1.bif", "planets.bif", "weavepat.bif"};
    for (int wanted = 0; wanted < 3; ++wanted) {
        // Rings of stamps (m = 1) from the file of r = wanted.
        const unsigned seed = seedFor([wanted] { return random(3) == wanted && random(3) == 1; });
        pc::dosSrand(seed);
        DrawCallLog log;
        mathPat1(3, 2, 0);
        ASSERT_FALSE(log.of(DrawCall::BytePattern).empty());
        const std::string file = velmora::test::readFile(dir_ / files[wanted]);
        const std::string stamp(reinterpret_cast<const char*>(screendata_buffer), kStampBytes);
        bool found = false;
        for (size_t at = 0; at + kStampBytes <= file.size(); at += kStampBytes)
            found |= file.compare(at, kStampBytes, stamp) == 0;
        EXPECT_TRUE(found) << files[wanted];
    }
}

}  // namespace
}  // namespace velmora::test
