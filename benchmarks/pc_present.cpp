// What the host pays to show a frame, and what a DAC write waits.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "pc/clock.h"
#include "pc/host/frame.h"
#include "pc/video.h"

namespace {

pc::Machine makeMachine(pc::ClockKind clock) {
    pc::Profile p;
    p.clock = clock;
    return pc::Machine::create(p);
}

// Converting a 1024x768 frame through the DAC into the window's texture.
void BM_RenderFrame1024x768(benchmark::State& state) {
    pc::Machine m = makeMachine(pc::ClockKind::Virtual);
    pc::vbeSetMode(m, 0x105);
    uint8_t* fb = pc::frameBuffer(m);
    for (int i = 0; i < 1024 * 768; ++i) fb[i] = static_cast<uint8_t>(i * 7 + i / 1024);
    std::vector<uint32_t> texture(1024 * 768);
    const pc::host::FrameGeometry g = pc::host::frameGeometry(m);
    for (auto _ : state) {
        pc::host::renderFrameInto(m, g, texture.data(), 1024);
        benchmark::DoNotOptimize(texture.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 1024 * 768);
}
BENCHMARK(BM_RenderFrame1024x768)->Unit(benchmark::kMillisecond);

// The check the host makes every refresh when nothing changed.
void BM_UnchangedFrameCheck(benchmark::State& state) {
    pc::Machine m = makeMachine(pc::ClockKind::Virtual);
    const auto& a = m.state().adapter;
    uint32_t last = 0;
    for (auto _ : state) {
        const uint32_t now = a.vramGeneration.load() + a.dacGeneration.load() + a.modeGeneration.load();
        benchmark::DoNotOptimize(now == last);
        last = now;
    }
}
BENCHMARK(BM_UnchangedFrameCheck);

// One DAC entry written after waiting for the retrace, with the real clock:
// inside a retrace it goes through at once; outside it sleeps to the next.
void BM_DacWriteDuringRetrace(benchmark::State& state) {
    pc::Machine m = makeMachine(pc::ClockKind::Real);
    for (auto _ : state) {
        state.PauseTiming();
        pc::waitForRetrace(m);  // now inside a retrace
        state.ResumeTiming();
        pc::waitForRetrace(m);
        pc::outPort(m, 0x3C8, 1);
        for (int c = 0; c < 3; ++c) pc::outPort(m, 0x3C9, 63);
    }
}
BENCHMARK(BM_DacWriteDuringRetrace)->Unit(benchmark::kMicrosecond);

void BM_DacWriteOutsideRetrace(benchmark::State& state) {
    pc::Machine m = makeMachine(pc::ClockKind::Real);
    const uint64_t period = pc::framePeriodNs(m);
    for (auto _ : state) {
        state.PauseTiming();
        pc::waitForRetrace(m);
        while (pc::inRetrace(m)) pc::waitNs(m, 100000);  // just after the retrace ended
        state.ResumeTiming();
        pc::waitForRetrace(m);
        pc::outPort(m, 0x3C8, 1);
        for (int c = 0; c < 3; ++c) pc::outPort(m, 0x3C9, 63);
    }
    state.counters["frame_ms"] = static_cast<double>(period) / 1e6;
}
BENCHMARK(BM_DacWriteOutsideRetrace)->Unit(benchmark::kMillisecond)->Iterations(30);

}  // namespace
