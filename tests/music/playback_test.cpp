// The playback step as the MIDI messages it sends, tick by tick, for small
// songs: rests, track ends with and without repeat, volume, the commands of
// the control block, and songs whose offsets and streams leave their data.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "music/fmsynth.h"
#include "music/player.h"
#include "music/player_image.h"
#include "pc/machine.h"
#include "pc/resident.h"
#include "tests/music/song_fixture.h"

namespace {

using namespace music;
using velmora::test::repeated;
using velmora::test::songData;

// Each note message the player sends, as "tick on|off channel note velocity"; it is a global
// because the MIDI output hook is a plain function with no context to carry a test object.
std::vector<std::string> gTrace;
// Tick stamped on recorded messages: run() raises it only after each timerTick returns, so
// everything sent while handling the nth tick (counting from 0) carries n.
int gTick = 0;

// Keeps only note-ons (0x9n) and note-offs (0x8n) and drops all other statuses, program changes
// included; for example 0x91, 64, 90 during tick 0 becomes "0 on 1 64 90". It returns 0 for every
// message.
uint16_t recordMidi(uint8_t status, uint8_t d1, uint8_t d2) {
    const int kind = status & 0xF0;
    if (kind == 0x80 || kind == 0x90) {
        gTrace.push_back(std::to_string(gTick) + (kind == 0x90 ? " on " : " off ") + std::to_string(status & 0x0F) +
                         " " + std::to_string(d1) + " " + std::to_string(d2));
    }
    return 0;
}

// Discards every FM register write, so the FM path runs without touching any hardware model.
void ignoreRegister(uint8_t, uint8_t) {}

class PlaybackTest : public ::testing::Test {
protected:
    // Tests with several cases call TearDown then SetUp between cases, so this must restore
    // everything a case can change: player state, output hooks, the trace, the tick count and the
    // block.
    void SetUp() override {
        resetPlayer();
        setOplWriter(ignoreRegister);
        setMidiOut(recordMidi);
        gTrace.clear();
        gTick = 0;
        block_ = PlayerControlBlock{};
    }
    // Unhooks the outputs before the player reset, so nothing the reset sends reaches the trace of
    // a later case.
    void TearDown() override {
        setMidiOut(nullptr);
        setOplWriter(nullptr);
        resetPlayer();
    }

    // Loads song data into a buffer of `bufferSize` bytes (the data's own
    // size when 0) and starts it as the installing player does.
    void start(std::vector<uint8_t> data, int16_t volume = 255, int16_t repeat = 0, size_t bufferSize = 0) {
        // The song is moved in, and when a buffer size is given it is padded with zero bytes,
        // which lets a test place a song in a larger buffer.
        buffer_ = std::move(data);
        if (bufferSize != 0) buffer_.resize(bufferSize, 0);
        // The player reads through this raw pointer, so buffer_ must not be reassigned or resized
        // while playing; tests that swap songs copy into it in place.
        songBuffer = buffer_.data();
        songBufferSize = static_cast<uint16_t>(buffer_.size());
        controlBlock = &block_;
        playEnabled = 1;
        // The defaults are set after startSong, mirroring the installer; later commands that store
        // -1 for volume or repeat fall back to these values.
        startSong(volume, repeat);
        volumeDefault = volume;
        repeatDefault = static_cast<uint8_t>(repeat);
    }
    // Runs `ticks` timer ticks.
    void run(int ticks) {
        // gTick advances together with i, after each tick, so every message carries the index of
        // the tick that sent it.
        for (int i = 0; i < ticks; ++i, ++gTick) timerTick();
    }
    // The byte only sits in the block; the player reads it at the next timerTick.
    void command(uint8_t c) { storeCommand(&block_, c); }

    std::vector<uint8_t> buffer_;
    PlayerControlBlock block_{};
};

using Trace = std::vector<std::string>;

TEST_F(PlaybackTest, RestGroupHoldsSilenceForItsTicks) {
    // Groups end at 0 then a duration: 60 sounds on ticks 0 and 1, the rest "0, 3" is silent on
    // ticks 2 to 4 (2+3=5), 62 sounds on tick 5, and the 2 ends the track at tick 6.
    start(songData({{0, 100, {60, 0, 2, /*rest*/ 0, 3, 62, 0, 1, 2}}}));
    run(12);
    EXPECT_EQ(gTrace, (Trace{"0 on 0 60 100", "2 off 0 60 100", "5 on 0 62 100", "6 off 0 62 100"}));
    EXPECT_EQ(playFinished, 1);
    EXPECT_EQ(playEnabled, 0);
}

TEST_F(PlaybackTest, ShortFirstTrackStopsTheSongWithoutRepeatAndSilencesTheOthers) {
    // Track 1's chord lasts 128 ticks, but track 0 ends at tick 2 without repeat, and the chord is
    // released at that same tick.
    start(songData({{0, 100, {60, 0, 2, 2}}, {1, 90, {64, 67, 128, 4, 2}}}));
    run(8);
    EXPECT_EQ(gTrace, (Trace{"0 on 0 60 100", "0 on 1 64 90", "0 on 1 67 90", "2 off 0 60 100", "2 off 1 64 90",
                             "2 off 1 67 90"}));
    EXPECT_EQ(playFinished, 1);
}

TEST_F(PlaybackTest, WithRepeatTracksLoopOnTheirOwnAndDriftApart) {
    // With repeat each track restarts on its own: track 0 every 2 ticks (0, 2, 4, 6) and track 1
    // every 3 (0, 3, 6), so both replay at tick 6.
    start(songData({{0, 100, {60, 0, 2, 2}}, {1, 100, {64, 0, 3, 2}}}), 255, 1);
    run(7);
    EXPECT_EQ(gTrace, (Trace{"0 on 0 60 100", "0 on 1 64 100", "2 off 0 60 100", "2 on 0 60 100", "3 off 1 64 100",
                             "3 on 1 64 100", "4 off 0 60 100", "4 on 0 60 100", "6 off 0 60 100", "6 on 0 60 100",
                             "6 off 1 64 100", "6 on 1 64 100"}));
    EXPECT_EQ(playFinished, 0);
}

TEST_F(PlaybackTest, VelocityIsTheLevelLessTheAttenuationNeverBelowZero) {
    struct Case {
        int16_t level, volume;
        uint16_t velocity;
    } cases[] = {
        {100, 255, 100}, {100, 128, 0}, {200, 128, 73}, {100, 300, 100},  // above 255: no attenuation
        {255, 0, 0},     {300, 0, 45},  {0, 255, 0},    {127, 254, 126},
    };
    // The attenuation is 255 minus the volume: at volume 128 it is 127, so level 100 gives 0 and
    // level 200 gives 73; at volume 0 it is 255, so level 300 gives 45.
    for (const auto& c : cases)
        EXPECT_EQ(trackVelocity(c.level, c.volume), c.velocity) << c.level << " at " << c.volume;
    start(songData({{0, 100, {60, 0, 2, 2}}, {1, 200, {64, 0, 2, 2}}}), 128);
    run(1);
    EXPECT_EQ(gTrace, (Trace{"0 on 0 60 0", "0 on 1 64 73"})) << "velocity 0: the synthesiser's note-off";
}

TEST_F(PlaybackTest, FinishTakesEffectAtAGroupBoundaryThenTheFirstFinishingTrackEndsTheSong) {
    // Track 0's first group lasts 10 ticks and track 1's lasts 3, so the first boundary falls on
    // tick 3, where track 1 moves to note 65.
    start(songData({{0, 100, {60, 0, 10, 62, 0, 2, 2}}, {1, 100, {64, 0, 3, 65, 0, 3, 2}}}), 255, 1);
    run(1);
    command(CMD_FINISH);
    run(2);
    // After ticks 1 and 2 no group has ended, so the command is still pending and repeat is still
    // on.
    EXPECT_EQ(loadCommand(&block_), CMD_FINISH) << "no track has ended a group yet";
    EXPECT_EQ(repeatNow, 1);
    run(1);
    EXPECT_EQ(loadCommand(&block_), CMD_NONE);
    EXPECT_EQ(repeatNow, 0);
    // Without repeat, track 1's end at tick 6 (3+3) ends the song and cuts track 0's 10-tick note
    // early.
    run(6);
    EXPECT_EQ(gTrace, (Trace{"0 on 0 60 100", "0 on 1 64 100", "3 off 1 64 100", "3 on 1 65 100", "6 off 1 65 100",
                             "6 off 0 60 100"}));
    EXPECT_EQ(playFinished, 1);
}

TEST_F(PlaybackTest, StopActsAtTheNextTickAndSilencesWhatSounds) {
    start(songData({{0, 100, {60, 0, 4, 62, 0, 4, 2}}, {1, 100, {64, 0, 6, 2}}}), 255, 1);
    run(1);
    command(CMD_STOP);
    // Both notes are mid-group here, yet they are released on this very tick.
    run(1);
    EXPECT_EQ(gTrace, (Trace{"0 on 0 60 100", "0 on 1 64 100", "1 off 0 60 100", "1 off 1 64 100"}));
    EXPECT_EQ(loadCommand(&block_), CMD_NONE);
    EXPECT_EQ(playFinished, 1);
    EXPECT_EQ(playEnabled, 0);
}

// Songs where no group boundary comes for a long time, or ever: the stop
// must not wait for one.
TEST_F(PlaybackTest, StopNeedsNoGroupBoundary) {
    struct Case {
        const char* what;
        std::vector<uint8_t> song;
        int ticksBefore;
        Trace trace;
    } cases[] = {
        {"a group of 65536 ticks", songData({{0, 100, {60, 0, 0, 2}}}), 3, {"0 on 0 60 100", "3 off 0 60 100"}},
        {"a group of 127 ticks", songData({{0, 100, {60, 0, 127, 2}}}), 1, {"0 on 0 60 100", "1 off 0 60 100"}},
        {"a rest of 100 ticks", songData({{0, 100, {60, 0, 1, 0, 100, 2}}}), 5, {"0 on 0 60 100", "1 off 0 60 100"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case begins from a fresh player and trace.
        TearDown();
        SetUp();
        // Repeat is on, so only the stop can finish these songs.
        start(c.song, 255, 1);
        run(c.ticksBefore);
        ASSERT_EQ(playFinished, 0);
        command(CMD_STOP);
        run(1);
        EXPECT_EQ(gTrace, c.trace);
        EXPECT_EQ(loadCommand(&block_), CMD_NONE);
        EXPECT_EQ(playFinished, 1);
        EXPECT_EQ(playEnabled, 0);
    }
}

// A client that writes a command while the player is acting on another:
// the new one stays in the block for the next tick. It writes when the
// player sends what only the handling sends: the program changes of a
// restart, or the note-off of track 1 (channel 1, mid-group) that a volume
// change cuts.
uint8_t gLateCommand = CMD_NONE;
// Set only while the single tick under test runs; null everywhere else, so sendLateCommand then
// merely records.
PlayerControlBlock* gLateBlock = nullptr;
uint16_t sendLateCommand(uint8_t status, uint8_t d1, uint8_t d2) {
    // Fires on a program change on any channel (0xCn) or a note-off on exactly channel 1 (0x81);
    // it stores the late command, then records the message as usual.
    if (gLateBlock != nullptr && ((status & 0xF0) == 0xC0 || status == 0x81)) storeCommand(gLateBlock, gLateCommand);
    return recordMidi(status, d1, d2);
}

TEST_F(PlaybackTest, CommandSentWhileAnotherIsHandledIsKept) {
    struct Case {
        uint8_t handled, late;
        int ticksBefore;  // a volume change waits for track 0's group boundary
    } cases[] = {
        {CMD_VOLUME, CMD_STOP, 3},   {CMD_VOLUME, CMD_REPEAT, 3}, {CMD_RESTART, CMD_STOP, 1},
        {CMD_RESTART, CMD_FINISH, 1}, {CMD_RESTART, CMD_VOLUME, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.handled) + " then " + std::to_string(c.late));
        TearDown();
        SetUp();
        // Track 0 ends a group at tick 3, while track 1 holds note 64 for 10 ticks, so a volume
        // change at tick 3 cuts track 1 mid-group and sends the 0x81 note-off.
        start(songData({{0, 100, {60, 0, 3, 2}}, {1, 100, {64, 0, 10, 2}}}), 255, 1);
        run(c.ticksBefore);
        // Volume 200 and repeat 1 go in before the command, so the handling reads them;
        // volumeDefault 200 afterwards shows the first command was handled.
        storeVolume(&block_, 200);
        storeRepeat(&block_, 1);
        command(c.handled);
        gLateBlock = &block_;
        gLateCommand = c.late;
        // The late sender is hooked for exactly one tick and then replaced.
        setMidiOut(sendLateCommand);
        run(1);
        setMidiOut(recordMidi);
        gLateCommand = CMD_NONE;
        gLateBlock = nullptr;
        EXPECT_EQ(volumeDefault, 200) << "the first command was acted on";
        EXPECT_EQ(loadCommand(&block_), c.late);
    }
}

TEST_F(PlaybackTest, VolumeCommandCutsSoundingNotesAndActsFromTheNextGroup) {
    // The command comes after tick 0; track 0's boundary is at tick 2, where both sounding notes
    // are cut and 62 starts at 100-(255-200)=45. At tick 4 both tracks replay at 45.
    start(songData({{0, 100, {60, 0, 2, 62, 0, 2, 2}}, {1, 100, {64, 0, 4, 2}}}), 255, 1);
    run(1);
    storeVolume(&block_, 200);
    command(CMD_VOLUME);
    run(4);
    EXPECT_EQ(gTrace, (Trace{"0 on 0 60 100", "0 on 1 64 100", "2 off 0 60 100", "2 off 1 64 100", "2 on 0 62 45",
                             "4 off 0 62 45", "4 on 0 60 45", "4 off 1 64 45", "4 on 1 64 45"}));
    EXPECT_EQ(volumeDefault, 200);
    // -1 keeps the present volume.
    applyVolume(-1);
    EXPECT_EQ(volumeDefault, 200);
    // The stored track velocity is still 45, so -1 also left the velocity unchanged.
    EXPECT_EQ(trackStates[0].velocity, 45);
}

TEST_F(PlaybackTest, LoadingFreezesEverythingAndRestartPlaysTheNewSong) {
    // Volume 200 gives level 100 a velocity of 45.
    start(songData({{0, 100, {60, 0, 2, 2}}}), 200, 1);
    run(1);
    command(CMD_LOADING);
    run(5);
    EXPECT_EQ(gTrace, (Trace{"0 on 0 60 45"})) << "frozen: the note sounds on, nothing is stepped";
    // The 2-tick group had one tick left after tick 0, and five loading ticks did not lower it.
    EXPECT_EQ(trackStates[0].ticksLeft, 1);
    const std::vector<uint8_t> next = songData({{2, 80, {70, 0, 3, 2}}});
    // The new song is copied over the old bytes in place, so songBuffer stays valid.
    std::copy(next.begin(), next.end(), buffer_.begin());
    storeVolume(&block_, -1);
    storeRepeat(&block_, -1);
    command(CMD_RESTART);
    run(4);
    // Volume -1 keeps 200, so level 80 gives 80-(255-200)=25; repeat -1 keeps 1, so the 3-tick
    // group replays at tick 9.
    EXPECT_EQ(gTrace, (Trace{"0 on 0 60 45", "6 on 2 70 25", "9 off 2 70 25", "9 on 2 70 25"}))
        << "volume and repeat kept from before the restart";
    EXPECT_EQ(loadCommand(&block_), CMD_NONE);
    EXPECT_EQ(repeatNow, 1);
}

TEST_F(PlaybackTest, RestartRevivesAFinishedPlayerOneTickLater) {
    // One-tick group without repeat: on at tick 0, off at tick 1, finished.
    start(songData({{0, 100, {60, 0, 1, 2}}}));
    run(3);
    ASSERT_EQ(playFinished, 1);
    storeVolume(&block_, 255);
    storeRepeat(&block_, 0);
    command(CMD_RESTART);
    run(1);
    EXPECT_EQ(playFinished, 0);
    EXPECT_EQ(playEnabled, 1);
    // Tick 3 only revives the player: the trace still holds just the first on and off.
    EXPECT_EQ(gTrace.size(), 2u) << "the restart itself waits for the next tick";
    run(1);
    EXPECT_EQ(gTrace.back(), "4 on 0 60 100");
}

TEST_F(PlaybackTest, UnknownCommandByteIsClearedWithoutEffect) {
    start(songData({{0, 100, {60, 0, 1, 62, 0, 1, 2}}}), 255, 1);
    run(1);
    // 0x41 is none of the commands used in these tests.
    command(0x41);
    run(1);
    EXPECT_EQ(loadCommand(&block_), CMD_NONE);
    // Playback carries on unchanged: 60 ends its one-tick group and 62 starts.
    EXPECT_EQ(gTrace, (Trace{"0 on 0 60 100", "1 off 0 60 100", "1 on 0 62 100"}));
}

TEST_F(PlaybackTest, FirstEntryWithOffsetZeroPlaysNothingAndStopsAtOnce) {
    std::vector<uint8_t> d = songData({{0, 100, {60, 0, 2, 2}}, {1, 100, {64, 0, 2, 2}}});
    d[0] = d[1] = 0;  // entry 0: no track; entry 1 is never reached
    start(d, 255, 1);
    run(1);
    EXPECT_TRUE(gTrace.empty());
    EXPECT_EQ(playFinished, 1) << "nothing to play, even with repeat on: the player finishes and leaves";
    EXPECT_EQ(playEnabled, 0);
}

// Songs are not to be trusted: whatever the offsets and streams say, the
// player reads only within its buffer and a track that leaves it ends.
TEST_F(PlaybackTest, TracksThatLeaveTheSongDataEnd) {
    struct Case {
        const char* what;
        std::vector<uint8_t> data;
        int16_t repeat;
        Trace trace;
        bool finished;
    };
    std::vector<uint8_t> farOffset = songData({{0, 100, {60, 0, 2, 2}}, {1, 100, {64, 0, 2, 2}}});
    // Entry 0's offset bytes are overwritten with 0xF0 and 0xFF.
    farOffset[0] = 0xF0;
    farOffset[1] = 0xFF;  // entry 0 points far past the data
    const Case cases[] = {
        {"an offset outside the data", farOffset, 1,
         {"0 on 1 64 100", "2 off 1 64 100", "2 on 1 64 100", "4 off 1 64 100", "4 on 1 64 100"}, false},
        {"notes up to the end, no terminator", songData({{0, 100, {60, 61, 62}}}), 0,
         {"0 on 0 60 100", "0 on 0 61 100", "0 on 0 62 100", "0 off 0 60 100", "0 off 0 61 100", "0 off 0 62 100"},
         true},
        {"a terminator without its duration", songData({{0, 100, {60, 0}}}), 0,
         {"0 on 0 60 100", "0 off 0 60 100"}, true},
        {"a last group without the end marker", songData({{0, 100, {60, 0, 2}}}), 1,
         {"0 on 0 60 100", "2 off 0 60 100"}, true},
        {"one of two tracks runs off, the other plays on", songData({{0, 100, {64, 0, 2, 2}}, {1, 100, {60, 0}}}), 1,
         {"0 on 0 64 100", "0 on 1 60 100", "0 off 1 60 100", "2 off 0 64 100", "2 on 0 64 100", "4 off 0 64 100",
          "4 on 0 64 100"},
         false},
    };
    // The fixture already ran SetUp before the body, so the first SetUp here repeats it; TearDown
    // at the end of each case leaves the next one clean.
    for (const Case& c : cases) {
        SetUp();
        start(c.data, 255, c.repeat);
        run(5);
        EXPECT_EQ(gTrace, c.trace) << c.what;
        EXPECT_EQ(playFinished, c.finished ? 1 : 0) << c.what;
        TearDown();
    }
}

TEST_F(PlaybackTest, BytesPastTheBufferOfAnEarlierLargerSongNeverPlay) {
    // 400 bytes of 0x40 (note 64) with a one-track song written over the start; note 64 must never
    // appear in the final trace.
    std::vector<uint8_t> big(400, 0x40);  // notes everywhere
    const std::vector<uint8_t> head = songData({{0, 100, {60, 0, 2, 2}}});
    std::copy(head.begin(), head.end(), big.begin());
    start(big);
    run(3);
    // SetUp resets the player, and start then moves a new, smaller vector into buffer_, so the
    // player is given only the new 38 bytes.
    SetUp();
    start(songData({{0, 100, {61, 62}}}));  // runs off its 38 bytes; the stale copy goes on with notes
    run(2);
    EXPECT_EQ(gTrace, (Trace{"0 on 0 61 100", "0 on 0 62 100", "0 off 0 61 100", "0 off 0 62 100"}));
}

// A player installed as MELODRIX installs it: the song buffer in a handler
// image hooked to a vector of this test's own, loaded by the song changers'
// own code, and every tick followed by the idle call, as the resident
// program runs them.
class ResidentPlaybackTest : public PlaybackTest {
protected:
    void SetUp() override {
        PlaybackTest::SetUp();
        // The value includes the process id, so concurrent runs of this binary each get a
        // different one.
        setenv("VELMORA_VECTORS", ("playback-" + std::to_string(getpid())).c_str(), 1);
        pc::Profile p;
        p.clock = pc::ClockKind::Virtual;
        machine_ = std::make_unique<pc::Machine>(pc::Machine::create(p));
        // The machine is installed before any handler image is allocated; TearDown undoes this in
        // reverse: free the handler, uninstall, then destroy the machine.
        pc::installMachine(machine_.get());
    }
    void TearDown() override {
        pc::freeHandler();
        pc::installMachine(nullptr);
        machine_.reset();
        unsetenv("VELMORA_VECTORS");
        PlaybackTest::TearDown();
    }

    void install(const std::vector<uint8_t>& data, uint16_t bufferSize, int16_t repeat) {
        // The image holds the buffer offset plus the whole buffer; the sum is formed in size_t.
        image_ = pc::allocateHandler(pc::machine(), pc::kTimerTickInterrupt, kBufferOffset + size_t{bufferSize});
        // A failed ASSERT here returns only from install(), and the test goes on.
        ASSERT_TRUE(image_);
        PlayerControlBlock* block = blockOf(image_);
        std::memcpy(block->signature, kSignature, kSignatureBytes);
        block->bufferOffset = kBufferOffset;
        block->bufferSize = bufferSize;
        std::copy(data.begin(), data.end(), image_.entry + kBufferOffset);
        // The stored song length is the data's size, not the buffer's, so bytes past it are not
        // part of the song.
        setSongLength(image_, static_cast<uint16_t>(data.size()));
        controlBlock = block;
        songBuffer = image_.entry + kBufferOffset;
        songBufferSize = bufferSize;
        // The player reads the length through this pointer into the image, so setSongLength on the
        // image is what the player then sees.
        songLength = image_.entry + kSongLengthOffset;
        ASSERT_TRUE(pc::hookVector());
        playEnabled = 1;
        startSong(255, repeat);
        repeatDefault = static_cast<uint8_t>(repeat);
    }
    // A song change as MELODRIX and TQLIBX make it; false when refused.
    bool change(std::vector<uint8_t> data, int16_t repeat = -1) {
        // Volume -1 keeps the present volume, and repeat defaults to -1 to keep it as well.
        storeVolume(blockOf(image_), -1);
        storeRepeat(blockOf(image_), repeat);
        // fmemopen serves the by-value vector as a file; the vector outlives the stream, which is
        // closed before returning.
        std::FILE* f = fmemopen(data.data(), data.size(), "rb");
        const bool loaded = loadSong(image_, f, static_cast<uint16_t>(data.size()));
        std::fclose(f);
        return loaded;
    }
    // Ticks, each followed by the idle call.
    void step(int ticks) {
        for (int i = 0; i < ticks; ++i) {
            // run(1) advances gTick, so idle calls do not shift the tick stamps.
            run(1);
            dosIdle();
        }
    }
    // The player claims its leave by writing kPlayerLeaving into the command slot.
    bool leaving() { return loadCommand(blockOf(image_)) == kPlayerLeaving; }

    std::unique_ptr<pc::Machine> machine_;
    pc::HandlerImage image_;
};

TEST_F(ResidentPlaybackTest, AChangeToAShorterSongPlaysNoByteOfTheOldOne) {
    std::vector<uint8_t> old = songData({{0, 100, repeated(64, 2, 40)}});  // 157 bytes of note groups
    // The 300-byte buffer has room for the old song, so its groups stay in the buffer past a
    // shorter song.
    install(old, 300, 1);
    step(3);
    // Only what happens after the change is checked; ticks 0 to 2 are dropped.
    gTrace.clear();
    // 38 bytes: a chord that runs off the song's end, where the old song's groups lie in the buffer.
    ASSERT_TRUE(change(songData({{0, 100, {61, 62}}})));
    step(3);
    EXPECT_EQ(gTrace, (Trace{"3 on 0 61 100", "3 on 0 62 100", "3 off 0 61 100", "3 off 0 62 100"}))
        << "the restart's reset cuts the old note; the chord is released where its song ends";
    EXPECT_EQ(playFinished, 1) << "the only track ran off its song";
    EXPECT_TRUE(leaving());
    EXPECT_TRUE(std::all_of(songBuffer + 38, songBuffer + 300, [](uint8_t b) { return b == 0; }))
        << "the rest of the buffer is cleared at the load";
}

TEST_F(ResidentPlaybackTest, APlayerWithNothingLeftToPlayLeaves) {
    std::vector<uint8_t> noTrack = songData({{0, 100, {60, 0, 2, 2}}});
    noTrack[0] = noTrack[1] = 0;
    struct Case {
        const char* what;
        std::vector<uint8_t> song;
        int ticks;  // until it leaves
    } cases[] = {
        {"no playable track", noTrack, 1},
        {"a last group without the end marker", songData({{0, 100, {60, 0, 2}}}), 3},
        {"a stream that runs off mid-group", songData({{0, 100, {60, 0, 2, 62}}}), 3},
    };
    // Each case gets a fresh machine and handler.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        install(c.song, 100, 1);  // the buffer is larger: zeros follow the song
        // For the end-marker cases the group ends at tick 2, so the player still stays after ticks
        // 0 and 1, and the leave comes with the third tick's idle call.
        step(c.ticks - 1);
        EXPECT_FALSE(leaving());
        step(1);
        EXPECT_EQ(playFinished, 1);
        EXPECT_TRUE(leaving());
    }
}

// A song change that meets the player's last tick: whenever its load and
// restart fall around the tick that ends the song and the idle call after
// it, the new song plays; once the player has claimed its leave, the change
// is refused and leaves the buffer alone.
TEST_F(ResidentPlaybackTest, ASongChangeAroundTheLastTickIsPlayedOrRefused) {
    const std::vector<uint8_t> last = songData({{0, 100, {60, 0, 2, 2}}});  // ends at tick 2
    const std::vector<uint8_t> next = songData({{1, 90, repeated(70, 3, 4)}});
    enum When { BetweenTickAndIdle, LoadingBeforeIdleRestartAfter, AfterTheIdle };
    for (When when : {BetweenTickAndIdle, LoadingBeforeIdleRestartAfter, AfterTheIdle}) {
        // The case shows as its enum number.
        SCOPED_TRACE(when);
        TearDown();
        SetUp();
        install(last, 100, 0);
        // Ticks 0 and 1, each with its idle call; the tick that ends the song then runs without
        // one.
        step(2);
        run(1);  // tick 2: the song ends
        ASSERT_EQ(playFinished, 1);
        if (when == BetweenTickAndIdle) {
            ASSERT_TRUE(change(next));
            dosIdle();
        } else if (when == LoadingBeforeIdleRestartAfter) {
            storeVolume(blockOf(image_), -1);
            storeRepeat(blockOf(image_), -1);
            // Posting must succeed, since the player has not claimed its leave yet.
            ASSERT_TRUE(postCommand(blockOf(image_), CMD_LOADING));
            dosIdle();
            EXPECT_FALSE(leaving()) << "a load under way keeps the player";
            std::copy(next.begin(), next.end(), songBuffer);
            setSongLength(image_, static_cast<uint16_t>(next.size()));
            // Stored directly, as the load is already under way.
            storeCommand(blockOf(image_), CMD_RESTART);
        } else {
            dosIdle();
            ASSERT_TRUE(leaving());
            EXPECT_FALSE(change(next));
            EXPECT_FALSE(postCommand(blockOf(image_), CMD_VOLUME));
            EXPECT_TRUE(std::equal(last.begin(), last.end(), songBuffer)) << "nothing loaded into a leaving player";
            continue;
        }
        EXPECT_FALSE(leaving());
        // Ticks 3 to 5: tick 3 only revives the finished player, so the new song first sounds at
        // tick 4.
        step(3);
        EXPECT_FALSE(leaving());
        EXPECT_EQ(playFinished, 0);
        EXPECT_EQ(gTrace, (Trace{"0 on 0 60 100", "2 off 0 60 100", "4 on 1 70 90"})) << "revived, then restarted";
    }
}

TEST_F(PlaybackTest, RandomSongsAndCommandsStayInsideTheirData) {
    // A fixed seed makes every run replay the same 1500 songs and commands.
    std::mt19937 rng(12345);
    const uint8_t commands[] = {CMD_NONE, CMD_STOP, CMD_FINISH, CMD_REPEAT, CMD_VOLUME, CMD_RESTART, 0x99};
    for (int song = 0; song < 1500; ++song) {
        SetUp();
        std::vector<uint8_t> d(36 + rng() % 200);
        // Each byte has a one in four chance of being 0 to 3, which are the values the tests above
        // use as terminators and end markers; other bytes are random.
        for (auto& b : d) b = static_cast<uint8_t>(rng() % 4 == 0 ? rng() % 4 : rng());
        // Volume runs over 0 to 299, so values above 255 are covered; repeat is 0 or 1.
        start(d, static_cast<int16_t>(rng() % 300), static_cast<int16_t>(rng() % 2));
        for (int t = 0; t < 60; ++t) {
            // On about one tick in eight a command is posted with random volume and repeat; 0x99
            // is an unknown byte.
            if (rng() % 8 == 0) {
                storeVolume(&block_, static_cast<int16_t>(rng()));
                storeRepeat(&block_, static_cast<int16_t>(rng()));
                command(commands[rng() % 7]);
            }
            const size_t before = gTrace.size();
            run(1);
            // The difference is unsigned, but the trace only grows. One tick may send at most two
            // messages per data byte.
            ASSERT_LE(gTrace.size() - before, 2 * d.size()) << "song " << song;
        }
        for (const std::string& m : gTrace) {
            // The substring starts at the third space: for "12 on 3 64 100" it is " 64 100", and
            // stoi skips the space and reads 64.
            const int note = std::stoi(m.substr(m.find(' ', m.find(' ', m.find(' ') + 1) + 1)));
            // No note below 2 or above 127 is ever sent, whatever bytes the song holds.
            ASSERT_TRUE(note >= 2 && note <= 127) << m;
        }
        TearDown();
    }
}

}  // namespace
