// The password gate: when it acts, where its box lies, how the entry ends
// and what a wrong password leads to.
#include "runner/password.h"

#include "tests/toolkit/show_fixture.h"

namespace velmora::test {
namespace {

class Password : public ShowTest {
protected:
    void SetUp() override {
        ShowTest::SetUp();
        bootMode(0x101);
        setrec.passwordEnabled = 1;
        std::strcpy(strrec.password, "Secret");
    }
    // The gate discards keys typed before the box appears, so the keys of
    // a test arrive later, by script.
    bool gate(const std::string& lines, OnWrongPassword onWrong = OnWrongPassword::Refuse,
              PasswordBoxColours colours = kSettingsPasswordBox) {
        script(lines);
        return passwordGate(colours, onWrong);
    }
    // A key still waiting afterwards, read without blocking.
    int waitingKey() { return pc::kbhit() ? pc::getch() : -1; }
};

// Draws a message as the box shows it, for comparing with the screen.
std::vector<uint8_t> messageCells(const std::vector<uint8_t>& page, const PasswordBoxPlace& p) {
    std::vector<uint8_t> out;
    for (int y = p.textY; y < p.textY + 16; ++y)
        for (int x = p.textX; x < p.textX + 168; ++x) out.push_back(page[static_cast<size_t>(y * 640 + x)]);
    return out;
}

TEST_F(Password, OffUnlessTheSwitchIsExactlyOne) {
    for (int16_t value : {0, 2, -1, 256}) {
        setrec.passwordEnabled = value;
        fillPattern();
        const auto before = page();
        pc::pushKey(m(), 'q');
        EXPECT_TRUE(passwordGate(kSettingsPasswordBox, OnWrongPassword::Refuse)) << value;
        EXPECT_EQ(page(), before) << value;
        EXPECT_EQ(waitingKey(), 'q') << value;
    }
}

TEST_F(Password, WhatIsTypedAgainstWhatIsStored) {
    const struct {
        const char* stored;
        const char* typed;  // script lines after the box is up
        bool granted;
    } cases[] = {
        {"Secret", "100 type Secret\n100 key Enter\n", true},
        {"Secret", "100 type secret\n100 key Enter\n200 key x\n", false},  // case counts
        {"Secret", "100 type Secre\n100 key Enter\n200 key x\n", false},
        {"Secret", "100 type Secret1\n100 key Enter\n200 key x\n", false},
        {"", "100 key Enter\n", true},                // an empty password is Enter alone
        {"abcdefgh", "100 type abcdefgh\n", true},    // the eighth character ends the entry
        {"abcdefghij", "100 type abcdefgh\n", true},  // a longer stored one opens with its first 8
        {"abcdefghij", "100 type abcdefgX\n200 key x\n", false},
        {"Secret", "100 type Secret\n100 key F1\n100 key Enter\n200 key x\n", false},  // both codes are kept
    };
    for (const auto& c : cases) {
        std::strcpy(strrec.password, c.stored);
        EXPECT_EQ(gate(c.typed), c.granted) << c.stored << " / " << c.typed;
        while (pc::kbhit()) pc::getch();
    }
}

TEST_F(Password, EightCharactersEndTheEntryAndWhatFollowsIsDiscarded) {
    // The Enter a user adds after the eighth character, or a ninth key,
    // never reaches the caller's screen.
    std::strcpy(strrec.password, "abcdefgh");
    for (const char* after : {"100 key Enter\n", "100 key X\n100 key Enter\n", "100 key F1\n"}) {
        EXPECT_TRUE(gate(std::string("100 type abcdefgh\n") + after)) << after;
        EXPECT_EQ(waitingKey(), -1) << after;
    }
}

TEST_F(Password, TheMessageWaitsForAKeyOfItsOwnAndThatKeyStartsNoEntry) {
    // A wrong 8-character entry with an Enter after it: the Enter does not
    // dismiss the message, the next key does, and that key is not the
    // first character of the next try.
    const PasswordBoxPlace p = passwordBoxPlace();
    std::vector<uint8_t> shown;
    const uint64_t start = nowMs();
    script(
        "100 type wrongpwd\n100 key Enter\n150 run shown\n300 key S\n400 type Secret\n400 key Enter\n"
        "600 key F1\n700 type Secret\n700 key Enter\n",
        {{"shown", [&] { shown = page(); }}});
    colsetting = 15;
    passWordCheck();
    EXPECT_LT(nowMs() - start, 700u) << "the entry at 400 opened the gate";
    SV_clearscreen(0);
    SV_putstringxy("Incorrect Password!!!", p.textX, p.textY, 15);
    EXPECT_EQ(messageCells(shown, p), messageCells(page(), p));
}

TEST_F(Password, ABoxTooDarkToReadIsDrawnInTheBrightestColour) {
    // A dark palette: every entry a dim grey but one brighter colour.
    for (int j = 0; j < 256; ++j) SV_setDAC(static_cast<uint16_t>(j), j % 8, j % 8, j % 8);
    SV_setDAC(0, 0, 0, 0);
    SV_setDAC(200, 40, 50, 30);
    const PasswordBoxPlace p = passwordBoxPlace();
    const struct {
        uint16_t ink;
        int grey;  // the ink's DAC entry, as a grey
        uint16_t drawn;
    } cases[] = {{5, 3, 200}, {5, 30, 5}, {7, 7, 200}, {200, -1, 200}};
    for (const auto& c : cases) {
        if (c.grey >= 0)
            SV_setDAC(c.ink, static_cast<uint16_t>(c.grey), static_cast<uint16_t>(c.grey),
                      static_cast<uint16_t>(c.grey));
        SV_clearscreen(0);
        EXPECT_TRUE(gate("100 type Secret\n100 key Enter\n", OnWrongPassword::Refuse, {c.ink, 0})) << c.grey;
        EXPECT_EQ(SV_readpixel(p.left, p.top), c.drawn) << c.grey;
        EXPECT_EQ(SV_readpixel(p.left + 4, p.bottom - 4), 0) << c.grey;
    }
}

TEST_F(Password, KeysTypedBeforeTheBoxAreDiscarded) {
    for (char c : std::string("nonsense")) pc::pushKey(m(), pc::keyWordForChar(c));
    pc::pushKey(m(), 0x1C0D);  // Enter
    EXPECT_TRUE(gate("100 type Secret\n100 key Enter\n"));
}

TEST_F(Password, TheBoxLiesInTheMiddleOfTheScreen) {
    const struct {
        uint16_t mode;
        PasswordBoxPlace place;
    } cases[] = {
        {0x13, {76, 96, 66, 86, 254, 114}},
        {0x101, {236, 232, 226, 222, 414, 258}},
        {0x100, {236, 192, 226, 182, 414, 218}},
        {0x105, {428, 376, 418, 366, 606, 402}},
    };
    for (const auto& c : cases) {
        bootMode(c.mode);
        SV_setfont(c.mode == 0x13 ? 3 : 6);
        const PasswordBoxPlace p = passwordBoxPlace();
        EXPECT_EQ(std::tie(p.textX, p.textY, p.left, p.top, p.right, p.bottom),
                  std::tie(c.place.textX, c.place.textY, c.place.left, c.place.top, c.place.right, c.place.bottom))
            << c.mode;
        // Drawn: the frame's corners in the ink, the inside filled, the
        // pixels just outside left alone; line width 1 again afterwards.
        SV_clearscreen(3);
        EXPECT_TRUE(gate("100 type Secret\n100 key Enter\n", OnWrongPassword::Refuse, {200, 100})) << c.mode;
        EXPECT_EQ(SV_readpixel(p.left, p.top), 200) << c.mode;
        EXPECT_EQ(SV_readpixel(p.right, p.bottom), 200) << c.mode;
        EXPECT_EQ(SV_readpixel(p.left - 1, p.top), 3) << c.mode;
        EXPECT_EQ(SV_readpixel(p.right + 1, p.bottom + 1), 3) << c.mode;
        EXPECT_EQ(SV_readpixel(p.left + 4, p.bottom - 4), 100) << c.mode;
        EXPECT_EQ(SV_getlinewidth(), 1);
    }
}

TEST_F(Password, AWrongPasswordIsShownAndAskedAgainInTheSameBox) {
    const PasswordBoxPlace p = passwordBoxPlace();
    std::vector<uint8_t> prompt, wrong, again;
    const uint64_t start = nowMs();
    script(
        "50 run prompt\n100 type secret\n100 key Enter\n150 run wrong\n200 key Esc\n250 run again\n"
        "300 type Secret\n300 key Enter\n",
        {{"prompt", [&] { prompt = page(); }}, {"wrong", [&] { wrong = page(); }}, {"again", [&] { again = page(); }}});
    colsetting = 77;
    passWordCheck();
    EXPECT_GE(nowMs() - start, 300u);

    auto drawn = [&](const char* text) {
        SV_clearscreen(0);
        SV_putstringxy(text, p.textX, p.textY, 77);
        return messageCells(page(), p);
    };
    EXPECT_EQ(messageCells(prompt, p), drawn("Please Enter Password"));
    EXPECT_EQ(messageCells(wrong, p), drawn("Incorrect Password!!!"));
    EXPECT_EQ(messageCells(again, p), drawn("Please Enter Password"));
    // The show runner's box: frame in the drawing colour, filled with 0.
    EXPECT_EQ(again[static_cast<size_t>(p.top * 640 + p.left)], 77);
    EXPECT_EQ(again[static_cast<size_t>((p.top + 5) * 640 + p.left + 5)], 0);
}

TEST_F(Password, ExtendedKeysDoNotUnlockTheShowRunner) {
    // After a wrong password any key, extended or not, only brings the
    // prompt back; the runner's gate returns only for the right password.
    const uint64_t start = nowMs();
    script(
        "100 type nope\n100 key Enter\n200 key F1\n300 type nope\n300 key Enter\n400 key Down\n"
        "500 type Secret\n500 key Enter\n");
    passWordCheck();
    EXPECT_GE(nowMs() - start, 500u);
    EXPECT_EQ(waitingKey(), -1);  // the second code of each extended key was read too
}

TEST_F(Password, TheSettingsGateRefusesAfterAWrongPassword) {
    const uint64_t start = nowMs();
    EXPECT_FALSE(gate("100 type Sesame\n100 key Enter\n200 key F10\n"));
    EXPECT_GE(nowMs() - start, 200u);
    EXPECT_EQ(waitingKey(), -1);
}

}  // namespace
}  // namespace velmora::test
