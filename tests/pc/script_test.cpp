/*
 * Tests the script format that drives a machine's keyboard, mouse, screenshots and quit flag.
 * parseScript turns "time action arguments" lines into a Script of timed events, loadScriptFile
 * does the same from a file, and installScript hands the events to a Machine. Once installed,
 * events come in as the machine clock passes their times, through waitNs, consoleGetch, pollTick
 * or deliverDueScriptEvents. The ScriptRun fixture registers its machine with installMachine
 * before each test and clears it after, on the virtual clock.
 */
#include "pc/script.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pc/clock.h"
#include "pc/console.h"
#include "pc/keyboard.h"
#include "pc/mouse.h"

namespace {

// Nanoseconds per millisecond: script times are written in milliseconds while atNs and the clock
// count nanoseconds, so "10 key a" is due at 10 * kMs.
constexpr uint64_t kMs = 1000000;

// Parses a source that must be valid; a failure is recorded with the source and error, and the
// partly filled Script is still returned so the test runs on.
pc::Script parse(const std::string& source) {
    pc::Script s;
    std::string error;
    EXPECT_TRUE(pc::parseScript(source, s, error)) << source << ": " << error;
    return s;
}

TEST(ScriptParse, ErrorsNameTheLine) {
    const struct {
        const char* source;
        const char* error;
    } cases[] = {
        {"100 key Enter\n50 key Esc\n", "line 2: times must not decrease"},
        {"key A\n", "line 1: expected a time"},
        {"-5 key A\n", "line 1: expected a time"},
        {"1.5 key A\n", "line 1: expected a time"},
        {"10 jump\n", "line 1: unknown action 'jump'"},
        {"10\n", "line 1: unknown action ''"},
        {"# comment\n\n   \n10 bogus 1\n", "line 4: unknown action 'bogus'"},
        {"10 key F13\n", "line 1: unknown key 'F13'"},
        {"10 key\n", "line 1: unknown key ''"},
        {"10 key Enter\n20 key Ctrl+\n", "line 2: unknown key 'Ctrl+'"},
        {"10 type\n", "line 1: type needs some text"},
        {"10 type caf\xc3\xa9\n", "line 1: type takes printable ASCII only"},
        {"10 move 5\n", "line 1: move needs X and Y"},
        {"10 move x 5\n", "line 1: move needs X and Y"},
        {"10 move 5 40000\n", "line 1: move needs X and Y"},
        {"10 move 1 2 3\n", "line 1: unexpected '3'"},
        {"10 click 5\n", "line 1: click needs X and Y"},
        {"10 click 5 5 middle\n", "line 1: click takes left or right"},
        {"10 press\n", "line 1: press takes left or right"},
        {"10 release middle\n", "line 1: release takes left or right"},
        {"10 press left now\n", "line 1: unexpected 'now'"},
        {"10 shot\n", "line 1: shot needs a file name"},
        {"10 end now\n", "line 1: unexpected 'now'"},
        {"10 key A\r\n20 end\r\n30 nope\r\n", "line 3: unknown action 'nope'"},
    };
    for (const auto& c : cases) {
        pc::Script s;
        std::string error;
        EXPECT_FALSE(pc::parseScript(c.source, s, error)) << c.source;
        // rfind at position 0 is a prefix test: the error must start with the expected text but
        // may carry more after it.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.source << " gave: " << error;
    }
}

TEST(ScriptParse, EqualTimesCommentsAndCrLfAreFine) {
    // Equal times are allowed, a '#' line and blank lines are skipped, runs of spaces separate
    // words, and the last line needs no newline.
    const pc::Script s = parse("# demo\r\n0 key a\r\n\r\n0 key Enter\r\n  5   move  10  20  \r\n5 end");
    ASSERT_EQ(s.events.size(), 4u);
    EXPECT_EQ(s.events[1].key, 0x1C0D);
    EXPECT_EQ(s.events[2].action, pc::ScriptAction::Move);
    EXPECT_EQ(s.events[2].x, 10);
    EXPECT_EQ(s.events[2].y, 20);
    // The time 5 in the source becomes 5 ms in nanoseconds.
    EXPECT_EQ(s.events[2].atNs, 5 * kMs);
    EXPECT_TRUE(s.hasEnd);
    // hasEnd is set only by an end line.
    EXPECT_FALSE(parse("10 key a\n").hasEnd);
}

// Each character becomes its own Key event at the line's time; expected words come from
// keyWordForChar, so this checks the expansion rather than the key table.
TEST(ScriptParse, TypeExpandsToOneKeyPerCharacter) {
    const struct {
        const char* source;
        std::string keys;
    } cases[] = {
        {"10 type Hi!", "Hi!"}, {"10 type a b", "a b"},
        {"10 type  x", " x"},  // after the one separating blank, blanks are text
        {"10 type #1", "#1"},   {"10 type x\r", "x"},
    };
    for (const auto& c : cases) {
        const pc::Script s = parse(c.source);
        ASSERT_EQ(s.events.size(), c.keys.size()) << c.source;
        for (size_t i = 0; i < c.keys.size(); ++i) {
            EXPECT_EQ(s.events[i].action, pc::ScriptAction::Key);
            EXPECT_EQ(s.events[i].key, pc::keyWordForChar(c.keys[i])) << c.source << " #" << i;
            EXPECT_EQ(s.events[i].atNs, 10 * kMs);
        }
    }
}

// A click becomes Move, Press and Release, all at the same time and position; button 0 is left,
// also the default, and 1 is right.
TEST(ScriptParse, ClickIsMovePressAndRelease) {
    for (const auto& [source, button] : std::vector<std::pair<std::string, int>>{
             {"7 click 30 40", 0}, {"7 click 30 40 left", 0}, {"7 click 30 40 right", 1}}) {
        const pc::Script s = parse(source);
        ASSERT_EQ(s.events.size(), 3u) << source;
        const pc::ScriptAction order[] = {pc::ScriptAction::Move, pc::ScriptAction::Press, pc::ScriptAction::Release};
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(s.events[i].action, order[i]) << source;
            EXPECT_EQ(s.events[i].x, 30);
            EXPECT_EQ(s.events[i].y, 40);
            EXPECT_EQ(s.events[i].atNs, 7 * kMs);
        }
        EXPECT_EQ(s.events[1].button, button) << source;
        EXPECT_EQ(s.events[2].button, button) << source;
    }
}

// Shot names live in the shared text buffer and each event keeps an offset to a terminated name;
// spaces inside a name are kept.
TEST(ScriptParse, ShotKeepsTheFileNames) {
    const pc::Script s = parse("1 shot first.png\n2 shot my shot.png\n");
    ASSERT_EQ(s.events.size(), 2u);
    EXPECT_EQ(std::string(s.text.c_str() + s.events[0].textOffset), "first.png");
    EXPECT_EQ(std::string(s.text.c_str() + s.events[1].textOffset), "my shot.png");
}

TEST(ScriptFile, ErrorsNameTheFileAndLine) {
    const std::string path = (std::filesystem::temp_directory_path() / "velmora-script-test.txt").string();
    std::ofstream(path) << "10 key a\n20 key nothing\n";
    pc::Script s;
    std::string error;
    EXPECT_FALSE(pc::loadScriptFile(path, s, error));
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_NE(error.find("line 2"), std::string::npos) << error;
    std::filesystem::remove(path);
    EXPECT_FALSE(pc::loadScriptFile(path, s, error));
    EXPECT_NE(error.find(path), std::string::npos) << error;
}

class ScriptRun : public ::testing::Test {
   protected:
    static pc::Machine make() {
        pc::Profile p;
        p.clock = pc::ClockKind::Virtual;
        return pc::Machine::create(p);
    }
    // Parses and installs in one step; ASSERT ends the test if installScript refuses.
    void install(const std::string& source) {
        std::string error;
        ASSERT_TRUE(pc::installScript(m, parse(source), error)) << error;
    }
    void SetUp() override { pc::installMachine(&m); }
    void TearDown() override { pc::installMachine(nullptr); }
    std::pair<int, int> mousePosition() { return {m.state().mouse.x, m.state().mouse.y}; }

    pc::Machine m = make();
};

TEST_F(ScriptRun, EventsArriveWhenTheMachineClockReachesThem) {
    // Both 20 ms events share a time; the release at 35 ms is later.
    install("10 key a\n20 move 30 40\n20 press left\n35 release left\n");
    EXPECT_EQ(pc::nextScriptEventNs(m), 10 * kMs);
    pc::waitNs(m, 9 * kMs);
    // At 9 ms the 10 ms key is not yet due; one more millisecond brings it in.
    EXPECT_FALSE(pc::keyWaiting(m));
    pc::waitNs(m, 1 * kMs);
    EXPECT_EQ(pc::popKey(m), pc::keyWordForChar('a'));
    EXPECT_EQ(pc::nextScriptEventNs(m), 20 * kMs);
    pc::waitNs(m, 15 * kMs);  // to 25 ms: the move and the press, not the release
    EXPECT_EQ(mousePosition(), std::make_pair(30, 40));
    // buttons is 1 while the left button is held.
    EXPECT_EQ(m.state().mouse.buttons, 1);
    EXPECT_EQ(pc::nowNs(m), 25 * kMs);
    pc::waitNs(m, 10 * kMs);
    EXPECT_EQ(m.state().mouse.buttons, 0);
    // With every event delivered, UINT64_MAX means nothing is pending.
    EXPECT_EQ(pc::nextScriptEventNs(m), UINT64_MAX);
}

// consoleGetch waits in machine time until the scripted key arrives, so the clock stands at 50 ms
// after it; F1 comes back as two reads, 0 and then 0x3B.
TEST_F(ScriptRun, GetchWaitsForAScriptedKeyInMachineTime) {
    install("50 key x\n50 key F1\n");
    EXPECT_EQ(pc::consoleGetch(m), 'x');
    EXPECT_EQ(pc::nowNs(m), 50 * kMs);
    EXPECT_EQ(pc::consoleGetch(m), 0);
    EXPECT_EQ(pc::consoleGetch(m), 0x3B);
}

// After the click, a press query and then a release query for the right button each report one
// event at the click's position.
TEST_F(ScriptRun, ClickGivesOnePressAndOneReleaseAtItsPosition) {
    install("5 click 100 50 right\n");
    pc::waitNs(m, 5 * kMs);
    pc::MouseRegs r{5, 1, 0, 0};
    pc::mouseInterrupt(m, r);
    EXPECT_EQ(r.bx, 1);
    EXPECT_EQ(r.cx, 100);
    EXPECT_EQ(r.dx, 50);
    r = {6, 1, 0, 0};
    pc::mouseInterrupt(m, r);
    EXPECT_EQ(r.bx, 1);
    EXPECT_EQ(r.ax, 0);  // up again
}

// Of 20 typed keys only 15 fit the keyboard buffer, so script.next stops at 15 and the move behind
// them waits too while time still reaches 20 ms. Popping four frees four slots, pollTick delivers
// keys 16 to 19 (next becomes 19), and the loop drains the rest until the move lands at 7, 8.
TEST_F(ScriptRun, AFullKeyboardBufferHoldsLaterEventsBackInOrder) {
    const std::string text = "abcdefghijklmnopqrst";  // 20 keys: 15 fit
    install("10 type " + text + "\n10 move 7 8\n");
    const std::pair<int, int> before = mousePosition();
    pc::waitNs(m, 20 * kMs);
    EXPECT_EQ(pc::nowNs(m), 20 * kMs);  // time goes on
    EXPECT_EQ(m.state().script.next.load(), 15u);
    EXPECT_EQ(mousePosition(), before);  // the move waits behind the keys
    std::string got;
    for (int i = 0; i < 4; ++i) got.push_back(static_cast<char>(pc::popKey(m) & 0xFF));
    pc::pollTick(m);  // room for four: those come in, the rest waits
    EXPECT_EQ(m.state().script.next.load(), 19u);
    EXPECT_EQ(mousePosition(), before);
    while (got.size() < text.size()) {
        while (pc::keyWaiting(m)) got.push_back(static_cast<char>(pc::popKey(m) & 0xFF));
        pc::pollTick(m);
    }
    EXPECT_EQ(got, text);
    EXPECT_EQ(mousePosition(), std::make_pair(7, 8));
}

// Each shot calls shotWriter with its stored file name, in script order, and adds one to
// shotCount.
TEST_F(ScriptRun, ShotsGoToTheWriterAndAreCounted) {
    std::vector<std::string> shots;
    m.shotWriter = [&](pc::Machine&, const std::string& file) { shots.push_back(file); };
    install("1 shot a.png\n2 shot b.png\n");
    pc::waitNs(m, 2 * kMs);
    EXPECT_EQ(shots, (std::vector<std::string>{"a.png", "b.png"}));
    EXPECT_EQ(m.state().shotCount.load(), 2u);
}

TEST_F(ScriptRun, EndSetsTheQuitFlag) {
    // Waiting after the end would end this process, as it ends a program: deliver by hand.
    install("10 key a\n20 end\n");
    // At 15 ms only the key is due; at 20 ms the end sets quit to 1 and nothing is left pending.
    pc::deliverDueScriptEvents(m, 15 * kMs);
    EXPECT_EQ(m.state().quit.load(), 0u);
    pc::deliverDueScriptEvents(m, 20 * kMs);
    EXPECT_EQ(m.state().quit.load(), 1u);
    EXPECT_EQ(pc::nextScriptEventNs(m), UINT64_MAX);
    // Clears quit so the flag does not stay set on the machine.
    m.state().quit.store(0);
}

// Exactly kMaxScriptEvents events install; one more is refused with a message containing "too
// long".
TEST_F(ScriptRun, ScriptsLongerThanTheMachineHoldsAreRefused) {
    pc::Script s;
    s.events.resize(pc::kMaxScriptEvents + 1);
    std::string error;
    EXPECT_FALSE(pc::installScript(m, s, error));
    EXPECT_NE(error.find("too long"), std::string::npos) << error;
    s.events.resize(pc::kMaxScriptEvents);
    EXPECT_TRUE(pc::installScript(m, s, error)) << error;
}

// Installing drops undelivered events but not keys already in the buffer: 'a' came in at 10 ms,
// and waiting 30 ms more (to 40 ms) passes 20 ms, yet only 'c' arrives.
TEST_F(ScriptRun, InstallingReplacesTheEarlierScript) {
    install("10 key a\n20 key b\n");
    pc::waitNs(m, 10 * kMs);
    install("30 key c\n");
    EXPECT_EQ(pc::nextScriptEventNs(m), 30 * kMs);
    pc::waitNs(m, 30 * kMs);
    EXPECT_EQ(pc::popKey(m) & 0xFF, 'a');
    EXPECT_EQ(pc::popKey(m) & 0xFF, 'c');
    EXPECT_FALSE(pc::keyWaiting(m));
}

}  // namespace
