// Doodle run in the test's own machine, driven by scripted mouse sessions:
// the tool bar, the size buttons, the colours, what each tool draws (and
// where it draws nothing), the display phase and the ways out.
#include "shows/doodle.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <sstream>

#include "tests/toolkit/draw_calls.h"
#include "tests/toolkit/show_fixture.h"

namespace velmora::test {
namespace {

using drawtest::Point;

constexpr int kWidth = 640;

// Script lines at machine milliseconds from the start of a run.
class Session {
public:
    Session& at(int ms, const std::string& event) {
        lines_ << ms << ' ' << event << '\n';
        last_ = ms;
        return *this;
    }
    /// Clicks the middle of tool t's cell.
    Session& pick(int ms, int t) {
        const int x = ((t - 1) % 2) * 25 + 12, y = ((t - 1) / 2) * 42 + 21;
        return at(ms, "click " + std::to_string(x) + " " + std::to_string(y));
    }
    /// Presses at (x1, y1), moves to each further point, releases.
    Session& drag(int ms, std::initializer_list<Point> points) {
        auto it = points.begin();
        at(ms, "move " + xy(*it));
        at(ms + 20, "press left");
        int t = ms + 20;
        for (++it; it != points.end(); ++it) at(t += 60, "move " + xy(*it));
        return at(t + 60, "release left");
    }
    /// Moves the cursor out of the way, takes the page, then Esc.
    std::string thenGrabAndEscape() {
        const int t = last_;
        at(t + 100, "move 600 4");
        at(t + 200, "run grab");
        at(t + 220, "key Esc");
        return lines_.str();
    }
    std::string text() const { return lines_.str(); }
    int last() const { return last_; }

private:
    static std::string xy(Point p) { return std::to_string(p.first) + " " + std::to_string(p.second); }
    std::ostringstream lines_;
    int last_ = 0;
};

class Doodle : public ShowTest {
protected:
    void SetUp() override {
        ShowTest::SetUp();
        for (const char* name : {"byte1.bif", "planets.bif", "weavepat.bif"}) copyFromDist(name);
        setrec.doodleDrawPalette = 1;
        setrec.doodleDisplayPalette = 2;
        setrec.doodleDrawSize = 1;
        setrec.doodlePaletteDelay = 0;
        setrec.doodleByteImage = 1;
        setrec.doodleDrawColor = 40;
    }
    /// Runs the show with `lines`; "run grab" keeps the page in grabbed_.
    void run(const std::string& lines, std::map<std::string, std::function<void()>> checks = {}) {
        grabbed_.assign(static_cast<size_t>(kWidth) * 480, 255);  // a grab that never came looks all drawn
        checks["grab"] = [this] { grabbed_ = page(); };
        script(lines, std::move(checks));
        EXPECT_EQ(doodle(), 0);
    }
    /// Sets the mode and a page with a grey picture in the drawing area,
    /// before the show starts (it keeps what the screen holds).
    void paintedPage() {
        ASSERT_EQ(SV_setgmode(0x101), 0);
        SV_fillrect(51, 0, 639, 438, 7);
    }
    int at(int x, int y) const { return grabbed_[static_cast<size_t>(y * kWidth + x)]; }
    /// The pixels of the grabbed drawing area (x 51..638, y 0..438) that
    /// are not `background`.
    std::set<Point> drawn(int background = 0) const {
        std::set<Point> out;
        for (int y = 0; y <= 438; ++y)
            for (int x = 51; x <= 638; ++x)
                if (at(x, y) != background && !(x >= 600 && y <= 28)) out.insert({x, y});
        return out;
    }
    std::vector<uint8_t> grabbed_;
};

TEST_F(Doodle, TheToolBarPicksTheFirstCellThatHoldsTheClick) {
    const struct {
        int x, y;
        int16_t tool;
    } cases[] = {
        {12, 21, 1}, {37, 21, 2},   {25, 10, 1},   {25, 42, 1},   {26, 43, 4},   {12, 84, 3},   {49, 84, 4},
        {0, 1, 1},   {25, 293, 13}, {49, 293, 14}, {12, 231, 11}, {37, 231, 12}, {40, 200, 10},
    };
    for (const auto& c : cases) {
        run(Session().at(100, "click " + std::to_string(c.x) + " " + std::to_string(c.y)).at(200, "key Esc").text());
        EXPECT_EQ(doodleShow::tool, c.tool) << c.x << "," << c.y;
    }
    // Off the cells (the coordinate rows, right of the size buttons) the tool stays.
    run(Session().pick(100, 7).at(200, "click 40 300").at(300, "click 40 400").at(400, "key Esc").text());
    EXPECT_EQ(doodleShow::tool, 7);
}

TEST_F(Doodle, HoldingTheSizeButtonsCountsTenStepsASecondWithinOneTo99) {
    const struct {
        int16_t start;
        const char* button;  // press point
        int holdMs;
        int16_t low, high;
    } cases[] = {
        {5, "12 388", 1000, 14, 16},  {5, "12 388", 20000, 99, 99}, {99, "12 388", 500, 99, 99},
        {50, "12 409", 1000, 39, 41}, {5, "12 409", 3000, 1, 1},    {1, "12 409", 300, 1, 1},
    };
    for (const auto& c : cases) {
        setrec.doodleDrawSize = c.start;
        run(Session()
                .at(100, std::string("move ") + c.button)
                .at(120, "press left")
                .at(120 + c.holdMs, "release left")
                .at(200 + c.holdMs, "key Esc")
                .text());
        EXPECT_GE(doodleShow::toolSize, c.low) << c.start << " " << c.button << " " << c.holdMs;
        EXPECT_LE(doodleShow::toolSize, c.high) << c.start << " " << c.button << " " << c.holdMs;
    }
}

TEST_F(Doodle, TheRightButtonAdvancesTheColourThrough256To0) {
    setrec.doodleDrawColor = 254;
    std::vector<std::pair<int, int>> seen;
    const auto note = [&] { seen.push_back({colsetting, mouseColor}); };
    Session s;
    for (int n = 0; n < 4; ++n) s.at(100 + 100 * n, "click 300 200 right").at(150 + 100 * n, "run note");
    run(s.at(600, "key Esc").text(), {{"note", note}});
    const std::vector<std::pair<int, int>> expected = {{255, 255}, {256, 256}, {0, 0}, {1, 1}};
    EXPECT_EQ(seen, expected);
}

TEST_F(Doodle, TheSwatchesGiveTheirColourAndTheStripBeyondGoesToTheTool) {
    const struct {
        int x, y;
        int colour;
    } cases[] = {
        {0, 439, 0},     {9, 448, 0},   {10, 439, 1},   {618, 440, 61}, {15, 475, 187},
        {615, 478, 247}, {5, 479, 248}, {619, 450, 40}, {630, 470, 40},
    };
    for (const auto& c : cases) {
        run(Session().at(100, "click " + std::to_string(c.x) + " " + std::to_string(c.y)).at(200, "key Esc").text());
        EXPECT_EQ(colsetting, c.colour) << c.x << "," << c.y;
        EXPECT_EQ(mouseColor, c.colour) << c.x << "," << c.y;
    }
}

TEST_F(Doodle, ACircleHasTheDraggedRadiusAndIsLeftOutWhenItCrossesTheLimits) {
    const struct {
        Point press, release;
        int16_t size;
        bool drawn;
    } cases[] = {
        {{200, 200}, {230, 200}, 1, true},  {{200, 200}, {170, 260}, 1, true},  {{100, 200}, {160, 200}, 1, false},
        {{300, 100}, {410, 100}, 1, false}, {{300, 380}, {360, 380}, 1, false}, {{200, 200}, {230, 200}, 9, true},
        {{70, 200}, {85, 200}, 9, false},
    };
    for (int16_t t : {1, 2}) {
        for (const auto& c : cases) {
            setrec.doodleDrawSize = c.size;
            run(Session().pick(100, t).drag(200, {c.press, c.release}).thenGrabAndEscape());
            const int r = std::abs(c.release.first - c.press.first);
            const std::set<Point> ink = drawn();
            if (!c.drawn) {
                EXPECT_TRUE(ink.empty()) << "tool " << t << " r " << r;
                continue;
            }
            const auto [cx, cy] = c.press;
            for (const Point& p : {Point{cx + r, cy}, Point{cx - r, cy}, Point{cx, cy - r}, Point{cx, cy + r}})
                EXPECT_EQ(at(p.first, p.second), 40) << "tool " << t << " r " << r;
            for (const auto& [x, y] : ink) {
                const double d = std::hypot(x - cx, y - cy);
                ASSERT_LE(d, r + c.size / 2 + 1.0) << "tool " << t;
                if (t == 1) {
                    ASSERT_GE(d, r - c.size / 2 - 1.0);
                }
            }
            EXPECT_EQ(at(cx, cy), t == 2 ? 40 : 0);
        }
    }
}

TEST_F(Doodle, RectanglesHaveOrderedCornersAndNeedAWidthAndAHeight) {
    // Dragged up and to the left: the outline of (250, 60)-(300, 100).
    run(Session().pick(100, 3).drag(200, {{300, 100}, {250, 60}}).thenGrabAndEscape());
    std::set<Point> border;
    for (int x = 250; x <= 300; ++x) border.insert({x, 60}), border.insert({x, 100});
    for (int y = 60; y <= 100; ++y) border.insert({250, y}), border.insert({300, y});
    EXPECT_EQ(drawn(), border);

    // Dragged away and back to the start row or column: nothing.
    for (Point back : {Point{350, 100}, Point{300, 150}}) {
        run(Session().pick(100, 3).drag(200, {{300, 100}, {350, 150}, back}).thenGrabAndEscape());
        EXPECT_TRUE(drawn().empty()) << back.first << "," << back.second;
    }

    // Filled, corners in any order, both included.
    run(Session().pick(100, 4).drag(200, {{400, 100}, {380, 80}}).thenGrabAndEscape());
    std::set<Point> block;
    for (int y = 80; y <= 100; ++y)
        for (int x = 380; x <= 400; ++x) block.insert({x, y});
    EXPECT_EQ(drawn(), block);
}

TEST_F(Doodle, TheDotGridSpacesSquaresSixAcrossAndSevenDown) {
    run(Session().pick(100, 7).drag(200, {{130, 322}, {100, 300}}).thenGrabAndEscape());
    std::set<Point> squares;
    for (int u = 100; u < 130; u += 6)
        for (int v = 300; v < 322; v += 7)
            for (int y = v; y <= v + 3; ++y)
                for (int x = u; x <= u + 3; ++x) squares.insert({x, y});
    EXPECT_EQ(drawn(), squares);
}

TEST_F(Doodle, LinesFollowTheDragAndTheDashedOneSkipsEveryOtherEightSteps) {
    run(Session().pick(100, 5).drag(200, {{100, 100}, {200, 100}}).thenGrabAndEscape());
    EXPECT_EQ(drawn().size(), 101u);
    run(Session().pick(100, 6).drag(200, {{100, 100}, {200, 100}}).thenGrabAndEscape());
    const std::set<Point> dashes = drawn();
    EXPECT_EQ(dashes.size(), 53u);  // 101 steps, 8 on and 8 off from the first
    EXPECT_TRUE(dashes.count({107, 100}) && !dashes.count({108, 100}) && dashes.count({116, 100}));
}

TEST_F(Doodle, SprayOfSizeOneSetsExactlyThePressPixel) {
    run(Session().pick(100, 8).at(200, "click 300 200").thenGrabAndEscape());
    EXPECT_EQ(drawn(), (std::set<Point>{{300, 200}}));

    setrec.doodleDrawSize = 9;
    run(Session().pick(100, 8).at(200, "click 300 200").thenGrabAndEscape());
    for (const auto& [x, y] : drawn()) {
        ASSERT_TRUE(x >= 296 && x <= 304 && y >= 196 && y <= 204);
    }
    EXPECT_GE(drawn().size(), 1u);
}

TEST_F(Doodle, TheEraserClearsItsSquareAndNothingAtSizeOne) {
    const struct {
        int16_t size;
        int s;
    } cases[] = {{10, 5}, {7, 3}, {1, 0}};
    for (const auto& c : cases) {
        setrec.doodleDrawSize = c.size;
        paintedPage();
        run(Session().pick(100, 14).drag(200, {{300, 200}}).thenGrabAndEscape());
        std::set<Point> square;
        for (int y = 200 - c.s; y < 200 + c.s; ++y)
            for (int x = 300 - c.s; x <= 300 + c.s; ++x) square.insert({x, y});
        std::set<Point> cleared;
        for (int y = 0; y <= 438; ++y)
            for (int x = 51; x <= 638; ++x)
                if (at(x, y) != 7 && !(x >= 600 && y <= 28)) cleared.insert({x, y});
        EXPECT_EQ(cleared, square) << "size " << c.size;
    }
}

TEST_F(Doodle, ToolsDoNothingTooCloseToTheEdgesOfTheDrawingArea) {
    // The line tool at size 5: the press must lie right of x 61 and
    // between y 2 and 430 (both excluded).
    setrec.doodleDrawSize = 5;
    const struct {
        Point press;
        bool draws;
    } cases[] = {
        {{61, 200}, false}, {{62, 200}, true}, {{300, 430}, false},
        {{300, 429}, true}, {{300, 2}, false}, {{300, 3}, true},
    };
    for (const auto& c : cases) {
        run(Session().pick(100, 5).drag(200, {c.press, {400, 300}}).thenGrabAndEscape());
        EXPECT_EQ(!drawn().empty(), c.draws) << c.press.first << "," << c.press.second;
        EXPECT_EQ(std::vector<int>(mouseRange, mouseRange + 4), (std::vector<int>{0, 0, 639, 479}));
    }
}

TEST_F(Doodle, TextStopsAtTheEnterKeyOrOnceItHasPassedX620) {
    run(Session().pick(100, 13).at(200, "click 200 100").at(300, "type AB").at(320, "key Enter").thenGrabAndEscape());
    for (const auto& [x, y] : drawn()) ASSERT_TRUE(x >= 199 && x < 216 && y >= 100 && y < 116);
    EXPECT_FALSE(drawn().empty());

    // No Enter: three characters from x 600, then the rest of the keys go
    // to the drawing screen, which ignores them (and Esc still ends it).
    run(Session().pick(100, 13).at(200, "click 600 100").at(300, "type WWWWWWWW").thenGrabAndEscape());
    const std::set<Point> ink = drawn();
    ASSERT_FALSE(ink.empty());
    for (const auto& [x, y] : ink) ASSERT_TRUE(x >= 599 && x < 624 && y >= 100 && y < 116) << x << "," << y;
    EXPECT_TRUE(std::any_of(ink.begin(), ink.end(), [](const Point& p) { return p.first >= 616; }));

    // Too close to the bottom of the area: no caret, no text.
    run(Session().pick(100, 13).at(200, "click 300 424").at(300, "type AB").thenGrabAndEscape());
    EXPECT_TRUE(drawn().empty());
}

TEST_F(Doodle, TheMoveToolCarriesTheBlockButNeverOntoTheToolBarOrTheSwatches) {
    // The tool bar and swatches, less the spray icon's random dots and the
    // stamp picked at random.
    const auto barAndSwatches = [this] {
        std::map<Point, int> out;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < kWidth; ++x)
                if ((x <= 50 || y >= 439) && !(x > 25 && y > 126 && y < 168) && !(y > 210 && y < 252))
                    out[{x, y}] = at(x, y);
        return out;
    };
    // The untouched screen first.
    paintedPage();
    run(Session().pick(100, 10).at(200, "move 300 300").thenGrabAndEscape());
    const std::map<Point, int> before = barAndSwatches();

    // A filled block selected, then thrown in one move onto the tool bar,
    // onto the swatches, off the right edge and up-left.
    for (Point to : {Point{0, 220}, Point{220, 330}, Point{639, 220}, Point{0, 0}}) {
        paintedPage();
        SV_fillrect(200, 200, 239, 239, 99);
        Session s;
        s.pick(100, 10).drag(200, {{190, 190}, {250, 250}});
        s.at(600, "move 220 220")
            .at(620, "press left")
            .at(700, "move " + std::to_string(to.first) + " " + std::to_string(to.second));
        s.at(800, "release left");
        run(s.thenGrabAndEscape());
        const std::map<Point, int> after = barAndSwatches();
        for (const auto& [p, colour] : after)
            ASSERT_EQ(colour, before.at(p)) << "moved to " << to.first << ": " << p.first << "," << p.second;
        EXPECT_TRUE(drawn(7).count({200, 200}) == 1);  // a copy: the old place stays
        std::set<Point> moved;
        for (const Point& p : drawn(7))
            if (at(p.first, p.second) == 99) moved.insert(p);
        EXPECT_GT(moved.size(), 1600u) << to.first;
    }

    // An empty box (no height) ends the tool: the next click picks a tool.
    run(Session().pick(100, 10).drag(200, {{200, 200}, {260, 200}}).pick(600, 3).thenGrabAndEscape());
    EXPECT_EQ(doodleShow::tool, 3);
    // A press outside the box ends it without a move.
    paintedPage();
    SV_fillrect(200, 200, 239, 239, 99);
    run(Session()
            .pick(100, 10)
            .drag(200, {{190, 190}, {250, 250}})
            .at(600, "click 400 400")
            .pick(700, 3)
            .thenGrabAndEscape());
    EXPECT_EQ(doodleShow::tool, 3);
    std::set<Point> block;
    for (const Point& p : drawn(7)) block.insert(p);
    EXPECT_EQ(block.size(), 1600u);
}

TEST_F(Doodle, StampsLeaveATrailInsideTheArea) {
    run(Session().pick(100, 11).drag(200, {{60, 10}, {300, 200}}).thenGrabAndEscape());
    const std::set<Point> ink = drawn();
    ASSERT_FALSE(ink.empty());
    // The first stamp went to the confined point (72, 19), the last to (300, 200).
    for (const auto& [x, y] : ink) ASSERT_TRUE(x >= 55 && x < 316 && y >= 2 && y < 216) << x << "," << y;
    EXPECT_TRUE(std::any_of(ink.begin(), ink.end(), [](const Point& p) { return p.first < 90; }));
    EXPECT_TRUE(std::any_of(ink.begin(), ink.end(), [](const Point& p) { return p.first > 283; }));
}

TEST_F(Doodle, StartMovesThePictureToTheCentreAndEscEndsWithoutIt) {
    ASSERT_EQ(SV_setgmode(0x101), 0);
    SV_writepixel(56, 0, 77);
    SV_writepixel(638, 438, 78);
    run(Session().at(100, "click 25 356").at(300, "run grab").at(400, "key x").text());
    EXPECT_EQ(at(28, 20), 77);
    EXPECT_EQ(at(610, 458), 78);
    EXPECT_EQ(at(56, 0), 0);
    int bar = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < kWidth; ++x)
            if ((x < 28 || y < 20 || x > 610 || y > 458) && at(x, y) != 0) ++bar;
    EXPECT_EQ(bar, 0);
    // The display palette (random colours) was shown.
    bool coloured = false;
    for (int j = 1; j < 256; ++j) coloured |= dac(j)[0] != dac(j)[1] || dac(j)[1] != dac(j)[2];
    EXPECT_TRUE(coloured);

    // Esc: straight out, the drawing palette (grey) still in place.
    run(Session().at(100, "key Esc").text());
    for (int j = 0; j < 256; ++j) ASSERT_TRUE(dac(j)[0] == dac(j)[1] && dac(j)[1] == dac(j)[2]) << j;
}

TEST_F(Doodle, SwitchingPalettesEndOnALeftClick) {
    setrec.doodleDisplayPalette = 0;
    const uint64_t start = nowMs();
    run(Session().at(100, "click 25 356").at(3000, "click 300 300").at(60000, "key x").text());
    EXPECT_LT(nowMs() - start, 20000u);
}

TEST_F(Doodle, SettingsOutOfRangeAreBroughtIntoRange) {
    const struct {
        int16_t drawPalette, displayPalette, size, delay, image, colour;
        int16_t sizeUsed, colourUsed;
    } cases[] = {
        {-4, 77, 0, -1, 9, 999, 1, 255},
        {12, -3, 1000, 32767, -2, -5, 99, 0},
        {0, 0, -30, 0, 3, 256, 1, 255},
    };
    for (const auto& c : cases) {
        setrec.doodleDrawPalette = c.drawPalette;
        setrec.doodleDisplayPalette = c.displayPalette;
        setrec.doodleDrawSize = c.size;
        setrec.doodlePaletteDelay = c.delay;
        setrec.doodleByteImage = c.image;
        setrec.doodleDrawColor = c.colour;
        int16_t size = -1, colour = -1;
        run(Session()
                .at(100, "run look")
                .pick(200, 11)
                .drag(300, {{300, 200}, {320, 220}})
                .at(600, "click 25 356")
                .at(3000, "key x")
                .at(3500, "click 300 300")
                .text(),
            {{"look", [&] { size = doodleShow::toolSize, colour = colsetting; }}});
        EXPECT_EQ(size, c.sizeUsed);
        EXPECT_EQ(colour, c.colourUsed);
    }
}

TEST_F(Doodle, AMissingStampFileIsReportedAndThePictureKept) {
    for (const char* name : {"byte1.bif", "planets.bif", "weavepat.bif"}) std::filesystem::remove(dir_ / name);
    // Two reports at the start (each waits for a key), a block, then the
    // stamp tool: two more reports, after which the block is still there.
    run(Session()
            .at(100, "key x")
            .at(200, "key x")
            .pick(400, 4)
            .drag(500, {{200, 100}, {260, 140}})
            .pick(800, 11)
            .at(1000, "key x")
            .at(1200, "key x")
            .thenGrabAndEscape());
    std::set<Point> block;
    for (int y = 100; y <= 140; ++y)
        for (int x = 200; x <= 260; ++x) block.insert({x, y});
    EXPECT_EQ(drawn(), block);
    EXPECT_EQ(doodleShow::tool, 11);
}

TEST_F(Doodle, WithoutAMouseItSaysSoAndReturns) {
    pc::Profile p;
    p.mouse = false;
    boot(p);
    setrec.menuFadeSteps = 2;
    int text = -1;
    script("100 run look\n200 key x\n", {{"look", [&] {
                                              text = 0;
                                              for (int y = 0; y < 32; ++y)
                                                  for (int x = 0; x < 400; ++x) text += SV_readpixel(x, y) != 0;
                                          }}});
    EXPECT_EQ(doodle(), 0);
    EXPECT_GT(text, 100);
}

}  // namespace
}  // namespace velmora::test
