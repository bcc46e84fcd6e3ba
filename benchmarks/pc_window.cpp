// Presenting frames in the real window (run under a display, e.g. xvfb-run).
#include <benchmark/benchmark.h>

#include <string>

#include "pc/host/window.h"
#include "pc/video.h"

namespace {

// The window, or nullptr with the benchmark skipped when there is no display.
std::unique_ptr<pc::host::Window> openWindow(benchmark::State& state) {
    std::string error;
    auto window = pc::host::Window::open(false, 60, error);
    if (!window) state.SkipWithError(("no display: " + error).c_str());
    return window;
}

pc::Machine machineIn1024x768() {
    pc::Profile p;
    p.clock = pc::ClockKind::Virtual;
    pc::Machine m = pc::Machine::create(p);
    pc::vbeSetMode(m, 0x105);
    return m;
}

// A full present of a changed 1024x768 frame: DAC conversion, scaling and
// the copy to the display.
void BM_WindowPresent1024x768(benchmark::State& state) {
    auto window = openWindow(state);
    if (!window) return;
    pc::Machine m = machineIn1024x768();
    uint8_t* fb = pc::frameBuffer(m);
    for (int i = 0; i < 1024 * 768; ++i) fb[i] = static_cast<uint8_t>(i * 7 + i / 1024);
    uint8_t c = 0;
    for (auto _ : state) {
        pc::outPort(m, 0x3C8, 1);  // a palette change, as a fade makes every frame
        for (int k = 0; k < 3; ++k) pc::outPort(m, 0x3C9, ++c);
        window->presentIfChanged(m);
    }
}
BENCHMARK(BM_WindowPresent1024x768)->Unit(benchmark::kMillisecond);

// The same call when nothing changed: what an idle host pays each refresh.
void BM_WindowPresentUnchanged(benchmark::State& state) {
    auto window = openWindow(state);
    if (!window) return;
    pc::Machine m = machineIn1024x768();
    window->presentIfChanged(m);
    for (auto _ : state) window->presentIfChanged(m);
}
BENCHMARK(BM_WindowPresentUnchanged);

}  // namespace
