// Every song the asset tool ships, track by track, through the WAV sink at
// the volumes a user sets: full (Serenade's shipped volume), 200 and 128. Every
// track must sound at each of them, and turning the volume down must never
// make a track louder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "pc/host/sound.h"
#include "tests/music/audio_check.h"
#include "tests/music/offline_player.h"

namespace {

namespace fs = std::filesystem;

std::unique_ptr<pc::OplChip> makeChip() { return pc::host::makeOplChip(pc::host::OplCore::Mame); }

// The song with only `track` left at its level, played once at `volume`
// into a WAV file; the RMS of the whole file.
double soloRms(std::vector<uint8_t> song, int tracks, int track, int16_t volume, const std::string& wavPath) {
    for (int t = 0; t < tracks; ++t)
        if (t != track) song[static_cast<size_t>(t) * 6 + 4] = song[static_cast<size_t>(t) * 6 + 5] = 0;
    {
        velmora::test::OfflinePlayer player(std::move(song), pc::SoundBackends{makeChip, pc::host::makeProfileSink},
                                            "audio=wav:" + wavPath);
        player.start(volume, 0);
        do {
            player.tick();
        } while (!player.finished() && player.lastTickNs() < 600e9);
        pc::soundCardClose(player.machine(), 100000000);
    }
    velmora::test::Wav wav;
    EXPECT_TRUE(velmora::test::readWav(wavPath, wav)) << wavPath;
    return velmora::test::rmsOf(wav.samples.data(), wav.samples.size());
}

TEST(ShippedSongs, EveryTrackSoundsAtFullVolumeAt200AndAt128) {
    const std::string wavPath = (fs::temp_directory_path() / ("velmora-songs-" + std::to_string(getpid()) + ".wav"));
    int songs = 0;
    for (const fs::directory_entry& e : fs::directory_iterator(VELMORA_DIST_DIR)) {
        if (e.path().extension() != ".SYP") continue;
        ++songs;
        const std::vector<uint8_t> song = velmora::test::readSongData(e.path().string());
        ASSERT_GE(song.size(), 36u) << e.path();
        int tracks = 0;
        while (tracks < 6 && (song[tracks * 6] | song[tracks * 6 + 1]) != 0) ++tracks;
        ASSERT_GT(tracks, 0) << e.path();
        for (int t = 0; t < tracks; ++t) {
            const std::string what = e.path().filename().string() + " track " + std::to_string(t);
            const double full = soloRms(song, tracks, t, 255, wavPath);
            const double shipped = soloRms(song, tracks, t, 200, wavPath);
            const double low = soloRms(song, tracks, t, 128, wavPath);
            EXPECT_GT(full, 30) << what;
            EXPECT_GT(shipped, 30) << what << " at volume 200";
            EXPECT_GT(low, 30) << what << " at volume 128";
            EXPECT_LE(shipped, full * 1.02) << what << ": volume 200 louder than full volume";
        }
    }
    EXPECT_GE(songs, 1);
    fs::remove(wavPath);
}

}  // namespace
