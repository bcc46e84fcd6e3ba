// Benchmarks of the sound card's FM cores and of the resident player's tick.
//
//   OplCore/<core>: one second of audio with all nine voices sounding;
//     realtime_x is seconds of audio made per second of CPU.
//   ResidentTick: one timer tick as the resident player does it on a real
//     song (the card rendering up to the tick with the chosen core, then the
//     playback step writing the chip through the ports); core_percent is
//     the share of one core that 18.2 such ticks a second take, and
//     allocs_per_tick the heap allocations a tick makes (none expected).
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

#include "music/fmsynth.h"
#include "music/player.h"
#include "pc/host/sound.h"
#include "tests/music/offline_player.h"

// Counted by tests/music/count_allocations.cpp.
extern std::atomic<long> gAllocations;

namespace {

std::unique_ptr<pc::OplChip> gChip;
void toChip(uint8_t reg, uint8_t value) { gChip->write(reg, value); }

void OplCore(benchmark::State& state, pc::host::OplCore core) {
    gChip = pc::host::makeOplChip(core);
    music::resetPlayer();
    music::setOplWriter(toChip);
    music::fmControl(music::FM_INIT);
    // Nine voices of different instruments across the range.
    const uint8_t programs[9] = {0, 2, 3, 4, 6, 8, 11, 12, 14};
    for (int v = 0; v < 9; ++v) {
        music::fmMessage(static_cast<uint8_t>(0xC0 | v), programs[v], 0);
        music::fmMessage(static_cast<uint8_t>(0x90 | v), static_cast<uint8_t>(45 + 4 * v), 110);
    }
    std::vector<int16_t> buffer(pc::kSoundSampleRate);
    for (auto _ : state) {
        gChip->render(buffer.data(), buffer.size());
        benchmark::DoNotOptimize(buffer.data());
    }
    state.counters["realtime_x"] = benchmark::Counter(1.0, benchmark::Counter::kIsIterationInvariantRate);
    music::setOplWriter(nullptr);
    gChip.reset();
}
BENCHMARK_CAPTURE(OplCore, mame, pc::host::OplCore::Mame)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(OplCore, nuked, pc::host::OplCore::Nuked)->Unit(benchmark::kMillisecond);

// A sink that keeps nothing: what the card does with the samples is not ours to time.
class DiscardSink final : public pc::AudioSink {
public:
    void write(const int16_t* samples, size_t count) override { benchmark::DoNotOptimize(samples + count); }
};
std::unique_ptr<pc::AudioSink> makeDiscardSink(const pc::Profile&) { return std::make_unique<DiscardSink>(); }
std::unique_ptr<pc::OplChip> makeChosenChip() { return pc::host::makeOplChip(pc::host::kChosenOplCore); }

void ResidentTick(benchmark::State& state) {
    std::vector<uint8_t> song = velmora::test::readSongData(std::string(VELMORA_DIST_DIR) + "/CANON.SYP");
    if (song.empty()) {
        state.SkipWithError("CANON.SYP is missing from the program directory");
        return;
    }
    velmora::test::OfflinePlayer player(std::move(song), pc::SoundBackends{makeChosenChip, makeDiscardSink});
    player.start(255, 1);  // repeat: it plays as long as the benchmark runs
    player.tick();         // opens the sink
    // Allocations are counted over ticks of our own, outside the harness's loop.
    constexpr int kCountedTicks = 1000;
    const long allocationsBefore = gAllocations.load();
    for (int i = 0; i < kCountedTicks; ++i) player.tick();
    const long allocations = gAllocations.load() - allocationsBefore;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) player.tick();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["core_percent"] = 100.0 * 1193182.0 / 65536.0 * seconds / static_cast<double>(state.iterations());
    state.counters["allocs_per_tick"] = static_cast<double>(allocations) / kCountedTicks;
}
BENCHMARK(ResidentTick)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
