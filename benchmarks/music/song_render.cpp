// song_render: plays a .SYP song the way the resident player does (the
// playback step at every timer tick, the synthesiser writing the card's
// ports, the card rendering up to each tick) but in one process and as
// fast as it goes, into a WAV file. For listening to the songs, comparing
// the FM cores and timing them.
//
//   song_render SONG.SYP OUT.wav [--core=mame|nuked] [--mute=0,2] [--seconds=N]
//
// Prints the song's length, the wall time the rendering took and their ratio.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "pc/host/sound.h"
#include "tests/music/offline_player.h"

namespace {

pc::host::OplCore gCore = pc::host::OplCore::Mame;
std::unique_ptr<pc::OplChip> makeChip() { return pc::host::makeOplChip(gCore); }

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: song_render SONG.SYP OUT.wav [--core=mame|nuked] [--mute=0,2] [--seconds=N]\n");
        return 2;
    }
    std::vector<int> mute;
    double maxSeconds = 600;
    for (int i = 3; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--core=nuked") gCore = pc::host::OplCore::Nuked;
        else if (a == "--core=mame") gCore = pc::host::OplCore::Mame;
        else if (a.rfind("--mute=", 0) == 0) {
            for (size_t p = 7; p < a.size(); p += 2) mute.push_back(a[p] - '0');
        } else if (a.rfind("--seconds=", 0) == 0) {
            maxSeconds = std::atof(a.c_str() + 10);
        } else {
            std::fprintf(stderr, "song_render: unknown option %s\n", a.c_str());
            return 2;
        }
    }
    std::vector<uint8_t> song = velmora::test::readSongData(argv[1]);
    if (song.size() < 36) {
        std::fprintf(stderr, "song_render: %s is not a song\n", argv[1]);
        return 1;
    }
    for (int t : mute) song[static_cast<size_t>(t) * 6 + 4] = song[static_cast<size_t>(t) * 6 + 5] = 0;  // level 0

    velmora::test::OfflinePlayer player(std::move(song), pc::SoundBackends{makeChip, pc::host::makeProfileSink},
                                        std::string("audio=wav:") + argv[2]);
    player.start(255, 0);
    const auto start = std::chrono::steady_clock::now();
    do {
        player.tick();
    } while (!player.finished() && player.lastTickNs() < maxSeconds * 1e9);
    pc::soundCardClose(player.machine(), 500000000);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double audio = static_cast<double>(player.lastTickNs()) / 1e9 + 0.5;
    std::printf("%s: %.1f s of audio in %.3f s (%.0f times real time)\n", argv[1], audio, wall, audio / wall);
    return 0;
}
