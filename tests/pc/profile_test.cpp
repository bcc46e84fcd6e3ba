/*
 * Tests pc::Profile, the description of the emulated machine: its defaults, apply for one
 * key=value word, applyWords for a whitespace-separated list, and parseIsoTime. apply returns an
 * empty string on success or an error message. A refused word must leave the profile as it was,
 * which is checked by comparing summary() before and after. applyWords stops at the first error
 * and keeps what was already applied.
 */
#include "pc/profile.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>

namespace {

using pc::Profile;

// Every field in one line, so that a refused word can be shown to change nothing.
std::string summary(const Profile& p) {
    // Modes print in hex and the stream goes back to decimal, so later numbers stay decimal. The
    // enums are cast to int so they print as numbers.
    std::ostringstream s;
    s << p.cpu << ' ' << p.processorClass << ' ' << p.dosMajor << '.' << p.dosMinor << ' ' << p.vga << p.vesa << p.mouse
      << " modes";
    for (int i = 0; i < p.modeCount; ++i) s << ' ' << std::hex << p.modes[static_cast<size_t>(i)] << std::dec;
    s << " vram " << p.vramKB << " gran " << p.granularityKB << " split " << p.splitWindows << " sb " << p.sbPort
      << " audio " << static_cast<int>(p.audio) << ' ' << p.wavPath << " refresh " << p.refreshHz << " time "
      << p.timeGiven << ' ' << p.startEpoch << " clock " << static_cast<int>(p.clock);
    return s.str();
}

TEST(Profile, DefaultsDescribeAMachineOnWhichEverythingWorks) {
    const Profile p;
    EXPECT_EQ(p.processorClass, 7);
    EXPECT_GE(p.dosMajor, 3);
    EXPECT_TRUE(p.vga);
    EXPECT_TRUE(p.vesa);
    EXPECT_TRUE(p.mouse);
    for (uint16_t mode : {0x100, 0x101, 0x103, 0x105}) EXPECT_TRUE(p.offersMode(mode)) << std::hex << mode;
    EXPECT_FALSE(p.offersMode(0x107));
    EXPECT_EQ(p.vramKB, 1024u);
    EXPECT_EQ(p.granularityKB, 64u);
    EXPECT_FALSE(p.splitWindows);
    EXPECT_EQ(p.sbPort, 0x220);
    EXPECT_EQ(p.refreshHz, 60);
    EXPECT_FALSE(p.timeGiven);
}

// A word and a check that must hold on a fresh Profile after apply(word).
struct GoodWord {
    const char* word;
    std::function<bool(const Profile&)> holds;
};

// cpu sets both cpu and processorClass: 88 gives 0, 86 and 8086 give 1 (8086 is stored as 86), v20
// 2, v30 3, 188 4, 186 5, 286 6, and 386, 486 and 586 give 7. Mode and sb numbers are hex with or
// without 0x, and "modes=" empties the list.
const GoodWord kGoodWords[] = {
    {"cpu=88", [](const Profile& p) { return p.cpu == 88 && p.processorClass == 0; }},
    {"cpu=8086", [](const Profile& p) { return p.cpu == 86 && p.processorClass == 1; }},
    {"cpu=86", [](const Profile& p) { return p.processorClass == 1; }},
    {"cpu=v20", [](const Profile& p) { return p.processorClass == 2; }},
    {"cpu=v30", [](const Profile& p) { return p.processorClass == 3; }},
    {"cpu=188", [](const Profile& p) { return p.processorClass == 4; }},
    {"cpu=186", [](const Profile& p) { return p.processorClass == 5; }},
    {"cpu=286", [](const Profile& p) { return p.cpu == 286 && p.processorClass == 6; }},
    {"cpu=386", [](const Profile& p) { return p.processorClass == 7; }},
    {"cpu=486", [](const Profile& p) { return p.cpu == 486 && p.processorClass == 7; }},
    {"cpu=586", [](const Profile& p) { return p.processorClass == 7; }},
    {"dos=2", [](const Profile& p) { return p.dosMajor == 2 && p.dosMinor == 0; }},
    {"dos=3.30", [](const Profile& p) { return p.dosMajor == 3 && p.dosMinor == 30; }},
    {"dos=6.22", [](const Profile& p) { return p.dosMajor == 6 && p.dosMinor == 22; }},
    {"vga=no", [](const Profile& p) { return !p.vga; }},
    {"vga=off", [](const Profile& p) { return !p.vga; }},
    {"vesa=no", [](const Profile& p) { return !p.vesa; }},
    {"vesa=yes", [](const Profile& p) { return p.vesa; }},
    {"mouse=false", [](const Profile& p) { return !p.mouse; }},
    {"mouse=0", [](const Profile& p) { return !p.mouse; }},
    {"modes=101,103",
     [](const Profile& p) {
         // A modes word replaces the default list instead of adding to it, so 0x100 and 0x105 are
         // gone.
         return p.modeCount == 2 && p.offersMode(0x101) && p.offersMode(0x103) && !p.offersMode(0x100) &&
                !p.offersMode(0x105);
     }},
    {"modes=0x105", [](const Profile& p) { return p.modeCount == 1 && p.offersMode(0x105); }},
    {"modes=107", [](const Profile& p) { return p.modeCount == 1 && p.offersMode(0x107); }},
    {"modes=", [](const Profile& p) { return p.modeCount == 0 && !p.offersMode(0x101); }},
    {"vram=512", [](const Profile& p) { return p.vramKB == 512; }},
    {"vram=4096", [](const Profile& p) { return p.vramKB == 4096; }},
    {"vram=64", [](const Profile& p) { return p.vramKB == 64; }},
    {"granularity=4", [](const Profile& p) { return p.granularityKB == 4; }},
    {"windows=split", [](const Profile& p) { return p.splitWindows; }},
    {"sb=none", [](const Profile& p) { return p.sbPort == 0; }},
    {"sb=240", [](const Profile& p) { return p.sbPort == 0x240; }},
    {"sb=0x220", [](const Profile& p) { return p.sbPort == 0x220; }},
    {"audio=none", [](const Profile& p) { return p.audio == pc::AudioKind::None; }},
    {"audio=wav:/tmp/out.wav",
     [](const Profile& p) { return p.audio == pc::AudioKind::Wav && std::string(p.wavPath) == "/tmp/out.wav"; }},
    {"refresh=70", [](const Profile& p) { return p.refreshHz == 70; }},
    {"time=1994-06-01T21:30:00", [](const Profile& p) { return p.timeGiven && p.startEpoch == 770506200; }},
    {"clock=virtual", [](const Profile& p) { return p.clock == pc::ClockKind::Virtual; }},
};

TEST(Profile, EachKeyTakesItsValues) {
    for (const auto& c : kGoodWords) {
        Profile p;
        EXPECT_EQ(p.apply(c.word), "") << c.word;
        EXPECT_TRUE(c.holds(p)) << c.word << " gave " << summary(p);
    }
}

TEST(Profile, BadValuesAreRefusedWithAMessageAndChangeNothing) {
    const char* const kBadWords[] = {
        "cpu=",          "cpu=8080",        "cpu=V20x",      "cpu=pentium",   "dos=0",
        "dos=x",         "dos=6.",          "dos=6.x",       "dos=100",       "vga=maybe",
        "vga=",          "vesa=2",          "mouse=yess",    "modes=ff",      "modes=101,,103",
        "modes=101,",    "modes=10000",     "modes=101;103", "vram=0",        "vram=100",
        "vram=32768",    "vram=-64",        "vram=1M",       "granularity=0", "granularity=128",
        "windows=both",  "sb=100",          "sb=xyz",        "sb=",           "audio=wav:",
        "audio=alsa",    "refresh=20",      "refresh=300",   "refresh=6O",    "time=",
        "time=tomorrow", "time=1994-13-01", "clock=fast",
    };
    for (const char* word : kBadWords) {
        Profile p;
        const std::string before = summary(p);
        const std::string error = p.apply(word);
        // The key is the text before the first '=' and the value the rest. Every bad word has an
        // '=', so find never returns npos here.
        const std::string key(word, std::string(word).find('='));
        const std::string value(std::string(word).substr(key.size() + 1));
        EXPECT_NE(error.find("bad value '" + value + "' for " + key), std::string::npos) << word << ": " << error;
        EXPECT_EQ(summary(p), before) << word;
    }
}

// The word lists 33 modes, 0x100 to 0x132. It is refused whole, and modeCount stays at the 4
// defaults.
TEST(Profile, ThirtyThreeModesAreTooMany) {
    std::string word = "modes=100";
    for (int i = 1; i < 33; ++i)
        word.append(",").append(std::to_string(100 + i));  // not "," + ...: GCC 12 -O3 -Wrestrict
    Profile p;
    EXPECT_NE(p.apply(word), "");
    EXPECT_EQ(p.modeCount, 4);
    // Cutting at the last comma removes ",132", leaving 32 modes, which is the limit.
    word.resize(word.rfind(','));  // 32 modes fit
    EXPECT_EQ(p.apply(word), "");
    EXPECT_EQ(p.modeCount, 32);
}

TEST(Profile, UnknownKeyAndBareWordAreRefusedByName) {
    Profile p;
    const std::string unknown = p.apply("colour=blue");
    EXPECT_NE(unknown.find("unknown key 'colour'"), std::string::npos) << unknown;
    const std::string bare = p.apply("fast");
    EXPECT_NE(bare.find("'fast'"), std::string::npos) << bare;
    EXPECT_NE(bare.find("key=value"), std::string::npos) << bare;
}

// Spaces, tabs and newlines all separate words, with leading and trailing space ignored. After an
// error the earlier words stay applied and the later ones are not reached, and an empty string is
// accepted as no words.
TEST(Profile, WordsApplyInOrderUntilTheFirstError) {
    Profile p;
    EXPECT_EQ(p.applyWords("  cpu=286\tvga=no\n vram=512 "), "");
    EXPECT_EQ(p.processorClass, 6);
    EXPECT_FALSE(p.vga);
    EXPECT_EQ(p.vramKB, 512u);

    Profile q;
    const std::string error = q.applyWords("vesa=no speed=9 vram=2048");
    EXPECT_NE(error.find("'speed'"), std::string::npos) << error;
    EXPECT_FALSE(q.vesa);        // before the error: applied
    EXPECT_EQ(q.vramKB, 1024u);  // after it: not reached
    EXPECT_EQ(Profile().applyWords(""), "");
}

// Results are seconds since 1970-01-01 with no zone offset (1999-12-31T23:59:59 gives 946684799).
// Either 'T' or a space may separate date and time, the seconds are optional, and a date alone is
// midnight: 770506200 - 77400.
TEST(ParseIsoTime, AcceptsDatesWithOptionalTimeOfDay) {
    const struct {
        const char* text;
        int64_t epoch;
    } cases[] = {
        {"1970-01-01", 0},
        {"1994-06-01T21:30:00", 770506200},
        {"1994-06-01T21:30", 770506200},
        {"1994-06-01 21:30:00", 770506200},
        {"1994-06-01", 770506200 - 21 * 3600 - 30 * 60},
        {"1995-06-01T12:00:00", 802008000},
        {"1996-02-29", 825552000},
        {"2000-02-29", 951782400},
        {"2000-03-01T12:34:56", 951914096},
        {"1999-12-31T23:59:59", 946684799},
    };
    for (const auto& c : cases) {
        int64_t epoch = -1;
        EXPECT_TRUE(pc::parseIsoTime(c.text, epoch)) << c.text;
        EXPECT_EQ(epoch, c.epoch) << c.text;
    }
}

// Fields must have two digits, the year must be 1970 or later, and month lengths and leap years
// count, so 2000-02-29 is accepted and 2100-02-29 is not. Hour 24, minute 60, second 60, a
// trailing Z and a sign are refused, and epoch keeps its old value.
TEST(ParseIsoTime, RefusesMalformedAndImpossibleTimes) {
    const char* const kBad[] = {
        "",
        "1994",
        "1994-6-1",
        "1994/06/01",
        "1969-12-31",
        "1994-00-10",
        "1994-13-01",
        "1994-06-00",
        "1994-06-32",
        "1994-04-31",  // April has 30 days
        "1995-02-29",  // not a leap year
        "2100-02-29",
        "1994-06-01T",
        "1994-06-01T21",
        "1994-06-01X21:30",
        "1994-06-01T24:00",
        "1994-06-01T21:60",
        "1994-06-01T21:30:60",
        "1994-06-01T21:30:00Z",
        "1994-06-01T21:30:0",
        "1994-06-01T2a:30",
        "+994-06-01",
    };
    for (const char* text : kBad) {
        int64_t epoch = 12345;
        EXPECT_FALSE(pc::parseIsoTime(text, epoch)) << text;
        EXPECT_EQ(epoch, 12345) << text;
    }
}

}  // namespace
