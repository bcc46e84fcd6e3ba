// Speed of the SV_ kit against its references, measured in one run:
// clears and fills against memset on the same frame buffer, image puts
// against memcpy, solid lines in pixels per second, and the same lines and
// fills through SDL2's software renderer into an 8-bit surface. A summary of
// the ratios follows the usual table.
//
//   draw_bench --benchmark_min_time=0.05 --benchmark_repetitions=5
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "draw/svga.h"
#include "pc/machine.h"
#include "pc/video.h"

namespace {

// Measures the SV_ drawing kit against memset and memcpy on the same 1024x768 frame buffer, and
// against SDL2's software renderer on an 8-bit surface, then prints ratios of the measured rates.
// Each kit benchmark first calls machine(), which builds one virtual-clock machine on first use,
// installs it and sets the screen mode, because the SV_ calls take no machine and draw into the
// installed one. Fill and copy benchmarks go through measureBytes and report bytes per second.
// Line benchmarks report items per second as pixels of one fixed set of lines. SummaryReporter
// collects those rates while passing every run on to the console, and main calls summary() once
// all benchmarks have run.
constexpr int kW = 1024, kH = 768;
constexpr int kLineCount = 4096;

// One machine in 1024x768 for the whole run.
pc::Machine& machine() {
    // Built only on the first call. Any failure to set the mode aborts the run, so no benchmark
    // ever times drawing without a screen.
    static std::unique_ptr<pc::Machine> m = [] {
        pc::Profile p;
        p.clock = pc::ClockKind::Virtual;
        auto made = std::make_unique<pc::Machine>(pc::Machine::create(p));
        // Installed before SV_setgmode, because the mode switch acts on the installed machine.
        pc::installMachine(made.get());
        if (SV_setgmode(0x105) != 0) std::abort();
        return made;
    }();
    return *m;
}

struct Line {
    int16_t x1, y1, x2, y2;
};

// Random lines inside the screen (a fixed linear congruential sequence).
const std::vector<Line>& lines() {
    static const std::vector<Line> v = [] {
        std::vector<Line> out;
        // A fixed seed gives every run, and both the SV and SDL line benchmarks, the same 4096
        // lines.
        uint32_t s = 12345;
        auto next = [&](int n) {
            s = s * 1103515245u + 12345u;
            // Bits from 8 upward are taken modulo n, so the result lies in 0..n-1. With n = 1024
            // that is 0..1023, always inside the screen.
            return static_cast<int16_t>((s >> 8) % static_cast<uint32_t>(n));
        };
        // A braced list evaluates its elements left to right, so the coordinates are drawn in the
        // order x1, y1, x2, y2.
        for (int i = 0; i < kLineCount; ++i) out.push_back({next(kW), next(kH), next(kW), next(kH)});
        return out;
    }();
    return v;
}

int64_t linePixels() {
    static const int64_t n = [] {
        int64_t sum = 0;
        // A width-1 line covers its longer axis plus one pixel. For (0,0)-(3,1) that is 4 pixels,
        // and a zero-length line counts as 1.
        for (const Line& l : lines()) sum += std::max(std::abs(l.x2 - l.x1), std::abs(l.y2 - l.y1)) + 1;
        return sum;
    }();
    return n;
}

// Runs body(n) for n = 1, 2, ... and counts `bytes` per run.
template <typename Body>
void measureBytes(benchmark::State& state, int64_t bytes, Body body) {
    // body receives 1, 2, 3 and so on, so each run writes a different value. ClobberMemory stops
    // the writes from being dropped as unused.
    int n = 0;
    for (auto _ : state) {
        body(++n);
        benchmark::ClobberMemory();
    }
    // The byte count of one run times the iterations, which the library turns into
    // bytes_per_second.
    state.SetBytesProcessed(state.iterations() * bytes);
}

// --- The kit and its references ---------------------------------------------------

void BM_Memset_1024x768(benchmark::State& state) {
    uint8_t* f = pc::frameBuffer(machine());
    measureBytes(state, kW * kH, [&](int n) { std::memset(f, n & 0xFF, kW * kH); });
}
BENCHMARK(BM_Memset_1024x768);

void BM_SV_clearscreen_1024x768(benchmark::State& state) {
    machine();
    // The colour wraps at 65536, and the kit gets the whole 16-bit value.
    measureBytes(state, kW * kH, [](int n) { SV_clearscreen(static_cast<uint16_t>(n)); });
}
BENCHMARK(BM_SV_clearscreen_1024x768);

void BM_SV_fillrect_1024x768(benchmark::State& state) {
    machine();
    measureBytes(state, kW * kH, [](int n) { SV_fillrect(0, 0, kW - 1, kH - 1, static_cast<uint16_t>(n)); });
}
BENCHMARK(BM_SV_fillrect_1024x768);

// Rows that do not span the screen: one run per row.
void BM_SV_fillrect_1000x700(benchmark::State& state) {
    machine();
    // Corners 11..1010 by 33..732 inclusive give exactly 1000x700 pixels, matching the byte count.
    measureBytes(state, 1000 * 700, [](int n) { SV_fillrect(11, 33, 1010, 732, static_cast<uint16_t>(n)); });
}
BENCHMARK(BM_SV_fillrect_1000x700);

// 640x480 pixels, all of colour 7.
const std::vector<uint8_t> kImage(640 * 480, 7);

void BM_Memcpy_640x480(benchmark::State& state) {
    uint8_t* f = pc::frameBuffer(machine());
    measureBytes(state, 640 * 480, [&](int) { std::memcpy(f, kImage.data(), kImage.size()); });
}
BENCHMARK(BM_Memcpy_640x480);

// The same rows copied one by one into the 1024-pixel-wide screen.
void BM_Memcpy_640x480_rows(benchmark::State& state) {
    uint8_t* f = pc::frameBuffer(machine());
    measureBytes(state, 640 * 480, [&](int) {
        // The image is placed at (100,100), and each destination row steps by the screen width kW.
        for (int y = 0; y < 480; ++y) std::memcpy(f + (100 + y) * kW + 100, kImage.data() + y * 640, 640);
    });
}
BENCHMARK(BM_Memcpy_640x480_rows);

// A full-screen picture in its own mode: the rows are one run.
void BM_SV_putimage_640x480_fullscreen(benchmark::State& state) {
    machine();
    // machine() sets mode 0x105 only once, so this benchmark switches back afterwards for the ones
    // that follow.
    SV_setgmode(0x101);
    measureBytes(state, 640 * 480, [](int) { SV_putimage(kImage.data(), 0, 0, 640, 480, 1); });
    SV_setgmode(0x105);
}
BENCHMARK(BM_SV_putimage_640x480_fullscreen);

// Inside the 1024x768 screen: one run per row.
void BM_SV_putimage_640x480_in_1024x768(benchmark::State& state) {
    machine();
    measureBytes(state, 640 * 480, [](int) { SV_putimage(kImage.data(), 100, 100, 640, 480, 1); });
}
BENCHMARK(BM_SV_putimage_640x480_in_1024x768);

void BM_SV_line_solid_width1(benchmark::State& state) {
    machine();
    // The kit's line state stays set between calls, so it is fixed here before timing.
    SV_setlinewidth(1);
    SV_setlinestyle(0);
    SV_setlinemode(0);
    for (auto _ : state) {
        // The counter restarts on each pass, so every pass draws the same colours.
        uint16_t c = 0;
        for (const Line& l : lines()) SV_line(l.x1, l.y1, l.x2, l.y2, ++c);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * linePixels());
}
BENCHMARK(BM_SV_line_solid_width1);

// --- SDL2's software renderer on an 8-bit surface ----------------------------------

struct SdlTarget {
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    SdlTarget() {
        surface = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 8, SDL_PIXELFORMAT_INDEX8);
        // On failure the renderer stays null, and ok() reports the error.
        if (surface == nullptr) return;
        SDL_Color colours[256];
        for (int i = 0; i < 256; ++i)
            colours[i] = {static_cast<Uint8>(i), static_cast<Uint8>(255 - i), static_cast<Uint8>(i * 7), 255};
        SDL_SetPaletteColors(surface->format->palette, colours, 0, 256);
        // The renderer draws straight into the indexed surface.
        renderer = SDL_CreateSoftwareRenderer(surface);
    }
    ~SdlTarget() {
        if (renderer != nullptr) SDL_DestroyRenderer(renderer);
        if (surface != nullptr) SDL_FreeSurface(surface);
    }
    bool ok(benchmark::State& state) {
        if (renderer != nullptr) return true;
        // Marks the benchmark as failed with SDL's message. The summary then skips its ratios.
        state.SkipWithError(SDL_GetError());
        return false;
    }
    // Only the red component follows the counter. Green, blue and alpha stay fixed.
    void colour(int i) { SDL_SetRenderDrawColor(renderer, static_cast<Uint8>(i), 100, 50, 255); }
};

void BM_SDL_clear_1024x768(benchmark::State& state) {
    SdlTarget t;
    if (!t.ok(state)) return;
    measureBytes(state, kW * kH, [&](int n) {
        t.colour(n);
        SDL_RenderClear(t.renderer);
        // The renderer may batch commands, so flushing inside the body keeps the drawing within
        // the timed run.
        SDL_RenderFlush(t.renderer);
    });
}
BENCHMARK(BM_SDL_clear_1024x768);

// The same rectangle as the 1000x700 kit fill: x 11, y 33, width 1000, height 700.
const SDL_Rect kSdlRect{11, 33, 1000, 700};

void BM_SDL_fillrect_1000x700(benchmark::State& state) {
    SdlTarget t;
    if (!t.ok(state)) return;
    measureBytes(state, 1000 * 700, [&](int n) {
        t.colour(n);
        SDL_RenderFillRect(t.renderer, &kSdlRect);
        SDL_RenderFlush(t.renderer);
    });
}
BENCHMARK(BM_SDL_fillrect_1000x700);

// SDL's surface fill without the renderer, to tell the renderer's cost from the fill's.
void BM_SDL_FillRect_surface_1000x700(benchmark::State& state) {
    SdlTarget t;
    if (!t.ok(state)) return;
    // On an 8-bit surface the fill value is the palette index itself.
    measureBytes(state, 1000 * 700, [&](int n) { SDL_FillRect(t.surface, &kSdlRect, static_cast<Uint32>(n & 0xFF)); });
}
BENCHMARK(BM_SDL_FillRect_surface_1000x700);

void BM_SDL_line_solid_width1(benchmark::State& state) {
    SdlTarget t;
    if (!t.ok(state)) return;
    for (auto _ : state) {
        int c = 0;
        for (const Line& l : lines()) {
            t.colour(++c);
            SDL_RenderDrawLine(t.renderer, l.x1, l.y1, l.x2, l.y2);
        }
        // One flush per pass, after all 4096 lines have been queued.
        SDL_RenderFlush(t.renderer);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * linePixels());
}
BENCHMARK(BM_SDL_line_solid_width1);

// --- Summary -----------------------------------------------------------------------------

class SummaryReporter : public benchmark::ConsoleReporter {
   public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.error_occurred) continue;
            // With repetitions, the library adds aggregate runs. Of these only the median is kept,
            // and mean and deviation are ignored.
            const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
            if (r.run_type != Run::RT_Iteration && !median) continue;
            // A run carries bytes_per_second or items_per_second, depending on which counter its
            // benchmark set.
            for (const char* key : {"bytes_per_second", "items_per_second"}) {
                const auto it = r.counters.find(key);
                if (it == r.counters.end()) continue;
                if (median)
                    medians_[r.run_name.str()] = it->second.value;
                else
                    rates_[r.run_name.str()].push_back(it->second.value);
            }
        }
        // Passed on so that the usual table is still printed.
        ConsoleReporter::ReportRuns(runs);
    }

    // With --benchmark_repetitions the median of the repetitions is used.
    void summary() {
        for (auto& [name, v] : rates_) {
            std::sort(v.begin(), v.end());
            // The middle of the sorted rates. For an even count this is the upper middle, so 4
            // values give index 2.
            rate_[name] = v[v.size() / 2];
        }
        // A reported median replaces the value picked from the individual runs.
        for (const auto& [name, v] : medians_) rate_[name] = v;
        std::printf("\nRatios (rate of the first over the second):\n");
        ratio("SV_clearscreen / memset", "BM_SV_clearscreen_1024x768", "BM_Memset_1024x768");
        ratio("SV_fillrect full screen / memset", "BM_SV_fillrect_1024x768", "BM_Memset_1024x768");
        ratio("SV_fillrect 1000x700 / memset", "BM_SV_fillrect_1000x700", "BM_Memset_1024x768");
        ratio("SV_putimage 640x480 full screen / memcpy", "BM_SV_putimage_640x480_fullscreen", "BM_Memcpy_640x480");
        ratio("SV_putimage 640x480 in 1024x768 / memcpy", "BM_SV_putimage_640x480_in_1024x768", "BM_Memcpy_640x480");
        ratio("  ... / memcpy row by row", "BM_SV_putimage_640x480_in_1024x768", "BM_Memcpy_640x480_rows");
        ratio("SV_clearscreen / SDL clear", "BM_SV_clearscreen_1024x768", "BM_SDL_clear_1024x768");
        ratio("SV_fillrect / SDL fill rect (1000x700)", "BM_SV_fillrect_1000x700", "BM_SDL_fillrect_1000x700");
        ratio("SV_fillrect / SDL_FillRect on the surface", "BM_SV_fillrect_1000x700",
              "BM_SDL_FillRect_surface_1000x700");
        ratio("SV_line / SDL line (solid, width 1)", "BM_SV_line_solid_width1", "BM_SDL_line_solid_width1");
        const auto it = rate_.find("BM_SV_line_solid_width1");
        if (it != rate_.end()) std::printf("  SV_line solid width 1: %.1f M pixels/s\n", it->second / 1e6);
    }

   private:
    void ratio(const char* label, const std::string& a, const std::string& b) const {
        const auto ia = rate_.find(a), ib = rate_.find(b);
        // A pair is left out when either rate is missing, for example after an SDL skip, or when
        // the divisor is not positive.
        if (ia == rate_.end() || ib == rate_.end() || ib->second <= 0) return;
        std::printf("  %-42s %6.2f\n", label, ia->second / ib->second);
    }
    // Rates of individual runs, by benchmark name.
    std::map<std::string, std::vector<double>> rates_;
    // Median aggregates reported by the library.
    std::map<std::string, double> medians_;
    // The one rate per benchmark that the ratios use.
    std::map<std::string, double> rate_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Rejects any flag the library did not take.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.summary();
    benchmark::Shutdown();
    // Uninstalls the machine before the static unique_ptr destroys it at exit.
    pc::installMachine(nullptr);
    return 0;
}
