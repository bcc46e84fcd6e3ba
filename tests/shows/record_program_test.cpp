// Recordings of shows to video, as `./velmora.sh record` makes them: the
// picture against screenshots at the same machine times, and the sound of
// the resident player that Serenade starts against the WAV file it writes.
#include <signal.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "tests/music/audio_check.h"
#include "tests/music/song_fixture.h"
#include "tests/shows/show_program.h"
#include "tests/support/gif_read.h"
#include "tests/support/resident_vector.h"
#include "tests/support/video_read.h"

// The configuration library reports through its program's errorMsg; the
// settings files here are always whole.
int errorMsg(const char*) { return 0; }
void abortprogram() { std::abort(); }

namespace {

namespace fs = std::filesystem;
using namespace velmora::test;

class RecordShow : public ShowProgram {
protected:
    void SetUp() override {
        ShowProgram::SetUp();
        setUpWith({"byte1.bif", "planets.bif", "weavepat.bif", "GREENSL.SYP"});
        tag_ = "r" + std::to_string(getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        vector_ = "/dev/shm/velmora-" + std::to_string(getuid()) + "-" + tag_ + "-int1C";
    }
    void TearDown() override {
        if (const int pid = velmora::test::residentPlayerPid(vector_); pid > 0) kill(pid, SIGKILL);
        fs::remove(vector_);
        ShowProgram::TearDown();
    }
    std::string env(const std::string& machine) const {
        return kHeadless + " VELMORA_VECTORS=" + tag_ + " VELMORA_MACHINE='" + machine + "'";
    }
    // Mean difference per colour component between a video picture and a
    // screenshot, the video's pixels sampled at the middle of each enlarged one.
    static double meanError(const std::vector<uint32_t>& video, int videoW, int scale, const Picture& shot) {
        double sum = 0;
        for (int y = 0; y < shot.height; ++y)
            for (int x = 0; x < shot.width; ++x) {
                const uint32_t v = video[static_cast<size_t>((y * scale + scale / 2) * videoW + x * scale + scale / 2)];
                const uint32_t s = shot.at(x, y);
                for (int k = 0; k < 24; k += 8)
                    sum += std::abs(static_cast<int>(v >> k & 0xFF) - static_cast<int>(s >> k & 0xFF));
            }
        return sum / (3.0 * shot.width * shot.height);
    }

    std::string tag_, vector_;
};

TEST_F(RecordShow, VideoFramesMatchTheScreenshotsAtTheSameTimes) {
    struct Case {
        std::string file, codec;
    } cases[] = {{"m.mp4", "h264"}, {"m.webm", "vp9"}};
    for (const auto& c : cases) {
        const ProgramRun r = velmora4Args("--record=" + c.file + " --record-seconds=2 M",
                                          "500 shot a.png\n1000 shot b.png\n1500 shot c.png\n", env("audio=none"));
        ASSERT_EQ(r.exitCode, 0) << r.err;
        Video v;
        ASSERT_TRUE(readVideo((dir_ / c.file).string(), {500, 1000, 1500}, v)) << c.file;
        // 640x480 twice as large; square pixels are 4:3 already.
        EXPECT_EQ(v.width, 1280) << c.file;
        EXPECT_EQ(v.height, 960) << c.file;
        EXPECT_EQ(v.sampleAspect.num, v.sampleAspect.den) << c.file;
        // The show draws every frame, 60 a second, after three frames of the
        // same black screen, which are one.
        EXPECT_NEAR(static_cast<double>(v.framesMs.size()), 118.0, 1.0) << c.file;
        EXPECT_NEAR(v.durationS, 2.0, 0.1) << c.file;
        ASSERT_EQ(v.pictures.size(), 3u) << c.file;
        const char* shots[] = {"a.png", "b.png", "c.png"};
        for (int i = 0; i < 3; ++i)
            EXPECT_LT(meanError(v.pictures[static_cast<size_t>(i)], v.width, 2, shot(shots[i])), 6.0)
                << c.file << " " << shots[i];
    }
}

TEST_F(RecordShow, AGifOfAShowThatDrawsEverywhereShowsTheScreenshotsExactly) {
    // Doverovi VUD changes pixels all over the screen in every frame and
    // comes to use every colour: each frame's rectangle is nearly the whole screen,
    // most of it transparent.
    const ProgramRun r = velmora4Args("--record=m.gif --record-seconds=3 M",
                                      "500 shot a.png\n1000 shot b.png\n2500 shot c.png\n", env("audio=none"));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    GifMovie g;
    ASSERT_TRUE(readGif((dir_ / "m.gif").string(), g));
    EXPECT_EQ(g.totalCs(), 300);
    EXPECT_NEAR(static_cast<double>(g.frames.size()), 150.0, 2.0) << "50 frames a second";
    const std::pair<int, const char*> shots[] = {{500, "a.png"}, {1000, "b.png"}, {2500, "c.png"}};
    for (const auto& [ms, name] : shots) {
        const Picture p = shot(name);
        const int at = g.frameAt(ms);
        ASSERT_GE(at, 0) << name;
        int differing = 0;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x)
                differing += g.frames[static_cast<size_t>(at)][static_cast<size_t>(y * p.width + x)] != p.at(x, y);
        EXPECT_EQ(differing, 0) << name;
    }
}

TEST_F(RecordShow, CtrlAltRInTheWindowRecordsBesideTheScreenshots) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
    ASSERT_EQ(std::system("command -v xdotool >/dev/null 2>&1"), 0) << "xdotool is missing: ./velmora.sh setup";
    // Keys typed into the window as a user types them, each once the one
    // before has done its work: Print Screen, Ctrl+Alt+R twice (a GIF),
    // Ctrl+Alt+Shift+R twice (a video). The run then ends on SIGTERM.
    std::ofstream(dir_ / "drive.sh") << R"(
until_done() { for i in $(seq 600); do eval "$1" && return 0; sleep 0.05; done; echo "never: $1" >&2; kill $host; exit 1; }
VELMORA_MACHINE=audio=none "$1" M >out.txt 2>err.txt & host=$!
window=$(xdotool search --sync --onlyvisible --pid $host | head -1)
xdotool windowfocus --sync "$window"
xdotool key Print
until_done '[ -s SHOT0001.PNG ]'
xdotool key ctrl+alt+r
until_done '[ -e VELM0001.gif ]'
xdotool key ctrl+alt+r
until_done 'grep -q "recorded VELM0001.gif" err.txt'
xdotool key ctrl+alt+shift+r
until_done '[ -e VELM0001.mp4 ]'
xdotool key ctrl+alt+shift+r
until_done 'grep -q "recorded VELM0001.mp4" err.txt'
kill $host
wait $host || [ $? -eq 143 ]  # SIGTERM ends the run as closing the window does: 128 + 15
)";
    const std::string cmd = "cd '" + dir_.string() +
                            "' && env -u VELMORA_MACHINE_FD -u VELMORA_CLOCK -u VELMORA_DISPLAY xvfb-run -a -s "
                            "'-screen 0 1024x768x24' bash drive.sh '" VELMORA_DIST_DIR "/VELMORA4' 2>drive.txt";
    const int status = std::system(cmd.c_str());
    ASSERT_EQ(WEXITSTATUS(status), 0) << readFile(dir_ / "drive.txt") << readFile(dir_ / "err.txt");
    const Picture screenshot = shot("SHOT0001.PNG");
    GifMovie g;
    ASSERT_TRUE(readGif((dir_ / "VELM0001.gif").string(), g));
    EXPECT_EQ(g.width, screenshot.width);
    EXPECT_EQ(g.height, screenshot.height);
    EXPECT_GE(g.frames.size(), 1u);
    EXPECT_TRUE(g.loops);
    Video v;
    ASSERT_TRUE(readVideo((dir_ / "VELM0001.mp4").string(), {}, v));
    EXPECT_EQ(v.width, 2 * screenshot.width);
    EXPECT_EQ(v.height, 2 * screenshot.height);
    EXPECT_GE(v.framesMs.size(), 1u);
    EXPECT_EQ(v.audioCodec, "aac");
    EXPECT_FALSE(fs::exists(dir_ / "VELM0002.gif"));
}

TEST_F(RecordShow, TheSoundTrackHoldsTheResidentPlayersMusicAtItsPitchAndTime) {
    fs::remove(dir_ / "GREENSL.SYP");
    // A4 held, in groups of four ticks, on the vibrato voice.
    writeSyp((dir_ / "ONLY.SYP").string(), songData({{3, 250, repeated(69, 4, 200)}}));
    settings([](SetRecord& s, StrRecord&) {
        s.serenadeRandomMusic = 1;
        s.serenadeVolume = 255;
        s.serenadeDelay = s.menagerieDelay = 0;
    });
    const ProgramRun r = velmora4Args("--record=r.mp4 --record-seconds=5 R", "", env("audio=wav:music.wav"));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    Video v;
    ASSERT_TRUE(readVideo((dir_ / "r.mp4").string(), {}, v));
    EXPECT_EQ(v.audioCodec, "aac");
    ASSERT_GT(v.sampleRate, 0);
    EXPECT_NEAR(v.sound.size() / static_cast<double>(v.sampleRate), 5.0, 0.1);
    Wav wav;
    ASSERT_TRUE(readWav((dir_ / "music.wav").string(), wav));
    ASSERT_GT(wav.samples.size(), 0u);

    // The music starts where the player's first sound starts: the WAV holds
    // the player's samples from its first tick, the recording from the start
    // of the run, so the recording's onset lies after the WAV's by the time
    // the player went resident; and both hold the same note.
    auto onset = [](auto get, size_t n, int rate) {
        for (size_t i = 0; i < n; ++i)
            if (std::abs(get(i)) > 0.02) return static_cast<double>(i) / rate;
        return -1.0;
    };
    const double inRecording = onset([&](size_t i) { return v.sound[i]; }, v.sound.size(), v.sampleRate);
    const double inWav = onset([&](size_t i) { return wav.samples[i] / 32768.0; }, wav.samples.size(), wav.rate);
    ASSERT_GE(inRecording, 0);
    ASSERT_GE(inWav, 0);
    EXPECT_GE(inRecording, inWav - 1.0 / 60);
    EXPECT_LT(inRecording, inWav + 0.5) << "the player starts with the show";

    std::vector<int16_t> track(v.sound.size());
    for (size_t i = 0; i < track.size(); ++i)
        track[i] = static_cast<int16_t>(std::clamp(v.sound[i] * 32767.0f, -32768.0f, 32767.0f));
    const size_t from = static_cast<size_t>(2.0 * v.sampleRate), length = static_cast<size_t>(1.0 * v.sampleRate);
    ASSERT_GT(track.size(), from + length);
    const double note = oplNoteHz(0x241, 4);
    EXPECT_NEAR(pitchOf(track.data() + from, length, v.sampleRate), note, 2.0);
    EXPECT_NEAR(pitchOf(wav.samples.data() + from, length, wav.rate), note, 2.0);
}

TEST_F(RecordShow, ARecordingEndsAtItsTimeThoughThePlayerMovesTheClockOn) {
    const ProgramRun r = velmora4Args("--record=r.gif --record-seconds=2 R", "", env("audio=none"));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    GifMovie g;
    ASSERT_TRUE(readGif((dir_ / "r.gif").string(), g));
    EXPECT_GT(g.frames.size(), 10u);
    EXPECT_EQ(g.totalCs(), 200);
}

}  // namespace
