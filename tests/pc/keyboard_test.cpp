/*
 * Tests the keyboard buffer of a Machine and the key-name tables. pushKey appends a 16-bit key
 * word to a ring in m.state().keyboard and refuses it when full. popKey takes the oldest word, or
 * 0 when none waits, while keyWaiting only looks and flushKeys drops what is pending. The ring
 * keeps a read index (head) and a write index (tail), and 15 keys fill it. The stress test has
 * forked processes and threads push while one reader pops, so the state is shared across fork. Key
 * words carry the scan code in the high byte and the character in the low byte.
 */
#include "pc/keyboard.h"

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

// Each test gets a fresh Machine. kb is declared after m, so it binds to the already built
// machine's keyboard state.
class KeyboardTest : public ::testing::Test {
   protected:
    static pc::Machine make() {
        pc::Profile p;
        p.clock = pc::ClockKind::Virtual;
        return pc::Machine::create(p);
    }
    pc::Machine m = make();
    pc::KeyboardState& kb = m.state().keyboard;
};

TEST_F(KeyboardTest, EmptyBufferHasNothingWaiting) {
    EXPECT_FALSE(pc::keyWaiting(m));
    EXPECT_EQ(pc::popKey(m), 0);
    EXPECT_EQ(kb.head.load(), kb.tail.load());
}

// Fifteen pushes from an empty ring move tail from 0 to 15 while head stays 0. The refused
// sixteenth push changes neither index.
TEST_F(KeyboardTest, FifteenKeysFitAndTheSixteenthIsRefused) {
    for (uint16_t i = 1; i <= 15; ++i) EXPECT_TRUE(pc::pushKey(m, i)) << i;
    EXPECT_FALSE(pc::pushKey(m, 16));
    EXPECT_EQ(kb.head.load(), 0);
    EXPECT_EQ(kb.tail.load(), 15);
    for (uint16_t i = 1; i <= 15; ++i) EXPECT_EQ(pc::popKey(m), i);
    EXPECT_FALSE(pc::keyWaiting(m));
}

// Six rounds of three pushes and two pops move the tail 18 slots and the head 12, leaving 6 keys
// waiting. Both indices stay below kKeyBufferSlots, so the tail must wrap below the head.
TEST_F(KeyboardTest, KeysComeOutInOrderAcrossTheWrapOfTheRing) {
    // Keep a few keys in the buffer while many more pass through it.
    uint16_t nextIn = 1, nextOut = 1;
    for (int round = 0; round < 6; ++round) {
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(pc::pushKey(m, nextIn++));
        for (int i = 0; i < 2; ++i) ASSERT_EQ(pc::popKey(m), nextOut++);
        ASSERT_LT(kb.head.load(), pc::kKeyBufferSlots);
        ASSERT_LT(kb.tail.load(), pc::kKeyBufferSlots);
    }
    ASSERT_LT(kb.tail.load(), kb.head.load());  // the tail has wrapped
    // Once full again, exactly one more key fits.
    while (pc::pushKey(m, nextIn)) ++nextIn;
    // Six keys were waiting, and the loop pushes until a push is refused, so 15 in flight shows
    // the capacity still holds after the wrap.
    EXPECT_EQ(nextIn - nextOut, 15);
    while (pc::keyWaiting(m)) EXPECT_EQ(pc::popKey(m), nextOut++);
    EXPECT_EQ(nextOut, nextIn);
}

TEST_F(KeyboardTest, WaitingDoesNotConsumeTheKey) {
    ASSERT_TRUE(pc::pushKey(m, 0x1C0D));
    EXPECT_TRUE(pc::keyWaiting(m));
    EXPECT_TRUE(pc::keyWaiting(m));
    EXPECT_EQ(pc::popKey(m), 0x1C0D);
    EXPECT_FALSE(pc::keyWaiting(m));
}

// After one pop, head has moved one slot; the flush then drops the two pending keys by moving tail
// onto head, and a new key pushed afterwards comes out normally.
TEST_F(KeyboardTest, FlushSetsTheTailToTheHead) {
    for (uint16_t k : {0x1E61, 0x3062, 0x2E63}) ASSERT_TRUE(pc::pushKey(m, k));
    ASSERT_EQ(pc::popKey(m), 0x1E61);
    const uint16_t head = kb.head.load();
    pc::flushKeys(m);
    EXPECT_EQ(kb.head.load(), head);  // the reader's pointer stays where it was
    EXPECT_EQ(kb.tail.load(), head);
    EXPECT_FALSE(pc::keyWaiting(m));
    ASSERT_TRUE(pc::pushKey(m, 0x011B));
    EXPECT_EQ(pc::popKey(m), 0x011B);
}

// Several writers at once, as the window and a script are: two processes and
// two threads each append their own numbered keys while the one reader takes
// them out (and, in the second case, empties the buffer now and then). Each
// writer's keys must come out in order, none twice, none made up; without
// flushes none may be lost either.
TEST_F(KeyboardTest, SeveralWritersAtOnceLoseAndRepeatNoKey) {
    // 8000 fits in the 13 low bits (below 8192) and writer+1 is 1..4 in the top 3 bits, so no word
    // is 0, the value popKey returns for an empty buffer.
    constexpr int kWriters = 4, kKeysEach = 8000;
    // A lost key needs two writers to meet between filling a slot and publishing it:
    // several rounds give them many chances.
    for (int round = 0; round < 8; ++round) {
        // Odd rounds flush, so keys may be lost there and only order and uniqueness are checked.
        const bool flushing = round % 2 == 1;
        SCOPED_TRACE(flushing ? "with flushes" : "without flushes");
        pc::Machine mm = make();
        // A key word: the writer in the top 3 bits (1..4), its count below, never 0.
        auto writeAll = [&mm](int writer) {
            for (int i = 0; i < kKeysEach;) {
                // For example, writer 2's key 5 is 3 << 13 | 5 = 0x6005. The count only advances
                // when the push is accepted.
                if (pc::pushKey(mm, static_cast<uint16_t>((writer + 1) << 13 | i)))
                    ++i;
                else
                    sched_yield();  // full: the reader will make room
            }
        };
        std::vector<pid_t> children;
        for (int w = 0; w < 2; ++w) {
            const pid_t pid = fork();
            if (pid == 0) {
                // The alarm ends a child that hangs after 60 seconds, and _exit leaves without
                // running the test framework's teardown in the forked copy.
                alarm(60);
                writeAll(w);
                _exit(0);
            }
            children.push_back(pid);
        }
        std::atomic<int> threadsDone{0};
        std::vector<std::thread> threads;
        // Writers 2 and 3 run as threads in this process; writers 0 and 1 are the forked children.
        for (int w = 2; w < kWriters; ++w)
            threads.emplace_back([&, w] {
                writeAll(w);
                ++threadsDone;
            });

        // last[w] is the highest count seen from writer w. Every new key must be above it, which
        // catches repeats and reordering while still allowing gaps from flushes.
        std::vector<int> last(kWriters, -1);
        int received = 0, wrong = 0, childrenLeft = static_cast<int>(children.size());
        for (;;) {
            if (const uint16_t k = pc::popKey(mm); k != 0) {
                const int writer = (k >> 13) - 1, i = k & 0x1FFF;
                if (writer < 0 || writer >= kWriters || i <= last[writer] || i >= kKeysEach) {
                    if (++wrong <= 5) ADD_FAILURE() << "key " << std::hex << k << " came out of turn";
                } else {
                    last[writer] = i;
                }
                // In flushing rounds every 97th key received empties the buffer, dropping whatever
                // writers have pending.
                if (++received % 97 == 0 && flushing) pc::flushKeys(mm);
                continue;
            }
            // Nothing waits: done once every writer had finished before the buffer was found empty.
            const bool allDone = childrenLeft == 0 && threadsDone.load() == kWriters - 2;
            if (allDone && !pc::keyWaiting(mm)) break;
            for (pid_t& pid : children) {
                int status = 0;
                // WNOHANG reaps finished children without blocking. The reader has to keep
                // popping, or a writer facing a full buffer would yield forever.
                if (pid > 0 && waitpid(pid, &status, WNOHANG) == pid) {
                    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "writer status " << status;
                    pid = -1;
                    --childrenLeft;
                }
            }
            sched_yield();
        }
        for (auto& t : threads) t.join();
        EXPECT_EQ(wrong, 0);
        if (!flushing) {
            // With no flushes all 32000 keys arrive and each writer's last count is 7999.
            EXPECT_EQ(received, kWriters * kKeysEach);
            for (int w = 0; w < kWriters; ++w) EXPECT_EQ(last[w], kKeysEach - 1) << "writer " << w;
        }
    }
}

// Named keys give the scan code in the high byte and the character in the low byte, and names
// match in any case (Enter, enter, ENTER).
TEST(KeyNames, NamedKeysGiveTheirBiosWords) {
    const struct {
        const char* name;
        uint16_t word;
    } cases[] = {
        {"Enter", 0x1C0D},     {"enter", 0x1C0D},  {"ENTER", 0x1C0D},  {"Esc", 0x011B},    {"Escape", 0x011B},
        {"Backspace", 0x0E08}, {"Tab", 0x0F09},    {"Space", 0x3920},  {"F1", 0x3B00},     {"F2", 0x3C00},
        {"F3", 0x3D00},        {"F4", 0x3E00},     {"F5", 0x3F00},     {"F6", 0x4000},     {"F7", 0x4100},
        {"F8", 0x4200},        {"F9", 0x4300},     {"F10", 0x4400},    {"f10", 0x4400},    {"F11", 0x8500},
        {"F12", 0x8600},       {"Up", 0x4800},     {"Down", 0x5000},   {"Left", 0x4B00},   {"Right", 0x4D00},
        {"Home", 0x4700},      {"End", 0x4F00},    {"PgUp", 0x4900},   {"PgDn", 0x5100},   {"Ins", 0x5200},
        {"Del", 0x5300},       {"Ctrl+A", 0x1E01}, {"ctrl+b", 0x3002}, {"Ctrl+C", 0x2E03}, {"CTRL+D", 0x2004},
        {"Ctrl+M", 0x320D},    {"Ctrl+Z", 0x2C1A},
    };
    for (const auto& c : cases) {
        uint16_t word = 0;
        EXPECT_TRUE(pc::keyWordForName(c.name, word)) << c.name;
        EXPECT_EQ(word, c.word) << c.name << std::hex << " gave " << word;
    }
}

// Function and cursor keys have a low byte of 0 and a nonzero scan code.
TEST(KeyNames, ExtendedKeysHaveNoCharacter) {
    for (const char* name : {"F1", "F12", "Up", "Down", "Left", "Right", "Home", "End", "PgUp", "PgDn", "Ins", "Del"}) {
        uint16_t word = 0xFFFF;
        ASSERT_TRUE(pc::keyWordForName(name, word)) << name;
        EXPECT_EQ(word & 0xFF, 0) << name;
        EXPECT_NE(word >> 8, 0) << name;
    }
}

// Ctrl+C gives 0x2E03: character 3, the position of C in the alphabet, with C's own scan code
// 0x2E.
TEST(KeyNames, CtrlLettersAreOneToTwentySixWithTheLettersScanCode) {
    for (char c = 'A'; c <= 'Z'; ++c) {
        uint16_t ctrl = 0, plain = 0;
        ASSERT_TRUE(pc::keyWordForName(std::string("Ctrl+") + c, ctrl)) << c;
        ASSERT_TRUE(pc::keyWordForName(std::string(1, c), plain)) << c;
        EXPECT_EQ(ctrl & 0xFF, c - 'A' + 1) << c;
        EXPECT_EQ(ctrl >> 8, plain >> 8) << c;
    }
}

// Shifted and plain characters share a key's scan code, as '1' and '!' both give 0x02. The
// expected word is scan << 8 | char, so 'a' gives 0x1E61.
TEST(KeyNames, SingleCharactersUseTheUsLayout) {
    const struct {
        char c;
        uint8_t scan;
    } cases[] = {
        {'a', 0x1E},  {'A', 0x1E}, {'q', 0x10}, {'Z', 0x2C}, {'m', 0x32},  {'1', 0x02}, {'!', 0x02}, {'9', 0x0A},
        {'(', 0x0A},  {'0', 0x0B}, {')', 0x0B}, {'-', 0x0C}, {'_', 0x0C},  {'=', 0x0D}, {'+', 0x0D}, {'[', 0x1A},
        {'{', 0x1A},  {']', 0x1B}, {';', 0x27}, {':', 0x27}, {'\'', 0x28}, {'"', 0x28}, {'`', 0x29}, {'~', 0x29},
        {'\\', 0x2B}, {'|', 0x2B}, {',', 0x33}, {'<', 0x33}, {'.', 0x34},  {'>', 0x34}, {'/', 0x35}, {'?', 0x35},
        {' ', 0x39},  {'@', 0x03}, {'^', 0x07}, {'&', 0x08}, {'*', 0x09},  {'#', 0x04}, {'$', 0x05}, {'%', 0x06},
    };
    for (const auto& c : cases) {
        const uint16_t expected = static_cast<uint16_t>(c.scan << 8 | static_cast<uint8_t>(c.c));
        uint16_t word = 0;
        EXPECT_TRUE(pc::keyWordForName(std::string(1, c.c), word)) << c.c;
        EXPECT_EQ(word, expected) << c.c;
        EXPECT_EQ(pc::keyWordForChar(c.c), expected) << c.c;
    }
}

// Each printable ASCII character keeps itself as the low byte, with a scan code from 0x02 (the '1'
// key) to 0x39 (Space).
TEST(KeyNames, EveryPrintableCharacterHasAScanCode) {
    for (int c = 32; c <= 126; ++c) {
        const uint16_t word = pc::keyWordForChar(static_cast<char>(c));
        EXPECT_EQ(word & 0xFF, c);
        EXPECT_GE(word >> 8, 0x02) << c;
        EXPECT_LE(word >> 8, 0x39) << c;
    }
}

// A refused name leaves the output word at its 0x1234 sentinel. Refused names include F0 and F13,
// Ctrl with a digit or two letters, tab, DEL and bytes outside ASCII.
TEST(KeyNames, UnknownNamesAreRefused) {
    for (const char* name :
         {"", "F0", "F13", "Ctrl+", "Ctrl+1", "Ctrl+AB", "Alt+A", "Enterr", "Page Up", "\x7f", "\t", "\xc3\xa9"}) {
        uint16_t word = 0x1234;
        EXPECT_FALSE(pc::keyWordForName(name, word)) << name;
        EXPECT_EQ(word, 0x1234) << name;
    }
}

}  // namespace
