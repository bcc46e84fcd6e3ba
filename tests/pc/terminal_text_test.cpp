// What the host writes to the terminal when a run ends: the lines that
// scrolled off the text screen since it was last cleared, then the screen.
#include <gtest/gtest.h>

#include <string>

#include "pc/console.h"
#include "pc/video.h"

namespace {

class TerminalText : public ::testing::Test {
protected:
    static pc::Machine make() {
        pc::Profile p;
        p.clock = pc::ClockKind::Virtual;
        return pc::Machine::create(p);
    }
    // "line 1\n" .. "line n\n".
    static std::string lines(int first, int last) {
        std::string s;
        for (int i = first; i <= last; ++i) s += "line " + std::to_string(i) + "\n";
        return s;
    }
    pc::Machine m = make();
};

// Forty lines leave 17 to 40 on the screen; terminalTextUtf8 puts the 16 that scrolled off in
// front, giving all 40.
TEST_F(TerminalText, LinesScrolledOffComeBeforeTheScreen) {
    pc::biosSetMode(m, 3);
    pc::consoleWrite(m, lines(1, 40));
    EXPECT_EQ(pc::textScreenUtf8(m), lines(17, 40));
    EXPECT_EQ(pc::terminalTextUtf8(m), lines(1, 40));
}

// Tabs go to the next multiple of eight: "ab" plus a tab reaches column 8, and "Mode" at column 4
// also reaches 8.
TEST_F(TerminalText, TabsAreExpandedToEightColumnStops) {
    pc::biosSetMode(m, 3);
    pc::consoleWrite(m, "Mode\t    Supported?\nab\tc\n\tVESA\n");
    EXPECT_EQ(pc::terminalTextUtf8(m), "Mode        Supported?\nab      c\n        VESA\n");
}

TEST_F(TerminalText, AClearedScreenForgetsWhatScrolledOff) {
    // Setting the mode again and clrscr each drop the scrollback.
    for (const bool byMode : {false, true}) {
        pc::biosSetMode(m, 3);
        pc::consoleWrite(m, lines(1, 30));
        if (byMode)
            pc::biosSetMode(m, 3);
        else
            pc::consoleClrscr(m);
        pc::consoleWrite(m, "after\n");
        EXPECT_EQ(pc::terminalTextUtf8(m), "after\n") << (byMode ? "mode set" : "clrscr");
    }
}

TEST_F(TerminalText, TheLatestRowsAreKept) {
    pc::biosSetMode(m, 3);
    const int total = pc::kTextHistoryRows + pc::kTextRows - 1 + 50;
    pc::consoleWrite(m, lines(1, total));
    EXPECT_EQ(pc::terminalTextUtf8(m), lines(51, total));
}

// Text written in a VBE graphics mode is not kept for the terminal at all.
TEST_F(TerminalText, GraphicsModeTextIsNotKept) {
    ASSERT_EQ(pc::vbeSetMode(m, 0x101), 0x004F);
    pc::consoleWrite(m, lines(1, 60));
    EXPECT_EQ(pc::terminalTextUtf8(m), "");
}

}  // namespace
