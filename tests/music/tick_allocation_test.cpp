// The resident player's tick, as it runs in interrupt context on the PC:
// no heap allocation, whatever the song and the commands do.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

#include "pc/host/sound.h"
#include "tests/music/offline_player.h"

extern std::atomic<long> gAllocations;  // count_allocations.cpp

namespace {

class KeepLastSink final : public pc::AudioSink {
public:
    void write(const int16_t* samples, size_t count) override { last = count > 0 ? samples[count - 1] : 0; }
    int16_t last = 0;
};
std::unique_ptr<pc::AudioSink> makeSink(const pc::Profile&) { return std::make_unique<KeepLastSink>(); }
std::unique_ptr<pc::OplChip> makeChip() { return pc::host::makeOplChip(pc::host::kChosenOplCore); }

TEST(TickAllocation, TicksRenderingAndCommandsNeverAllocate) {
    std::vector<uint8_t> song = velmora::test::readSongData(std::string(VELMORA_DIST_DIR) + "/CANON.SYP");
    ASSERT_FALSE(song.empty());
    velmora::test::OfflinePlayer player(std::move(song), pc::SoundBackends{makeChip, makeSink});
    player.start(255, 1);
    player.tick();  // the sink opens at the first render

    const long before = gAllocations.load();
    for (int i = 0; i < 2500; ++i) {  // past the song's end: it loops
        if (i == 300) {
            music::storeVolume(&player.block, 120);
            music::storeCommand(&player.block, music::CMD_VOLUME);
        }
        if (i == 600) {
            music::storeVolume(&player.block, -1);
            music::storeRepeat(&player.block, -1);
            music::storeCommand(&player.block, music::CMD_RESTART);
        }
        player.tick();
    }
    EXPECT_EQ(gAllocations.load() - before, 0);
    EXPECT_FALSE(player.finished());
}

}  // namespace
