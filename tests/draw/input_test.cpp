// Mouse cursor, buttons and keyboard codes.
#include <algorithm>
#include <string>
#include <utility>

#include "kit_fixture.h"
#include "pc/clock.h"
#include "pc/keyboard.h"
#include "pc/mouse.h"
#include "pc/script.h"

namespace drawtest {
namespace {

class Input : public KitTest {
   protected:
    // Every test here starts in mode 0x101, 640 by 480. The cursor range checks below, such as 623
    // = 639 - 16, depend on that.
    void SetUp() override { bootMode(0x101); }

    // True when the cursor shape is drawn with its top left at (x, y) over a black page.
    bool cursorAt(int x, int y) {
        // The check covers a 16 by 24 area of the mousepixels shape. Each row is two bytes, and
        // bit 7 of the first byte is column 0. Set bits must read 68, the mouseColor that boot
        // sets, and clear bits must read 0. Rows below SV_ymax are skipped, so a cursor near the
        // bottom is checked only where it is visible.
        for (int r = 0; r < 24; ++r)
            for (int c = 0; c < 16; ++c) {
                if (y + r > SV_ymax()) continue;
                // For column c = 9 this reads byte r*2 + 1 with mask 0x80 >> 1 = 0x40.
                const bool set = (mousepixels[r * 2 + c / 8] & (0x80 >> (c % 8))) != 0;
                if (SV_readpixel(x + c, y + r) != (set ? 68 : 0)) return false;
            }
        return true;
    }
};

TEST_F(Input, KeyCodes) {
    // The high byte of each word acts as a scan code and the low byte as a character. A nonzero
    // low byte other than 0xE0 is returned as it is. A low byte of 0 or 0xE0 gives the scan code
    // with bit 0x80 set, so 0x3B00 gives 0xBB.
    const struct {
        uint16_t word;
        int code;
    } cases[] = {
        {0x1E61, 'a'},  {0x011B, 27},   {0x1C0D, 13}, {0x1E01, 1},  // Ctrl+A
        {0x3B00, 0xBB},                                             // F1
        {0x4800, 0xC8}, {0x48E0, 0xC8},                             // Up, and grey Up
        {0x8600, 0x86},                                             // F12: bit 0x80 already set
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(pc::pushKey(m(), c.word));
        // Each pushed key is counted once, then consumed. After that the buffer reports 0 and
        // getkeycode returns 0.
        EXPECT_EQ(keybuffchar(), 1);
        EXPECT_EQ(getkeycode(), c.code) << std::hex << c.word;
        EXPECT_EQ(keybuffchar(), 0);
        EXPECT_EQ(getkeycode(), 0);
    }
}

// A code from fakekey is returned by the next getkeycode only, and it comes before anything
// already in the keyboard buffer.
TEST_F(Input, FakeKeyIsReturnedOnce) {
    fakekey(27);
    EXPECT_EQ(getkeycode(), 27);
    EXPECT_EQ(getkeycode(), 0);
    // It comes before the keyboard buffer, and clearkeybuff empties both.
    pc::pushKey(m(), 0x1E61);
    fakekey(0x1B);
    EXPECT_EQ(getkeycode(), 0x1B);
    EXPECT_EQ(getkeycode(), 'a');
    pc::pushKey(m(), 0x1E61);
    fakekey(5);
    clearkeybuff();
    EXPECT_EQ(keybuffchar(), 0);
    EXPECT_EQ(getkeycode(), 0);
}

TEST_F(Input, GetInputOrder) {
    ASSERT_EQ(initmouse(), 1);
    pc::mouseButton(m(), 0, true);
    pc::mouseButton(m(), 1, true);
    pc::mouseButton(m(), 0, false);
    pc::mouseButton(m(), 1, false);
    pc::pushKey(m(), 0x2004);  // Ctrl+D: looks like a right release
    int x = -1, y = -1;
    // The key comes first, then 1, 3, 2, 4 for left press, right press, left release and right
    // release. A caller cannot tell Ctrl+D's 4 apart from a right release.
    const int expected[] = {4, 1, 3, 2, 4, 0};
    for (int code : expected) EXPECT_EQ(getinput(x, y), code);
}

TEST_F(Input, ClicksTakeTheDrawnCursorsPosition) {
    ASSERT_EQ(initmouse(), 1);
    pc::mouseMoveTo(m(), 100, 50);
    pc::mouseButton(m(), 0, true);
    // mousebuttonpressed reports the press without moving the drawn cursor, so clickX is still 0.
    // getinput moves the cursor to the mouse position before it reports the release code 2, so x
    // and y are 100 and 50.
    EXPECT_EQ(mousebuttonpressed(0), 1);
    EXPECT_EQ(clickX, 0) << "the cursor has not followed yet";
    EXPECT_EQ(mousebuttonpressed(0), 0) << "a press is reported once";
    pc::mouseButton(m(), 0, false);
    int x = 0, y = 0;
    EXPECT_EQ(getinput(x, y), 2);  // moves the cursor first
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 50);
    EXPECT_TRUE(cursorAt(100, 50));
}

TEST_F(Input, ButtonChoice) {
    ASSERT_EQ(initmouse(), 1);
    const struct {
        int pressed, asked, result;
    } cases[] = {{0, 0, 1}, {0, 1, 0}, {0, 2, 1}, {1, 0, 0}, {1, 1, 1}, {1, 2, 1}};
    for (const auto& c : cases) {
        pc::mouseButton(m(), c.pressed, true);
        pc::mouseButton(m(), c.pressed, false);
        EXPECT_EQ(mousebuttonpressed(c.asked), c.result) << c.pressed << " asked " << c.asked;
        EXPECT_EQ(mousebuttonreleased(c.asked), c.result) << c.pressed << " asked " << c.asked;
        testbutton(5, 2);  // consume what is left
        testbutton(6, 2);
        testbutton(5, 2);
        testbutton(6, 2);
    }
}

TEST_F(Input, HideCountNests) {
    // 0xFFFF marks the state before initmouse. initmouse sets the count to 0 and draws the cursor
    // at (0,0). Each hidemouse adds 1 and each showmouse takes 1 away, and the cursor is drawn
    // again only when the count reaches 0, at the mouse's current position.
    EXPECT_EQ(hideCount, 0xFFFF);
    ASSERT_EQ(initmouse(), 1);
    EXPECT_EQ(hideCount, 0);
    EXPECT_TRUE(cursorAt(0, 0));
    hidemouse();
    hidemouse();
    EXPECT_EQ(hideCount, 2);
    const std::vector<uint8_t> hidden = page();
    EXPECT_TRUE(std::all_of(hidden.begin(), hidden.end(), [](uint8_t b) { return b == 0; }));
    showmouse();
    EXPECT_EQ(hideCount, 1);
    // Here the test takes column 0 of the cursor's second row to be an inked pixel. The same holds
    // for the y + 1 checks further on.
    EXPECT_EQ(SV_readpixel(0, 1), 0) << "still hidden";
    pc::mouseMoveTo(m(), 40, 30);
    showmouse();
    EXPECT_EQ(hideCount, 0);
    EXPECT_TRUE(cursorAt(40, 30));
    const std::vector<uint8_t> drawn = page();
    // Calling showmouse at a count of 0 leaves the count at 0 and does not redraw the page.
    showmouse();
    EXPECT_EQ(hideCount, 0);
    EXPECT_EQ(page(), drawn);
}

TEST_F(Input, CursorRestoresWhatItCovered) {
    fillPattern();
    const std::vector<uint8_t> before = page();
    ASSERT_EQ(initmouse(), 1);
    // The positions include both bottom corners and the top right corner, (623,0). Hiding the
    // cursor at the end must give back the original page, so each move restores what the cursor
    // covered. At y = 479 only one cursor row is visible, so the y + 1 check is skipped.
    for (auto [x, y] : {std::pair{5, 5}, {300, 200}, {623, 479}, {0, 470}, {623, 0}}) {
        pc::mouseMoveTo(m(), x, y);
        updatemouse();
        EXPECT_EQ(cursorX, x);
        EXPECT_EQ(cursorY, y);
        if (y < 479) {
            EXPECT_EQ(SV_readpixel(x, y + 1), 68);
        }
    }
    hidemouse();
    EXPECT_EQ(page(), before);
}

TEST_F(Input, CursorAtTheBottomEdgeStaysInsideTheFrame) {
    uint8_t* f = pc::frameBuffer(m());
    // Frame-buffer bytes past the 640x480 page are filled with 0xEE. The check at the end proves
    // that a cursor hanging off the bottom of the page never writes there.
    std::fill(f + 640 * 480, f + pc::frameBufferBytes(m()), uint8_t{0xEE});
    ASSERT_EQ(initmouse(), 1);
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    getmouserange(x0, y0, x1, y1);
    // The range stops x at 623, so all 16 cursor columns fit. y goes to 479, so most of the cursor
    // can lie below the page, and a move to (5000,5000) is clamped to (623,479).
    EXPECT_EQ(x1, 639 - 16);
    EXPECT_EQ(y1, 479);
    pc::mouseMoveTo(m(), 5000, 5000);
    updatemouse();
    EXPECT_EQ(cursorX, 623);
    EXPECT_EQ(cursorY, 479);
    EXPECT_TRUE(cursorAt(623, 479));
    hidemouse();
    showmouse();
    pc::mouseMoveTo(m(), 0, 479);
    updatemouse();
    EXPECT_TRUE(cursorAt(0, 479));
    EXPECT_TRUE(std::all_of(f + 640 * 480, f + pc::frameBufferBytes(m()), [](uint8_t b) { return b == 0xEE; }));
    EXPECT_EQ(SV_readpixel(623, 479), 0) << "the old cursor is gone";
}

TEST_F(Input, WithoutInitmouseOrDriverTheMouseIsSilent) {
    pc::mouseButton(m(), 0, true);
    // Before initmouse, button presses are not reported and movement reads 0. hidemouse leaves
    // 0xFFFF unchanged, while showmouse still lowers it.
    EXPECT_EQ(mousebuttonpressed(0), 0);
    int x = 7, y = 7;
    getmousemovement(x, y);
    EXPECT_EQ(x, 0);
    hidemouse();
    EXPECT_EQ(hideCount, 0xFFFF);
    showmouse();  // lowers the count even without a mouse
    EXPECT_EQ(hideCount, 0xFFFE);

    pc::Profile p;
    p.mouse = false;
    // This boot uses a machine with no mouse driver. Reset and init both return 0, coordinates
    // read 0, and no cursor is drawn, so the page stays black.
    bootMode(0x101, p);
    EXPECT_EQ(resetmouse(), 0);
    EXPECT_EQ(initmouse(), 0);
    EXPECT_EQ(mousePresent, 0);
    getmousecoords(x, y);
    EXPECT_EQ(x, 0);
    const std::vector<uint8_t> untouched = page();
    EXPECT_TRUE(std::all_of(untouched.begin(), untouched.end(), [](uint8_t b) { return b == 0; }));
}

TEST_F(Input, DriverCalls) {
    ASSERT_EQ(initmouse(), 1);
    movemouse(30, 40);
    int x = 0, y = 0;
    // truemousecoords reads the driver position set by movemouse. getmousecoords gives the drawn
    // cursor, which only follows on a later update.
    truemousecoords(x, y);
    EXPECT_EQ(x, 30);
    EXPECT_EQ(y, 40);
    getmousecoords(x, y);
    EXPECT_EQ(x, 0) << "the drawn cursor has not moved";
    setmouserange(10, 20, 100, 200);
    // The range clamps (0,500) to (10,200), the lowest x and highest y allowed.
    movemouse(0, 500);
    truemousecoords(x, y);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 200);
    setmousesensitivity(30, 70);
    getmousesensitivity(x, y);
    EXPECT_EQ(x, 30);
    EXPECT_EQ(y, 70);
    EXPECT_EQ(m().state().mouse.doubleSpeed, 5000);
    getmousemovement(x, y);
    pc::mouseMoveTo(m(), 50, 60);
    getmousemovement(x, y);
    // The first getmousemovement call clears the count. Moving from the clamped (10,200) to
    // (50,60) then reports 40 across and, as the test expects, twice the vertical distance, (60 -
    // 200) * 2 = -280.
    EXPECT_EQ(x, 50 - 10);
    EXPECT_EQ(y, (60 - 200) * 2);
    uint16_t ax = 3, bx = 0, cx = 0, dx = 0;
    // With ax set to 3, mouse() returns the y position and puts x in cx.
    EXPECT_EQ(mouse(ax, bx, cx, dx), 60);
    EXPECT_EQ(cx, 50);
}

TEST_F(Input, MouseInBoxIncludesTheEdges) {
    const struct {
        int x, y, in;
    } cases[] = {{10, 20, 1}, {30, 40, 1}, {10, 40, 1}, {20, 30, 1}, {9, 30, 0},
                 {31, 30, 0}, {20, 19, 0}, {20, 41, 0}, {-5, -5, 0}};
    // The box is inclusive on all four sides: x 10..30 and y 20..40. One step past any edge is
    // outside, and a box with negative corners works too.
    for (const auto& c : cases) EXPECT_EQ(mouseinbox(10, 20, 30, 40, c.x, c.y), c.in) << c.x << "," << c.y;
    EXPECT_EQ(mouseinbox(-10, -10, -1, -1, -5, -5), 1);
}

TEST_F(Input, WaitForInputPollsTheMachineClock) {
    pc::Script script;
    pc::ScriptEvent key;
    key.atNs = 250000000;  // 250 ms
    key.action = pc::ScriptAction::Key;
    key.key = 0x3C00;  // F2
    script.events.push_back(key);
    std::string error;
    // The script delivers F2, word 0x3C00, at 250 ms on the virtual clock. waitforinput returns it
    // as 0x3C | 0x80 = 0xBC.
    ASSERT_TRUE(pc::installScript(m(), script, error)) << error;
    int x = 0, y = 0;
    EXPECT_EQ(waitforinput(x, y), 0xBC);
    // One poll is one tick: the key is seen at the first poll at or after 250 ms.
    EXPECT_EQ(pc::nowNs(m()), 250000000u);
}

}  // namespace
}  // namespace drawtest
