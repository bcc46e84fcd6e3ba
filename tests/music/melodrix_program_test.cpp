// MELODRIX and TQLIBX run as a user and the show runner run them: headless,
// the resident player in the background, its sound in a WAV file. With the
// virtual clock and one machine (the client program TQCLIENT starting the
// player) every run gives the same sound to the sample.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <thread>

#include "tests/music/audio_check.h"
#include "tests/music/song_fixture.h"
#include "tests/support/program_run.h"
#include "tests/support/resident_vector.h"

namespace {

namespace fs = std::filesystem;
using velmora::test::kHeadless;
using velmora::test::oplNoteHz;
using velmora::test::pitchOf;
using velmora::test::ProgramRun;
using velmora::test::readFile;
using velmora::test::readWav;
using velmora::test::repeated;
using velmora::test::rmsOf;
using velmora::test::songData;
using velmora::test::Wav;
using velmora::test::writeSyp;

const std::string kMelodrix = std::string(VELMORA_DIST_DIR) + "/MELODRIX";
const double kA4 = oplNoteHz(0x241, 4);  // note 69
const double kE5 = oplNoteHz(0x1B0, 5);  // note 76

const std::string kBanner =
    "The Melodrix, Ver 1.0\n"
    "FM music from the timer tick, for the Velmora screen shows.\n"
    "\n"
    "SYNTAX: MELODRIX [FILENAME.SYP] [SWITCHES]\n"
    "SWITCHES: /?           Help\n"
    "          /R           Repeat\n"
    "          /Q           Quit\n"
    "          /F           Finish and quit\n"
    "          /V:(0-255)   Volume\n"
    "          /M           Message suppress\n"
    "          /B:(0-60000) Music buffer size\n"
    "          /A           Must use if called from WITHIN a Application\n"
    "          /S:TEXT      Text for setup program\n";

class MelodrixProgramTest : public velmora::test::ProgramDir {
protected:
    void SetUp() override {
        ProgramDir::SetUp();
        tag_ = "t" + std::to_string(getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        vector_ = "/dev/shm/velmora-" + std::to_string(getuid()) + "-" + tag_ + "-int1C";
        // Note 69 for 5.5 s in groups of four ticks; note 76 likewise; a short one.
        writeSyp(path("FIRST.SYP"), songData({{0, 250, repeated(69, 4, 25)}}));
        writeSyp(path("SECOND.SYP"), songData({{0, 250, repeated(76, 4, 25)}}));
        writeSyp(path("SHORT.SYP"), songData({{0, 120, {69, 0, 6, 2}}}));
    }
    void TearDown() override {
        // A test that failed half-way may leave its player behind.
        const int pid = residentPid();
        if (pid > 0) kill(pid, SIGKILL);
        fs::remove(vector_);
        ProgramDir::TearDown();
    }

    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    std::string env(const std::string& machine = "audio=wav:music.wav") const {
        return kHeadless + " VELMORA_VECTORS=" + tag_ + " VELMORA_MACHINE='" + machine + "'";
    }
    ProgramRun melodrix(const std::string& args, const std::string& environment) {
        return run(kMelodrix, environment, "", args);
    }
    // TQCLIENT's steps in one machine; CLIENT.LOG holds what they said.
    std::string client(const std::string& steps, const std::string& environment, const std::string& morePath = "") {
        fs::remove(dir_ / "CLIENT.LOG");
        const std::string path = " PATH='" + morePath + (morePath.empty() ? "" : ":") + VELMORA_DIST_DIR "':\"$PATH\"";
        const ProgramRun r = run(TQCLIENT_PATH, environment + path, "", steps);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return readFile(dir_ / "CLIENT.LOG");
    }
    bool vectorExists() const { return fs::exists(vector_); }
    int residentPid() const { return velmora::test::residentPlayerPid(vector_); }
    // Waits (real time) until the vector is gone, as a shell user would.
    bool waitUntilGone(int seconds = 20) const {
        for (int i = 0; i < seconds * 100 && vectorExists(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return !vectorExists();
    }
    static bool processGone(int pid) {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string all((std::istreambuf_iterator<char>(stat)), {});
        const auto paren = all.rfind(')');
        return all.empty() || (paren != std::string::npos && paren + 2 < all.size() && all[paren + 2] == 'Z');
    }

    std::string tag_, vector_;
};

size_t at(double seconds) { return static_cast<size_t>(seconds * 44100); }

// Takes the machine times out of a client log ("after N ms" becomes
// "after _ ms") and returns them in order.
std::vector<int> takeTimes(std::string& log) {
    std::vector<int> times;
    for (size_t p = log.find("after "); p != std::string::npos; p = log.find("after ", p + 1)) {
        const size_t digits = p + 6, end = log.find(" ms", digits);
        if (end == std::string::npos) break;
        times.push_back(std::stoi(log.substr(digits, end - digits)));
        log.replace(digits, end - digits, "_");
    }
    return times;
}

TEST_F(MelodrixProgramTest, InstallChangeVolumeRepeatQuitOnOneMachineSoundTheSameEveryRun) {
    const std::string steps =
        "run:MELODRIX.EXE+first wait:1500 run:MELODRIX.EXE+second.syp wait:1500 run:MELODRIX.EXE+/V:100 wait:1000 "
        "run:MELODRIX.EXE+/R wait:500 run:MELODRIX.EXE+/Q gone inmem";
    const std::string firstLog = client(steps, env());
    std::string log = firstLog;
    const std::vector<int> times = takeTimes(log);
    EXPECT_EQ(log, kBanner + "\nPlaying FIRST.SYP\nexit 0 after _ ms\n" +  //
                       kBanner + "\nMusic Changed\nexit 0 after _ ms\n" +    //
                       kBanner + "\nVolume Changed\nexit 0 after _ ms\n" +   //
                       kBanner + "\nRepeat Flag Set\nexit 0 after _ ms\n" +  //
                       kBanner + "\nMusic Stopped\nexit 0 after _ ms\n" +    //
                       "gone after _ ms\nnone\n");
    ASSERT_EQ(times.size(), 6u);
    EXPECT_LE(times[0], 20) << "installing returns at once";
    for (int i = 1; i < 5; ++i) EXPECT_LE(times[i], 1) << "a control command returns at once";
    EXPECT_LE(times[5], 55 + 1) << "the player stops at its next tick, within a group of four ticks";
    EXPECT_FALSE(vectorExists());

    Wav wav;
    ASSERT_TRUE(readWav(path("music.wav"), wav));
    EXPECT_EQ(wav.declaredBytes, wav.samples.size() * 2);
    // 4.5 s of music (the stop cuts the sounding group at the next tick),
    // then half a second of release.
    EXPECT_NEAR(wav.samples.size() / 44100.0, 5.0, 0.1);
    const int16_t* s = wav.samples.data();
    EXPECT_NEAR(pitchOf(s + at(0.2), at(1.0), 44100), kA4, 2.0) << "the first song";
    EXPECT_NEAR(pitchOf(s + at(1.8), at(1.0), 44100), kE5, 2.0) << "the second song";
    const double loud = rmsOf(s + at(2.0), at(0.9)), soft = rmsOf(s + at(3.3), at(0.9));
    EXPECT_GT(loud, 500);
    EXPECT_LT(soft, 0.8 * loud) << "volume 100 takes a track level of 250 down to 95";
    EXPECT_GT(soft, 0.3 * loud);
    EXPECT_LT(rmsOf(s + wav.samples.size() - at(0.05), at(0.05)), 50) << "released to silence at the end";

    const std::string first = readFile(dir_ / "music.wav");
    EXPECT_EQ(client(steps, env()), firstLog);
    EXPECT_TRUE(readFile(dir_ / "music.wav") == first) << "the same steps give the same sound";
}

TEST_F(MelodrixProgramTest, RepeatSwitchKeepsASongGoingPastItsEnd) {
    // SHORT.SYP lasts six ticks: alone it ends at once; /R makes it loop
    // from its first group's end on, until it is stopped.
    std::string log = client("run:MELODRIX.EXE+short+/M wait:2000 inmem", env("audio=none"));
    takeTimes(log);
    EXPECT_EQ(log, "exit 0 after _ ms\nnone\n");
    log = client("run:MELODRIX.EXE+short+/M run:MELODRIX.EXE+/R+/M wait:2000 inmem off", env("audio=none"));
    takeTimes(log);
    EXPECT_EQ(log, "exit 0 after _ ms\nexit 0 after _ ms\nplayer\ntq_off 0\n");
}

TEST_F(MelodrixProgramTest, StopReachesAPlayerInALongGroup) {
    writeSyp(path("LONG.SYP"), songData({{0, 120, {69, 0, 0, 2}}}));  // duration 0: 65536 ticks
    struct Case {
        std::string stop, stopLog;
    } cases[] = {
        {"run:MELODRIX.EXE+/Q+/M gone", "exit 0 after _ ms\ngone after _ ms\n"},
        {"off", "tq_off 0\n"},
    };
    for (const Case& c : cases) {
        std::string log = client("run:MELODRIX.EXE+long+/R+/M wait:300 inmem " + c.stop + " inmem", env("audio=none"));
        const std::vector<int> times = takeTimes(log);
        EXPECT_EQ(log, "exit 0 after _ ms\nplayer\n" + c.stopLog + "none\n") << c.stop;
        if (c.stop != "off") {
            ASSERT_EQ(times.size(), 3u);
            EXPECT_LE(times[2], 2 * 55 + 1) << "the stop acts at the player's next tick";
        }
        EXPECT_FALSE(vectorExists()) << c.stop;
    }
}

// A player whose song has nothing left to play leaves as a finished one
// does, repeat or not, instead of staying resident in silence.
TEST_F(MelodrixProgramTest, APlayerWithNothingLeftToPlayLeavesByItself) {
    std::vector<uint8_t> empty = songData({{0, 120, {69, 0, 4, 2}}});
    empty[0] = empty[1] = 0;  // no track to play
    writeSyp(path("EMPTY.SYP"), empty);
    writeSyp(path("NOEND.SYP"), songData({{0, 120, {69, 0, 4}}}));  // its buffer holds zeros past the song
    for (const std::string song : {"empty", "noend"}) {
        std::string log = client("run:MELODRIX.EXE+" + song + "+/R+/M wait:1000 inmem", env("audio=none"));
        takeTimes(log);
        EXPECT_EQ(log, "exit 0 after _ ms\nnone\n") << song;
        EXPECT_FALSE(vectorExists()) << song;
    }
}

// The buffer keeps the size of the first song; a shorter one loaded into it
// plays its own bytes only. HALF.SYP's one group runs off its end, where the
// first song's groups of note 69 lie in the buffer: the track ends there,
// and with it the song.
TEST_F(MelodrixProgramTest, AChangeToAShorterSongPlaysOnlyThatSong) {
    writeSyp(path("HALF.SYP"), songData({{0, 250, {76, 0, 4}}}));
    struct Case {
        std::string change, said;
    } cases[] = {{"run:MELODRIX.EXE+half+/M", "exit 0 after _ ms\n"}, {"play:half:255:1", "tq_play 0\n"}};
    for (const auto& [change, said] : cases) {
        std::string log = client("run:MELODRIX.EXE+first+/R+/M wait:1000 " + change + " wait:1000 inmem", env());
        takeTimes(log);
        EXPECT_EQ(log, "exit 0 after _ ms\n" + said + "none\n") << change << ": the player has left";
        Wav wav;
        ASSERT_TRUE(readWav(path("music.wav"), wav));
        const int16_t* s = wav.samples.data();
        EXPECT_NEAR(pitchOf(s + at(0.2), at(0.5), 44100), kA4, 2.0) << change;
        EXPECT_NEAR(pitchOf(s + at(1.02), at(0.18), 44100), kE5, 2.0) << change << ": the new song";
        EXPECT_LT(wav.samples.size(), at(1.8)) << change << ": four ticks of it, then half a second of release";
    }
}

TEST_F(MelodrixProgramTest, ClientLibraryStartsChangesAndStopsThePlayer) {
    const std::string log = client(
        "inmem off play:first.syp:255:1 wait:800 inmem block play:second:200:1 wait:400 block volume:60 finish repeat "
        "wait:300 off inmem off finish repeat volume:5",
        env());
    EXPECT_EQ(log,
              "none\ntq_off 1\n"
              "tq_play 0\nplayer\ncommand 0 offset 64 size 168 volume 0 repeat 0\n"  // 112 data bytes, half again
              "tq_play 0\ncommand 0 offset 64 size 168 volume 200 repeat 1\n"
              "tq_volume 0\ntq_finish 0\ntq_repeat 0\n"
              "tq_off 0\nnone\ntq_off 1\ntq_finish 1\ntq_repeat 1\ntq_volume 1\n");
    Wav wav;
    ASSERT_TRUE(readWav(path("music.wav"), wav));
    EXPECT_NEAR(pitchOf(wav.samples.data() + at(0.2), at(0.5), 44100), kA4, 2.0);
    EXPECT_NEAR(pitchOf(wav.samples.data() + at(0.9), at(0.2), 44100), kE5, 2.0);
}

TEST_F(MelodrixProgramTest, ClientSongNamesAreCutToEightCharactersAndKeepTheirCase) {
    writeSyp(path("LONGSONG.SYP"), songData({{0, 120, {69, 0, 4, 2}}}));
    writeSyp(path("tune.SYP"), songData({{0, 120, {69, 0, 4, 2}}}));
    struct Case {
        std::string name, result;
    } cases[] = {{"LONGSONGNAME.SYP", "tq_play 0\n"}, {"tune", "tq_play 0\n"}, {"tune.mid", "tq_play 0\n"}};
    for (const auto& c : cases) {
        // Repeat off: the song plays its 4 ticks and the player goes.
        EXPECT_EQ(client("play:" + c.name + ":255:0 wait:1000 inmem", env("audio=none")), c.result + "none\n")
            << c.name;
    }
    // A resident player refuses what is missing, not a song, or too big; the old song plays on.
    writeSyp(path("NOTSONG.SYP"), songData({{0, 120, {69, 0, 4, 2}}}), "XYZ");
    writeSyp(path("BIG.SYP"), songData({{0, 120, repeated(69, 4, 2000)}}));
    EXPECT_EQ(client("play:first:255:1 play:missing:10:1 play:notsong:20:1 play:big:30:0 block off",
                     env("audio=none")),
              "tq_play 0\ntq_play 1\ntq_play 1\ntq_play 1\ncommand 0 offset 64 size 168 volume 30 repeat 0\n"
              "tq_off 0\n");
}

TEST_F(MelodrixProgramTest, ControlSwitchesWithAResidentPlayerFollowTheirPrecedence) {
    writeSyp(path("BIG.SYP"), songData({{0, 120, repeated(69, 4, 2000)}}));
    writeSyp(path("NOTSONG.SYP"), songData({{0, 120, {69, 0, 4, 2}}}), "XYZ");
    struct Case {
        std::string args, message;
    } cases[] = {
        {"/F+/Q", "Finishing Music"},
        {"/q+/r", "Music Stopped"},
        {"second+/R+/V:10", "Music Changed"},
        {"/V:10+/R", "Repeat Flag Set"},
        {"/v:300", "Volume Changed"},
        {"/B:500", "Invalid time to use switch"},
        {"/S:text", "Invalid time to use switch"},
        {"/A", "No valid parameters given"},
        {"", "No valid parameters given"},
        {"missing", "MISSING.SYP not found"},
        {"notsong", "File NOT valid *.SYP file"},
        {"big", "Error: File Larger than Working Buffer Size"},
    };
    for (const auto& c : cases) {
        std::string log = client("run:MELODRIX.EXE+first+/R+/M run:MELODRIX.EXE+" + c.args + " off", env("audio=none"));
        takeTimes(log);
        EXPECT_EQ(log, "exit 0 after _ ms\n" + kBanner + "\n" + c.message + "\nexit 0 after _ ms\ntq_off 0\n")
            << c.args;
    }
    // Under /M nothing at all is said.
    std::string log = client("run:MELODRIX.EXE+first+/R+/M run:MELODRIX.EXE+/V:9+/M off", env("audio=none"));
    takeTimes(log);
    EXPECT_EQ(log, "exit 0 after _ ms\nexit 0 after _ ms\ntq_off 0\n");
}

TEST_F(MelodrixProgramTest, WithoutAResidentPlayerTheSwitchesAloneSayWhatIsMissing) {
    std::ofstream(path("TINY.SYP"), std::ios::binary) << "TQZ tiny";
    struct Case {
        std::string args;
        int exitCode;
        std::string out;
    } cases[] = {
        {"/R", 0, kBanner + "\nFILENAME not given\n"},
        {"/V:100", 0, kBanner + "\nFILENAME not given\n"},
        {"/S:Hello there song", 0, kBanner + "\nFILENAME not given\n"},
        {"/Q", 0, kBanner},
        {"/Q /M", 0, ""},
        {"/F", 1, kBanner + "\nError: No Song Playing or TSR is loaded on top of Melodrix\n"},
        {"/?", 0, kBanner},
        {"/? /M /R", 0, kBanner},
        {"missing", 0, kBanner + "\nMISSING.SYP not found\n"},
        {"tiny", 0, kBanner + "\nMemory allocation error\n"},  // shorter than its header: the length wraps
    };
    for (const auto& c : cases) {
        const ProgramRun r = melodrix(c.args, env("audio=none"));
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args;
        EXPECT_EQ(r.out, c.out) << c.args;
        EXPECT_FALSE(vectorExists()) << c.args;
    }
}

TEST_F(MelodrixProgramTest, FinishIsIgnoredUnderMessageSuppressAndTheSongPlaysToItsEnd) {
    const ProgramRun r = melodrix("short /F /M", env());
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "");
    // The host has ended: the player runs the machine's clock on to the song's end by itself.
    ASSERT_TRUE(waitUntilGone());
    Wav wav;
    ASSERT_TRUE(readWav(path("music.wav"), wav));
    EXPECT_NEAR(wav.samples.size() / 44100.0, 6 * 0.0549 + 0.5, 0.06);
    EXPECT_NEAR(pitchOf(wav.samples.data() + at(0.05), at(0.2), 44100), kA4, 2.0);
}

TEST_F(MelodrixProgramTest, NoSoundCardMeansNothingStaysResident) {
    struct Case {
        std::string args, machine, env, out;
    } cases[] = {
        // No BLASTER, no sound.cfg: the set-up program is looked for (there is none), then 220h is tried.
        {"first", "sb=none audio=none", "", kBanner + "\nBad command or file name\nUnable to Setup Sound Blaster\n"},
        // The same under /M, where /S: still asks for the set-up program: not a word.
        {"first /M /S:x", "sb=none audio=none", "", ""},
        // The card is at 220h, the variable says 240h.
        {"first", "audio=none", "BLASTER='A240 I5 D1 T3'", kBanner + "\nUnable to Setup Sound Blaster\n"},
    };
    for (const auto& c : cases) {
        const ProgramRun r = melodrix(c.args, env(c.machine) + " " + c.env);
        EXPECT_EQ(r.exitCode, 0) << c.args;
        EXPECT_EQ(r.out, c.out) << c.args << " " << c.machine;
        EXPECT_FALSE(vectorExists());
    }
    // A BLASTER value with a bad port falls back to sound.cfg, here pointing at the card.
    std::ofstream(path("SOUND.CFG"), std::ios::binary).write("\x20\x02\x05\x00\x01\x00\x03\x00", 8);
    const std::string real = "VELMORA_DISPLAY=headless VELMORA_VECTORS=" + tag_ + " VELMORA_MACHINE=audio=none";
    const ProgramRun r = melodrix("first /R", real + " BLASTER='A300 I5 D1'");
    EXPECT_EQ(r.out, kBanner + "\nPlaying FIRST.SYP\n");
    EXPECT_TRUE(vectorExists());
}

// Started from a shell where there is no display and none is asked for:
// the player never draws, so it needs no window.
TEST_F(MelodrixProgramTest, RunsWhereThereIsNoDisplay) {
    const std::string noDisplay =
        "-u WAYLAND_DISPLAY -u VELMORA_DISPLAY VELMORA_CLOCK=virtual VELMORA_VECTORS=" + tag_ +
        " VELMORA_MACHINE=audio=wav:music.wav";
    const ProgramRun r = melodrix("short", noDisplay);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, kBanner + "\nPlaying SHORT.SYP\n");
    ASSERT_TRUE(waitUntilGone());
    Wav wav;
    ASSERT_TRUE(readWav(path("music.wav"), wav));
    EXPECT_NEAR(pitchOf(wav.samples.data() + at(0.05), at(0.2), 44100), kA4, 2.0);
}

// Separate shell commands, real clock: the player outlives the command that
// installed it and is found by the next, as on a DOS prompt.
TEST_F(MelodrixProgramTest, LaterCommandsFromTheShellFindTheResidentPlayer) {
    const std::string real = "VELMORA_DISPLAY=headless VELMORA_VECTORS=" + tag_ + " VELMORA_MACHINE=audio=none";
    EXPECT_EQ(melodrix("first /R", real).out, kBanner + "\nPlaying FIRST.SYP\n");
    ASSERT_TRUE(vectorExists());
    const int pid = residentPid();
    struct stat st{};
    ASSERT_EQ(stat(vector_.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "the user's alone";
    EXPECT_EQ(melodrix("second", real).out, kBanner + "\nMusic Changed\n");
    EXPECT_EQ(melodrix("/V:100", real).out, kBanner + "\nVolume Changed\n");
    EXPECT_EQ(melodrix("/Q", real).out, kBanner + "\nMusic Stopped\n");
    ASSERT_TRUE(waitUntilGone());
    for (int i = 0; i < 200 && !processGone(pid); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(processGone(pid));
    EXPECT_EQ(melodrix("/Q", real).out, kBanner) << "nothing resident any more";
}

TEST_F(MelodrixProgramTest, APlayerThatDiedIsTreatedAsAbsent) {
    const std::string real = "VELMORA_DISPLAY=headless VELMORA_VECTORS=" + tag_ + " VELMORA_MACHINE=audio=none";
    EXPECT_EQ(melodrix("first /R", real).out, kBanner + "\nPlaying FIRST.SYP\n");
    const int pid = residentPid();
    ASSERT_GT(pid, 0);
    ASSERT_EQ(kill(pid, SIGKILL), 0);
    for (int i = 0; i < 200 && !processGone(pid); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(vectorExists()) << "a killed player leaves its object behind";
    // tq_off returns at once instead of waiting for a player that will never go.
    EXPECT_EQ(client("off inmem", real), "tq_off 1\nnone\n");
    EXPECT_FALSE(vectorExists()) << "the stale object is removed";
    // And a new player installs in its place.
    EXPECT_EQ(melodrix("first /R", real).out, kBanner + "\nPlaying FIRST.SYP\n");
    EXPECT_NE(residentPid(), pid);
    EXPECT_EQ(client("off", real), "tq_off 0\n");
}

TEST_F(MelodrixProgramTest, ObjectsThatAreNotTheUsersAloneAreLeftAlone) {
    // Another's object, or the user's with looser permissions, is no player of ours.
    std::ofstream(vector_) << std::string(300, 'x');
    ASSERT_EQ(chmod(vector_.c_str(), 0644), 0);
    const std::string real = "VELMORA_DISPLAY=headless VELMORA_VECTORS=" + tag_ + " VELMORA_MACHINE=audio=none";
    EXPECT_EQ(client("inmem off", real), "none\ntq_off 1\n");
    EXPECT_EQ(melodrix("first", real).out, kBanner + "\nUnable to Setup Sound Blaster\n");
    EXPECT_TRUE(vectorExists());
}

TEST_F(MelodrixProgramTest, ScribbledBufferFieldsNeverMoveWritesOutsideThePlayer) {
    // A client that wrote nonsense into the block's buffer fields: loads that
    // would land outside the player's image are refused, and the player
    // itself never reads beyond the buffer it chose.
    const std::string log = client(
        "play:first:255:1 scribble:65000:60000 play:second:255:1 run:MELODRIX.EXE+second+/V:200 "
        "scribble:64:60000 play:second:200:1 wait:500 off",
        env());
    EXPECT_EQ(log, "tq_play 0\ntq_play 1\n" + kBanner + "\nError: File Larger than Working Buffer Size\n" +
                       "exit 0 after 0 ms\ntq_play 0\ntq_off 0\n");
    Wav wav;
    ASSERT_TRUE(readWav(path("music.wav"), wav));
    EXPECT_NEAR(pitchOf(wav.samples.data() + at(0.2), at(0.3), 44100), kE5, 2.0)
        << "within the image the load goes through";
}

TEST_F(MelodrixProgramTest, SetupRunsOnlyWhenForcedOrWithoutSoundCfg) {
    // A stand-in for the outside set-up program: notes that it ran, writes what it is given.
    const fs::path bin = dir_ / "bin";
    fs::create_directories(bin);
    std::ofstream(bin / "setup") << "#!/bin/sh\necho ran >> SETUP.RAN\n"
                                    "[ -n \"$1\" ] && printf \"$1\" > SOUND.CFG\nexit 0\n";
    fs::permissions(bin / "setup", fs::perms::owner_all);

    struct Case {
        std::string steps;
        std::string soundCfg;  // before; empty = none
        std::string log;
        bool ran;
    } cases[] = {
        {"setup:x:0", std::string("\x20\x02\x05\x00", 4) + std::string(4, '\0'), "tq_setup 0\n", false},
        {"setup:x:0", std::string(8, '\0'), "tq_setup 2\n", false},
        {"'setup:\\040\\002\\005\\000:1'", std::string(8, '\0'), "tq_setup 0\n", true},  // forced: rewritten
        {"setup::0", "", "tq_setup 1\n", true},  // it ran, left no file
        {"'setup:\\0\\0\\0\\0:0'", "", "tq_setup 2\n", true},
    };
    for (const auto& c : cases) {
        fs::remove(dir_ / "SOUND.CFG");
        fs::remove(dir_ / "SETUP.RAN");
        if (!c.soundCfg.empty()) std::ofstream(dir_ / "SOUND.CFG", std::ios::binary) << c.soundCfg;
        EXPECT_EQ(client(c.steps, env("audio=none"), bin.string()), c.log) << c.steps;
        EXPECT_EQ(fs::exists(dir_ / "SETUP.RAN"), c.ran) << c.steps;
    }
    EXPECT_EQ(client("setup:x:1", env("audio=none")), "tq_setup 1\n") << "no set-up program anywhere";
}

}  // namespace
