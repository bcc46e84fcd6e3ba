// The FM synthesiser as the register writes it makes: initialisation,
// pitches across the note range, carrier levels, voice allocation and
// program changes.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "music/fmsynth.h"
#include "music/player.h"

namespace {

using namespace music;

// Every (register, value) pair handed to the chip writer, in order. Tests clear it just before the
// step they check, so last() and whole-vector comparisons see only that step's writes.
std::vector<std::pair<int, int>> gWrites;

// A plain function with no captures, so the log it fills has to be global.
void record(uint8_t reg, uint8_t value) { gWrites.emplace_back(reg, value); }

class FmSynthTest : public ::testing::Test {
protected:
    // Reset the player, attach the recorder, initialise the chip, then clear. Each test starts
    // from an initialised chip with an empty log, so the init test sees only its own second
    // FM_INIT.
    void SetUp() override {
        resetPlayer();
        setOplWriter(record);
        fmControl(FM_INIT);
        gWrites.clear();
    }
    // Detaches the recorder so later writes no longer land in gWrites.
    void TearDown() override { setOplWriter(nullptr); }

    // The last value written to a register since the last clear, or -1.
    static int last(int reg) {
        // Searches from the newest entry backwards, so the latest write to reg wins over earlier
        // ones.
        for (auto it = gWrites.rbegin(); it != gWrites.rend(); ++it)
            if (it->first == reg) return it->second;
        return -1;
    }
    // Checks all nine voices and returns the first one that is Sounding that channel and note. A
    // Released voice holding the note gives -1.
    static int voiceOf(int channel, int note) {
        for (int v = 0; v < 9; ++v) {
            const VoiceInfo i = fmVoice(v);
            if (i.state == VoiceState::Sounding && i.channel == channel && i.note == note) return v;
        }
        return -1;
    }
};

TEST_F(FmSynthTest, InitWritesTheChipSetUpThenResets) {
    fmControl(FM_INIT);
    // The whole sequence is compared, so both the order and the number of writes matter: three
    // set-up writes, a key-off for each of the nine voices, 0xBD again, then 0x08 cleared.
    std::vector<std::pair<int, int>> want = {{0x01, 0x20}, {0x08, 0x40}, {0xBD, 0xC0}};
    for (int v = 0; v < 9; ++v) want.emplace_back(0xB0 + v, 0x00);  // every voice keyed off
    want.emplace_back(0xBD, 0xC0);
    want.emplace_back(0x08, 0x00);
    EXPECT_EQ(gWrites, want);
    EXPECT_EQ(fmControl(1), kFmRefused) << "operation 1 is not one of ours";
    EXPECT_EQ(fmControl(4), kFmRefused);
}

// The table shows the rule. Block is note/12 - 1, never below 0 and cut to 7. The F-number repeats
// each octave (0x157 at C, 0x287 at B) and stays at 0x287 from note 120 up. For note 69: 69/12 =
// 5, so block 4 and F-number 0x241.
TEST_F(FmSynthTest, NotesAcrossTheRangeGetBlockAndFNumber) {
    struct Case {
        int note, block, fnumber;
    } cases[] = {
        {0, 0, 0x157},   {11, 0, 0x287},  {12, 0, 0x157},  {23, 0, 0x287},  {24, 1, 0x157},
        {60, 4, 0x157},  {69, 4, 0x241},  {70, 4, 0x263},  {107, 7, 0x287}, {108, 7, 0x157},  // block 8 is cut to 7
        {119, 7, 0x287}, {120, 7, 0x287}, {121, 7, 0x287}, {126, 7, 0x287}, {127, 7, 0x287},
    };
    for (const auto& c : cases) {
        gWrites.clear();
        fmMessage(0x90, static_cast<uint8_t>(c.note), 100);
        const int v = voiceOf(0, c.note);
        ASSERT_GE(v, 0) << c.note;
        EXPECT_EQ(last(0xA0 + v), c.fnumber & 0xFF) << "note " << c.note;
        // Register B0+v holds key-on 0x20, block in bits 2-4 and the F-number's top two bits. For
        // note 69: 0x20 | 4<<2 | 0x241>>8 = 0x32.
        EXPECT_EQ(last(0xB0 + v), 0x20 | c.block << 2 | c.fnumber >> 8) << "note " << c.note;
        gWrites.clear();
        fmMessage(0x80, static_cast<uint8_t>(c.note), 100);
        EXPECT_EQ(last(0xB0 + v), c.block << 2 | c.fnumber >> 8) << "note-off keeps the pitch, drops the key";
    }
}

TEST_F(FmSynthTest, CarrierLevelFollowsVelocityAndKeepsKeyScaling) {
    struct Case {
        int program, velocity, level;
    } cases[] = {
        // Program 0: carrier byte 0x07 (TL 7).  63 - (56 * (v | 0x80)) / 256
        {0, 127, 8},  {0, 255, 8},  {0, 64, 21},  {0, 1, 35},   {0, 128, 35},
        // Program 3: carrier byte 0x80 (key scaling 2, TL 0).
        {3, 127, 0x80 | 1}, {3, 100, 0x80 | 7}, {3, 1, 0x80 | 32},
        // Program 12: carrier byte 0x0D (TL 13).
        {12, 127, 13 + 1}, {12, 32, 63 - 50 * 160 / 256},
    };
    for (const auto& c : cases) {
        // Generally level = 63 - ((63 - TL) * (v | 0x80)) / 256, with the key-scaling bits kept.
        // Velocities 127 and 255 give the same result, as do 1 and 128, because v | 0x80 is 255 or
        // 128 in each pair. For program 3 at velocity 100: 63*228/256 = 56, so 63 - 56 = 7,
        // written as 0x87.
        EXPECT_EQ(carrierLevel(kInstrumentBank[c.program][3], static_cast<uint8_t>(c.velocity)), c.level)
            << "program " << c.program << " velocity " << c.velocity;
        // The reset frees voice 0 before each case, and the program is set on channel 5 before
        // that channel's note.
        fmControl(FM_RESET);
        fmMessage(0xC5, static_cast<uint8_t>(c.program), 0);
        gWrites.clear();
        fmMessage(0x95, 60, static_cast<uint8_t>(c.velocity));
        EXPECT_EQ(last(0x43), c.level) << "voice 0's carrier is operator 3";
    }
}

TEST_F(FmSynthTest, VoicesAreChosenReleasedSameChannelFirstThenUnusedThenAnyReleasedThenVoiceZero) {
    struct Step {
        int status, note, expectVoice;
        const char* why;
    } steps[] = {
        {0x90, 60, 0, "first unused"},
        {0x90, 62, 1, "next unused"},
        {0x91, 50, 2, "another channel: next unused"},
        {0x80, 60, -1, "release voice 0 (channel 0)"},
        {0x91, 52, 3, "channel 1 has no released voice: unused before another channel's"},
        {0x90, 64, 0, "channel 0's released voice"},
    };
    for (const auto& s : steps) {
        fmMessage(static_cast<uint8_t>(s.status), static_cast<uint8_t>(s.note), 100);
        if (s.expectVoice >= 0) {
            EXPECT_EQ(voiceOf(s.status & 0x0F, s.note), s.expectVoice) << s.why;
        }
    }
    // Fill the chip: voices 4..8 go to channel 2.
    for (int n = 0; n < 5; ++n) fmMessage(0x92, static_cast<uint8_t>(70 + n), 100);
    // The nine voices are now 0 (note 64, channel 0), 1, 2, 3 and the five channel-2 voices 4..8.
    for (int v = 0; v < 9; ++v) EXPECT_EQ(fmVoice(v).state, VoiceState::Sounding) << v;
    // Released voice of another channel: taken, the instrument reloaded.
    fmMessage(0x92, 72, 0);  // velocity 0 releases voice 6
    EXPECT_EQ(fmVoice(6).state, VoiceState::Released);
    // Channel 3's program is set first, so taking voice 6 from channel 2 must also load program 3.
    fmMessage(0xC3, 3, 0);
    gWrites.clear();
    fmMessage(0x93, 40, 100);
    EXPECT_EQ(voiceOf(3, 40), 6);
    EXPECT_EQ(last(0xC6), kInstrumentBank[3][10]) << "channel 3's instrument loaded into voice 6";
    // All sounding: voice 0 is keyed off and taken over.
    gWrites.clear();
    // Every voice is sounding and none is released, so voice 0 is taken.
    fmMessage(0x94, 45, 100);
    EXPECT_EQ(voiceOf(4, 45), 0);
    ASSERT_GE(gWrites.size(), 1u);
    // Note 64 is in block 4 with F-number 0x1B0. Its key-off is that pitch with bit 0x20 clear:
    // 0x11.
    EXPECT_EQ(gWrites.front(), std::make_pair(0xB0, 4 << 2 | 0x1B0 >> 8)) << "key-off of voice 0's note 64 first";
    EXPECT_EQ(voiceOf(0, 64), -1);
}

TEST_F(FmSynthTest, NoteOffReleasesOnlyTheFirstVoiceSoundingThatNoteOnThatChannel) {
    fmMessage(0x90, 60, 100);  // voice 0, channel 0
    fmMessage(0x90, 60, 100);  // voice 1, the same note again (two tracks on one channel)
    fmMessage(0x91, 60, 100);  // voice 2, another channel
    fmMessage(0x80, 60, 0);
    EXPECT_EQ(fmVoice(0).state, VoiceState::Released);
    EXPECT_EQ(fmVoice(1).state, VoiceState::Sounding);
    EXPECT_EQ(fmVoice(2).state, VoiceState::Sounding);
    fmMessage(0x80, 61, 0);  // not sounding: nothing happens
    EXPECT_EQ(fmVoice(1).state, VoiceState::Sounding);
}

// Voice 0's modulator uses register offset 0 and its carrier offset 3. The eleven instrument bytes
// go out in the order shown in reload.
TEST_F(FmSynthTest, ProgramChangeReloadsSoundingVoicesAndFreesReleasedOnes) {
    fmMessage(0xC2, 2, 0);
    fmMessage(0x92, 60, 100);  // voice 0
    fmMessage(0x92, 64, 100);  // voice 1
    fmMessage(0x82, 64, 0);    // voice 1 released
    gWrites.clear();
    fmMessage(0xC2, 5, 0);
    const uint8_t* ins = kInstrumentBank[5];
    const std::vector<std::pair<int, int>> reload = {
        {0x20, ins[0]}, {0x23, ins[1]}, {0x40, ins[2]}, {0x43, ins[3]}, {0x60, ins[4]}, {0x63, ins[5]},
        {0x80, ins[6]}, {0x83, ins[7]}, {0xE0, ins[8]}, {0xE3, ins[9]}, {0xC0, ins[10]},
    };
    EXPECT_EQ(gWrites, reload) << "only the sounding voice 0 is rewritten";
    // A released voice is not reloaded but freed: Unused, with no channel.
    EXPECT_EQ(fmVoice(1).state, VoiceState::Unused);
    EXPECT_EQ(fmVoice(1).channel, -1);
    // The next note of the channel takes the freed voice and loads the new instrument.
    gWrites.clear();
    fmMessage(0x92, 67, 100);
    // Voice 1 is the lowest-numbered unused voice, so it is chosen.
    EXPECT_EQ(voiceOf(2, 67), 1);
    EXPECT_EQ(last(0xC1), ins[10]);
    // Voice 1's operators sit at offsets 1 and 4.
    EXPECT_EQ(last(0x21), ins[0]);
    EXPECT_EQ(last(0x24), ins[1]);
}

TEST_F(FmSynthTest, ResetForgetsProgramsAndVoices) {
    fmMessage(0xC1, 9, 0);
    fmMessage(0x91, 60, 100);
    fmControl(FM_RESET);
    EXPECT_EQ(fmVoice(0).state, VoiceState::Unused);
    gWrites.clear();
    fmMessage(0x91, 60, 100);
    // After the reset channel 1's note loads program 0's bytes into voice 0.
    EXPECT_EQ(last(0xC0), kInstrumentBank[0][10]) << "program 0 again after a reset";
}

}  // namespace
