// VELMORA4 R as a user runs it: headless, virtual clock, the resident
// player started by the show in the background, its sound in a WAV file.
// Each test has its own player vector (VELMORA_VECTORS), so runs side by
// side never meet.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "tests/music/audio_check.h"
#include "tests/music/song_fixture.h"
#include "tests/shows/show_program.h"
#include "tests/support/resident_vector.h"

namespace {

namespace fs = std::filesystem;
using namespace velmora::test;

class SerenadeProgram : public ShowProgram {
protected:
    void SetUp() override {
        ShowProgram::SetUp();
        setUpWith({"byte1.bif", "planets.bif", "weavepat.bif", "GREENSL.SYP"});
        tag_ = "s" + std::to_string(getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        vector_ = "/dev/shm/velmora-" + std::to_string(getuid()) + "-" + tag_ + "-int1C";
        // No plot delays: a figure takes no time, so a key ends the show at once.
        settings([](SetRecord& s, StrRecord&) { s.serenadeDelay = s.menagerieDelay = 0; });
    }
    void TearDown() override {
        // A test that failed half-way may leave its player behind.
        if (const int pid = residentPid(); pid > 0) kill(pid, SIGKILL);
        fs::remove(vector_);
        ShowProgram::TearDown();
    }
    std::string env(const std::string& machine = "audio=wav:music.wav") const {
        return kHeadless + " VELMORA_VECTORS=" + tag_ + " VELMORA_MACHINE='" + machine + "'";
    }
    bool playerResident() const { return fs::exists(vector_); }
    int residentPid() const { return velmora::test::residentPlayerPid(vector_); }
    // The player writes its WAV file to the end once it has gone; waits
    // (real time) for the complete file.
    Wav music() {
        Wav wav;
        for (int i = 0; i < 500; ++i) {
            if (readWav((dir_ / "music.wav").string(), wav) && wav.declaredBytes == wav.samples.size() * 2 &&
                !wav.samples.empty())
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return wav;
    }
    static double rmsBetween(const Wav& w, double from, double to) {
        const size_t a = static_cast<size_t>(from * w.rate), b = static_cast<size_t>(to * w.rate);
        if (b > w.samples.size() || a >= b) return 0;
        return rmsOf(w.samples.data() + a, b - a);
    }
    static void expectNormalEnd(const ProgramRun& r, const std::string& what) {
        EXPECT_EQ(r.exitCode, 0) << what << r.err;
        EXPECT_NE(r.out.find(kFarewell), std::string::npos) << what << ": " << r.out;
        EXPECT_EQ(r.out.find("Program abort"), std::string::npos) << what;
    }

    std::string tag_, vector_;
};

TEST_F(SerenadeProgram, StartsThePlayerMusicIsHeardAKeyStopsBothAndTheMenuFollows) {
    settings([](SetRecord& s, StrRecord& t) {
        s.serenadeRandomMusic = 0;
        s.serenadeVolume = 200;
        std::strcpy(t.musicFileName, "GREENSL.SYP");
    });
    const ProgramRun r = velmora4Args(
        "R", "3000 shot one.png\n9000 shot two.png\n10000 key Space\n16000 shot menu.png\n17000 key Enter\n", env());
    expectNormalEnd(r, "");
    EXPECT_FALSE(playerResident()) << "the show stopped the player";
    const Picture one = shot("one.png"), two = shot("two.png");
    ASSERT_EQ(one.width, 640);
    EXPECT_GT(one.inkIn(0, 0, 640, 480), 1000);
    EXPECT_GT(differing(one, two), 1000) << "it goes on drawing";

    const Wav wav = music();
    ASSERT_GT(wav.rate, 0);
    // The song from its start (the player starts with the show) to the stop
    // half a second after the key, then the release.
    EXPECT_NEAR(wav.samples.size() / static_cast<double>(wav.rate), 10.5, 1.0);
    EXPECT_GT(rmsBetween(wav, 1.0, 9.0), 300) << "music was heard";
    EXPECT_LT(rmsBetween(wav, wav.samples.size() / static_cast<double>(wav.rate) - 0.05,
                         wav.samples.size() / static_cast<double>(wav.rate)),
              50)
        << "and stopped";
}

TEST_F(SerenadeProgram, WithOneSongInTheDirectoryRandomMusicPlaysThatSong) {
    fs::remove(dir_ / "GREENSL.SYP");
    // A4 held, in groups of four ticks, on the vibrato voice.
    velmora::test::writeSyp((dir_ / "ONLY.SYP").string(),
                            velmora::test::songData({{3, 250, velmora::test::repeated(69, 4, 200)}}));
    settings([](SetRecord& s, StrRecord& t) {
        s.serenadeRandomMusic = 1;
        s.serenadeVolume = 255;
        std::strcpy(t.musicFileName, "GREENSL.SYP");  // not there: only the random choice can play
    });
    const ProgramRun r = velmora4Args("R", "6000 key Space\n12000 key Enter\n", env());
    expectNormalEnd(r, "");
    const Wav wav = music();
    ASSERT_GT(wav.rate, 0);
    const size_t from = static_cast<size_t>(2.0 * wav.rate), length = static_cast<size_t>(1.0 * wav.rate);
    ASSERT_GT(wav.samples.size(), from + length);
    EXPECT_NEAR(velmora::test::pitchOf(wav.samples.data() + from, length, wav.rate), velmora::test::oplNoteHz(0x241, 4),
                2.0);
}

TEST_F(SerenadeProgram, WithoutMusicTheShowRunsSilentlyAndEndsNormally) {
    struct Case {
        const char* what;
        std::string machine;
        int16_t volume;
        const char* song;
    } cases[] = {
        {"no sound card", "sb=none audio=wav:music.wav", 200, "GREENSL.SYP"},
        {"a missing song", "audio=wav:music.wav", 200, "NOSUCH.SYP"},
        {"volume 0", "audio=wav:music.wav", 0, "GREENSL.SYP"},
    };
    for (const Case& c : cases) {
        settings([&](SetRecord& s, StrRecord& t) {
            s.serenadeRandomMusic = 0;
            s.serenadeVolume = c.volume;
            std::strcpy(t.musicFileName, c.song);
        });
        fs::remove(dir_ / "music.wav");
        const ProgramRun r = velmora4Args("R", "4000 shot show.png\n5000 key Space\n9000 key Enter\n", env(c.machine));
        expectNormalEnd(r, c.what);
        EXPECT_EQ(r.out.find("Unable to shut music off"), std::string::npos) << c.what;
        EXPECT_GT(shot("show.png").inkIn(0, 0, 640, 480), 1000) << c.what << ": the show drew";
        EXPECT_FALSE(playerResident()) << c.what;
        EXPECT_FALSE(fs::exists(dir_ / "music.wav")) << c.what << ": nothing played";
    }
}

TEST_F(SerenadeProgram, VolumeZeroLeavesAPlayerThatIsAlreadyPlayingAlone) {
    // A player installed from the shell beforehand (real clock, no sound).
    const std::string real = "VELMORA_DISPLAY=headless VELMORA_VECTORS=" + tag_ + " VELMORA_MACHINE=audio=none";
    run(std::string(VELMORA_DIST_DIR) + "/MELODRIX", real, "", "GREENSL /R /M");
    ASSERT_TRUE(playerResident());
    const int pid = residentPid();
    settings([](SetRecord& s, StrRecord&) { s.serenadeVolume = 0; });
    expectNormalEnd(velmora4Args("R", "3000 key Space\n7000 key Enter\n", env("audio=none")), "");
    EXPECT_TRUE(playerResident()) << "no tq_off: the player plays on";
    EXPECT_EQ(residentPid(), pid);
    run(std::string(VELMORA_DIST_DIR) + "/MELODRIX", real, "", "/Q /M");
    for (int i = 0; i < 500 && playerResident(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(playerResident());
}

}  // namespace
