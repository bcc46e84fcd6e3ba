// MELODRIX's command line, its buffer-size rules and the BLASTER variable.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "music/melodrix.h"

namespace {

using music::MelodrixArgs;

// Puts the program name in argv[0], so the words start at argv[1] as on a real command line. The
// pointers point into words, which lives until parse returns.
MelodrixArgs parse(std::vector<std::string> words) {
    words.insert(words.begin(), "MELODRIX");
    std::vector<const char*> argv;
    for (const auto& w : words) argv.push_back(w.c_str());
    return music::parseMelodrixArgs(static_cast<int>(argv.size()), argv.data());
}

TEST(MelodrixArgs, SwitchesAreCaseInsensitiveAndTakeValuesFromTheFourthCharacter) {
    // /x is an unknown switch and "other" is a second plain word. Neither changes the fields
    // checked, and fileArg keeps the first plain word.
    const MelodrixArgs a = parse({"song", "/r", "/v:200", "/m", "/a", "/x", "other"});
    EXPECT_EQ(a.fileArg, "song");
    EXPECT_TRUE(a.repeat);
    EXPECT_TRUE(a.volumeGiven);
    EXPECT_EQ(a.volume, 200);
    EXPECT_TRUE(a.messagesOff);
    EXPECT_TRUE(a.application);
    EXPECT_FALSE(a.quit);
    EXPECT_FALSE(a.finish);
    struct Case {
        std::string arg;
        int volume;
    } volumes[] = {
        {"/V:300", 300},  // not range-checked
        {"/V:0", 0},      {"/V", 0},         {"/V:", 0},      {"/V:abc", 0},
        {"/V=77", 77},    // the colon is not checked
        {"/V:65537", 1},  // low 16 bits
        {"/V:-1", -1},    {"/V:12x", 12},
    };
    // The value starts at index 3, after "/V" plus one unchecked character, and digits are read up
    // to the first non-digit. So "/V:12x" gives 12, and "/V:65537" keeps only its low 16 bits:
    // 65537 & 0xFFFF = 1.
    for (const auto& c : volumes) EXPECT_EQ(parse({c.arg}).volume, c.volume) << c.arg;
    EXPECT_EQ(parse({}).volume, 255) << "full volume unless /V: says otherwise";
}

TEST(MelodrixArgs, BufferSizeSwitchKeepsLow16BitsThenCapsAt60000) {
    struct Case {
        std::string arg;
        uint16_t size;
    } cases[] = {{"/B:65000", 60000}, {"/B:70000", 4464}, {"/B:60000", 60000}, {"/B:60001", 60000},
                 {"/B:1000", 1000},   {"/B:-1", 60000}};
    for (const auto& c : cases) {
        const MelodrixArgs a = parse({c.arg});
        EXPECT_TRUE(a.bufferGiven);
        EXPECT_EQ(a.bufferSize, c.size) << c.arg;
    }
}

// Words join with single spaces up to 32 characters. A word that would pass the limit is dropped
// ("tail"), not taken as the file. A switch ends the collection, so "there" after /M becomes the
// file.
TEST(MelodrixArgs, SetupTextCollectsFollowingWordsUntilASwitchOrItsLimit) {
    struct Case {
        std::vector<std::string> words;
        std::string text, file;
    } cases[] = {
        {{"/S:Hello", "there", "song"}, "Hello there song", ""},
        {{"/S:Hello", "/M", "there", "song"}, "Hello", "there"},
        {{"tune", "/S:a", "b", "/S:c", "d"}, "a b", "tune"},  // only the first /S: counts
        {{"/S:0123456789012345678901234567890123456789", "word"}, "01234567890123456789012345678901", "word"},
        {{"/S:0123456789", "0123456789", "0123456789", "tail", "song"}, "0123456789 0123456789 0123456789", "song"},
    };
    for (const auto& c : cases) {
        const MelodrixArgs a = parse(c.words);
        EXPECT_TRUE(a.setupGiven);
        EXPECT_EQ(a.setupText, c.text);
        EXPECT_EQ(a.fileArg, c.file);
    }
}

TEST(MelodrixArgs, SongNameIsUpperCaseBeforeTheFirstDotWithSypAppended) {
    struct Case {
        std::string arg, name;
    } cases[] = {{"tune", "TUNE.SYP"},
                 {"tune.mid", "TUNE.SYP"},
                 {"Greensl.syp", "GREENSL.SYP"},
                 {"a.b.c", "A.SYP"},
                 {"LONGSONGNAME", "LONGSONGNAME.SYP"}};
    // Upper-cased, cut at the first dot, then ".SYP" appended: "a.b.c" gives "A.SYP".
    for (const auto& c : cases) EXPECT_EQ(music::melodrixSongName(c.arg), c.name);
}

// Without /B: the size is dataLength*3/2, at least 100 and capped at 60000. For example 50 gives
// 75, raised to 100, and 50000 gives 75000, capped. It fits only when dataLength is at most 60000;
// 50-84 wraps to 65502 and fails. A /B: below half again is raised to it. /A turns /B:2000 into
// kFreeHeapBytes but keeps /B:59000.
TEST(MelodrixArgs, BufferIsHalfAgainTheSongUnlessBiggerAskedWithinLimits) {
    struct Case {
        std::vector<std::string> words;
        uint16_t dataLength;
        bool fits;
        uint16_t size;
    } cases[] = {
        {{}, 1000, true, 1500},
        {{}, 50, true, 100},
        {{}, 50000, true, 60000},
        {{}, 60000, true, 60000},
        {{}, 60001, false, 60000},
        {{}, static_cast<uint16_t>(50 - 84), false, 60000},  // a file shorter than its header
        {{"/B:5000"}, 1000, true, 5000},
        {{"/B:500"}, 1000, true, 1500},       // smaller than the song: half again
        {{"/B:10"}, 40, true, 100},           // never below 100
        {{"/B:70000"}, 3000, true, 4464},     // low 16 bits
        {{"/A"}, 1000, true, 1500},           // /A raises only a given /B:
        {{"/A", "/B:2000"}, 1000, true, music::kFreeHeapBytes},
        {{"/A", "/B:59000"}, 1000, true, 59000},
    };
    for (const auto& c : cases) {
        uint16_t size = 0;
        EXPECT_EQ(music::melodrixBufferSize(parse(c.words), c.dataLength, size), c.fits) << c.dataLength;
        EXPECT_EQ(size, c.size) << c.dataLength;
    }
}

// Fields may come in any order, but port, IRQ and DMA are checked in that order. The first bad one
// gives 2, 3 or 4, and the fields already set stay. Port must be 220h, 240h or 260h after dropping
// its low digit, and IRQ 1 and 16 fail. T and M are applied only when all pass. Mixer otherwise
// follows the port, and type 0 is refused.
TEST(MelodrixArgs, BlasterFieldsSetTheCardUntilTheFirstBadOne) {
    struct Case {
        std::string value;
        int result;
        uint16_t port, irq, dma, type, mixer;
    } cases[] = {
        {"A220 I5 D1 T3", 0, 0x220, 5, 1, 3, 0x220},
        {"a240 i7 d3 t6 m250", 0, 0x240, 7, 3, 6, 0x250},
        {"A22F I5 D1", 0, 0x220, 5, 1, 1, 0x220},  // the low digit is dropped
        {"T4 D0 I10 A260", 0, 0x260, 10, 0, 4, 0x260},
        {"A220 I5 D1 T0", 0, 0x220, 5, 1, 1, 0x220},  // type 0 is not taken
        {"A220 I5 D1 M300", 0, 0x220, 5, 1, 1, 0x220},
        {"A300 I5 D1", 2, 0x999, 0, 0, 1, 0x999},
        {"A20F I5 D1", 2, 0x999, 0, 0, 1, 0x999},
        {"A270 I5 D1", 2, 0x999, 0, 0, 1, 0x999},
        {"I5 D1", 2, 0x999, 0, 0, 1, 0x999},
        {"A220x I5", 2, 0x999, 0, 0, 1, 0x999},
        {"A220 I1 D1", 3, 0x220, 0, 0, 1, 0x999},
        {"A220 I16 D1", 3, 0x220, 0, 0, 1, 0x999},
        {"A220 I5 D4", 4, 0x220, 5, 0, 1, 0x999},
        {"A220 I5", 4, 0x220, 5, 0, 1, 0x999},
    };
    for (const auto& c : cases) {
        music::SoundCardSettings s;
        // Preset so the results show which fields the parser wrote.
        s.basePort = s.mixerPort = 0x999;
        s.irq = s.dma = 0;
        EXPECT_EQ(music::parseBlasterValue(c.value, s), c.result) << c.value;
        EXPECT_EQ(s.basePort, c.port) << c.value;
        EXPECT_EQ(s.irq, c.irq) << c.value;
        EXPECT_EQ(s.dma, c.dma) << c.value;
        EXPECT_EQ(s.cardType, c.type) << c.value;
        EXPECT_EQ(s.mixerPort, c.mixer) << c.value;
    }
}

}  // namespace
