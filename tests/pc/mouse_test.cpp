/*
 * Tests the DOS-style mouse driver: mouseInterrupt takes the function number in ax and its
 * arguments in bx, cx and dx, and answers in the same registers. Host input arrives separately
 * through mouseMoveTo and mouseButton, which the calls then report. Functions 0 (reset), 3
 * (status), 4 (set position), 5 and 6 (press and release counts), 7 and 8 (ranges), 0x0B (motion)
 * and 0x1A/0x1B (sensitivity) are covered. The default range follows the video mode set with
 * vbeSetMode, and make(false) builds a machine without the driver.
 */
#include "pc/mouse.h"

#include <gtest/gtest.h>

#include "pc/video.h"

namespace {

class MouseTest : public ::testing::Test {
   protected:
    static pc::Machine make(bool driver = true) {
        pc::Profile p;
        p.clock = pc::ClockKind::Virtual;
        p.mouse = driver;
        return pc::Machine::create(p);
    }
    // The registers are filled in order ax, bx, cx, dx; the copy returned is what the driver left
    // in them.
    pc::MouseRegs call(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
        pc::MouseRegs r{ax, bx, cx, dx};
        pc::mouseInterrupt(m, r);
        return r;
    }
    // Function 3: the position as signed values.
    std::pair<int, int> position() {
        const auto r = call(3);
        // The values are cast to int16_t so that negative positions, such as the -10 bound below,
        // read as negative.
        return {static_cast<int16_t>(r.cx), static_cast<int16_t>(r.dx)};
    }
    // The pointer moves first, so the button change is recorded at (x, y).
    void press(int button, int x, int y) {
        pc::mouseMoveTo(m, x, y);
        pc::mouseButton(m, button, true);
    }
    void release(int button, int x, int y) {
        pc::mouseMoveTo(m, x, y);
        pc::mouseButton(m, button, false);
    }

    pc::Machine m = make();
};

TEST_F(MouseTest, ResetReportsADriverWithTwoButtonsAndCentresOnTheScreen) {
    struct {
        uint16_t vesaMode;
        int maxX, maxY;
    } const cases[] = {{3, 639, 199}, {0x13, 319, 199}, {0x101, 639, 479}, {0x105, 1023, 767}};
    for (const auto& c : cases) {
        ASSERT_EQ(pc::vbeSetMode(m, c.vesaMode), 0x004F);
        const auto r = call(0);
        EXPECT_EQ(r.ax, 0xFFFF) << c.vesaMode;
        EXPECT_EQ(r.bx, 2) << c.vesaMode;
        EXPECT_EQ(position(), std::make_pair((c.maxX + 1) / 2, (c.maxY + 1) / 2)) << c.vesaMode;
        pc::mouseMoveTo(m, 5000, 5000);
        EXPECT_EQ(position(), std::make_pair(c.maxX, c.maxY)) << c.vesaMode;
    }
}

// After reset, x = 600 is accepted although the earlier x range ended at 20, and the press count
// and motion counters read 0.
TEST_F(MouseTest, ResetClearsCountsMotionAndRange) {
    call(7, 0, 10, 20);
    press(0, 15, 50);
    pc::mouseMoveTo(m, 300, 150);
    call(0);
    EXPECT_EQ(call(5, 0).bx, 0);
    const auto motion = call(0x0B);
    EXPECT_EQ(motion.cx, 0);
    EXPECT_EQ(motion.dx, 0);
    pc::mouseMoveTo(m, 600, 0);
    EXPECT_EQ(position().first, 600);
}

// Without a driver, reset answers ax = 0, and every other function hands back all four registers
// untouched, with ax still holding the function number.
TEST_F(MouseTest, WithoutADriverResetAnswersZeroAndOtherCallsLeaveTheRegisters) {
    m = make(false);
    pc::mouseMoveTo(m, 10, 10);
    pc::mouseButton(m, 0, true);
    EXPECT_EQ(call(0, 7, 7, 7).ax, 0);
    for (uint16_t fn : {3, 4, 5, 6, 7, 8, 0x0B, 0x1A, 0x1B}) {
        const auto r = call(fn, 0x1111, 0x2222, 0x3333);
        EXPECT_EQ(r.ax, fn);
        EXPECT_EQ(r.bx, 0x1111) << fn;
        EXPECT_EQ(r.cx, 0x2222) << fn;
        EXPECT_EQ(r.dx, 0x3333) << fn;
    }
}

// bx is a bit mask, with button 0 as bit 0 and button 1 as bit 1. Button 2 is ignored.
TEST_F(MouseTest, StatusGivesButtonsAndPosition) {
    call(0);
    pc::mouseMoveTo(m, 12, 34);
    pc::mouseButton(m, 1, true);
    auto r = call(3);
    EXPECT_EQ(r.bx, 2);
    EXPECT_EQ(r.cx, 12);
    EXPECT_EQ(r.dx, 34);
    pc::mouseButton(m, 0, true);
    EXPECT_EQ(call(3).bx, 3);
    pc::mouseButton(m, 1, false);
    EXPECT_EQ(call(3).bx, 1);
    pc::mouseButton(m, 2, true);  // a third button does not exist
    EXPECT_EQ(call(3).bx, 1);
}

// The range is x 100..200 and y 50..150. Both function 4 and host moves are clamped: -5 passes
// through uint16_t as 65531, is read back as signed -5 and ends at 100.
TEST_F(MouseTest, SetPositionIsClampedToTheRange) {
    call(0);
    call(7, 0, 100, 200);
    call(8, 0, 50, 150);
    const struct {
        int x, y, wantX, wantY;
    } cases[] = {
        {120, 60, 120, 60}, {99, 49, 100, 50},        {201, 151, 200, 150},
        {-5, -5, 100, 50},  {30000, 30000, 200, 150}, {100, 150, 100, 150},
    };
    for (const auto& c : cases) {
        call(4, 0, static_cast<uint16_t>(c.x), static_cast<uint16_t>(c.y));
        EXPECT_EQ(position(), std::make_pair(c.wantX, c.wantY)) << c.x << "," << c.y;
        pc::mouseMoveTo(m, c.x, c.y);
        EXPECT_EQ(position(), std::make_pair(c.wantX, c.wantY)) << "host " << c.x << "," << c.y;
    }
}

// Bounds given as (300, 20) still make x 20..300. Once y is 10..150, the pointer at (600, 190) is
// pulled in to (300, 150).
TEST_F(MouseTest, RangeBoundsMayComeInEitherOrderAndPullThePointerIn) {
    call(0);
    pc::mouseMoveTo(m, 600, 190);
    call(7, 0, 300, 20);  // maximum first
    call(8, 0, 150, 10);
    EXPECT_EQ(position(), std::make_pair(300, 150));
    pc::mouseMoveTo(m, 0, 0);
    EXPECT_EQ(position(), std::make_pair(20, 10));
    call(7, 0, static_cast<uint16_t>(-10), 5);  // negative bounds are signed
    pc::mouseMoveTo(m, -50, 0);
    EXPECT_EQ(position().first, -10);
}

// A press counts only when the button goes from up to down, and a release only from down to up. ax
// reports the buttons down now, and cx, dx the place of the last counted event for that button.
// Each query resets only the count it read.
TEST_F(MouseTest, PressAndReleaseCountsArePerButtonAndResetByEachQuery) {
    call(0);
    press(0, 10, 20);
    release(0, 30, 40);
    press(0, 50, 60);
    press(0, 70, 80);     // still down: not a second press
    release(1, 90, 100);  // never down: not a release
    press(1, 110, 120);

    auto r = call(5, 0);
    EXPECT_EQ(r.ax, 3);  // both buttons down now
    EXPECT_EQ(r.bx, 2);
    EXPECT_EQ(r.cx, 50);  // where the last press happened
    EXPECT_EQ(r.dx, 60);
    EXPECT_EQ(call(5, 0).bx, 0);

    r = call(6, 0);
    EXPECT_EQ(r.bx, 1);
    EXPECT_EQ(r.cx, 30);
    EXPECT_EQ(r.dx, 40);
    EXPECT_EQ(call(6, 0).bx, 0);

    r = call(5, 1);
    EXPECT_EQ(r.bx, 1);
    EXPECT_EQ(r.cx, 110);
    EXPECT_EQ(r.dx, 120);
    EXPECT_EQ(call(6, 1).bx, 0);
    release(1, 5, 6);
    r = call(6, 1);
    EXPECT_EQ(r.ax, 1);
    EXPECT_EQ(r.bx, 1);
    EXPECT_EQ(r.cx, 5);
    EXPECT_EQ(r.dx, 6);
}

TEST_F(MouseTest, QueryingOnePressCountLeavesTheReleaseCount) {
    call(0);
    press(0, 1, 1);
    release(0, 2, 2);
    EXPECT_EQ(call(5, 0).bx, 1);
    EXPECT_EQ(call(6, 0).bx, 1);
}

// The press at x = 639 is recorded as 623, the maximum set just before.
TEST_F(MouseTest, PressPositionIsClampedLikeThePointer) {
    call(0);
    call(7, 0, 0, 623);
    press(0, 639, 100);
    const auto r = call(5, 0);
    EXPECT_EQ(r.cx, 623);
    EXPECT_EQ(r.dx, 100);
}

// x counts 1 mickey per pixel (100 to 115 gives 15), and y counts 2 (97 from 100 gives -6). The
// last move gives 40 - 115 = -75 and (199 - 97) × 2 = 204.
TEST_F(MouseTest, MotionCountersCountMickeysSinceTheLastQuery) {
    call(0);
    pc::mouseMoveTo(m, 100, 100);
    call(0x0B);
    pc::mouseMoveTo(m, 110, 95);
    pc::mouseMoveTo(m, 115, 97);
    auto r = call(0x0B);
    EXPECT_EQ(static_cast<int16_t>(r.cx), 15);
    EXPECT_EQ(static_cast<int16_t>(r.dx), -6);  // 16 mickeys per 8 pixels down
    r = call(0x0B);
    EXPECT_EQ(r.cx, 0);
    EXPECT_EQ(r.dx, 0);
    pc::mouseMoveTo(m, 40, 199);
    r = call(0x0B);
    EXPECT_EQ(static_cast<int16_t>(r.cx), -75);
    EXPECT_EQ(static_cast<int16_t>(r.dx), 2 * 102);
}

// With x clamped at 623, moving from 635 back to 630 must not report motion to the right.
TEST_F(MouseTest, MotionAtTheEdgeOfTheRangeNeverPointsTheWrongWay) {
    call(0);
    call(7, 0, 0, 623);
    pc::mouseMoveTo(m, 620, 100);
    call(0x0B);
    pc::mouseMoveTo(m, 635, 100);  // pushed past the edge
    EXPECT_GT(static_cast<int16_t>(call(0x0B).cx), 0);
    pc::mouseMoveTo(m, 630, 100);  // then back left, still past it
    EXPECT_LE(static_cast<int16_t>(call(0x0B).cx), 0);
    pc::mouseMoveTo(m, 610, 100);
    EXPECT_LT(static_cast<int16_t>(call(0x0B).cx), 0);
}

// The three values are stored as given and read back unchanged.
TEST_F(MouseTest, SensitivityIsKept) {
    call(0x1A, 30, 70, 5000);
    const auto r = call(0x1B);
    EXPECT_EQ(r.bx, 30);
    EXPECT_EQ(r.cx, 70);
    EXPECT_EQ(r.dx, 5000);
}

}  // namespace
