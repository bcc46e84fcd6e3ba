// What recording costs per frame of a 640x480 show at 60 Hz, for each kind
// of file, with the picture changing everywhere (a palette rotation), along
// lines across the whole screen (some 5000 pixels a frame, as Doverovi VUD
// draws), or in a few small places; an MP4 with one encoder (the window) or
// two (headless). The counter "x_real_time" is how many seconds of the
// show are recorded per second of the benchmark's time. BM_H264Unchanged is
// x264's least cost per frame at 1280x960: a frame with nothing changed.
extern "C" {
#include <libavcodec/packet.h>
}

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <string>

#include "pc/host/record_file.h"
#include "pc/host/record_h264.h"

namespace {

enum Change { Everywhere = 0, Sparse = 1, Lines = 2 };

pc::host::IndexedFrame lineArt() {
    pc::host::IndexedFrame f;
    f.width = 640;
    f.height = 480;
    f.pixels.resize(640 * 480);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            f.pixels[static_cast<size_t>(y * 640 + x)] = static_cast<uint8_t>((x * y / 64 + x) & 0xFF);
    for (int i = 0; i < 256; ++i) f.palette[static_cast<size_t>(i)] = static_cast<uint32_t>(i * 0x010203) & 0xFFFFFF;
    return f;
}

// The next frame: the palette turned by one, 12 lines mirrored into the
// four quarters, or 40 dots of a figure moved on.
void step(pc::host::IndexedFrame& f, Change change, int n) {
    if (change == Lines) {
        for (int k = 0; k < 12; ++k) {
            const int x0 = (n * 37 + k * 53) % 320, y0 = (n * 11 + k * 29) % 240;
            const int x1 = (n * 13 + k * 71) % 320, y1 = (n * 41 + k * 17) % 240;
            const auto c = static_cast<uint8_t>(n + k);
            for (int i = 0; i <= 100; ++i) {
                const int x = x0 + (x1 - x0) * i / 100, y = y0 + (y1 - y0) * i / 100;
                for (const int px : {x, 639 - x})
                    for (const int py : {y, 479 - y}) f.pixels[static_cast<size_t>(py * 640 + px)] = c;
            }
        }
        return;
    }
    if (change == Everywhere) {
        const uint32_t first = f.palette[1];
        for (int i = 1; i < 255; ++i) f.palette[static_cast<size_t>(i)] = f.palette[static_cast<size_t>(i + 1)];
        f.palette[255] = first;
        return;
    }
    for (int k = 0; k < 40; ++k) {
        const int x = (n * 7 + k * 13) % 640, y = (n * 3 + k * 11) % 480;
        f.pixels[static_cast<size_t>(y * 640 + x)] = static_cast<uint8_t>(n + k);
    }
}

void recordFrames(benchmark::State& state, const char* ext, int lanes) {
    const Change change = static_cast<Change>(state.range(0));
    const std::string path = "/tmp/velmora-bench-" + std::to_string(getpid()) + "." + ext;
    constexpr uint64_t kFrameNs = 1000000000ULL / 60;
    int64_t frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::string error;
        auto file = pc::host::RecordFile::open(path, error);
        std::unique_ptr<pc::host::RecordEncoder> enc;
        if (std::string(ext) == "gif")
            enc = pc::host::makeGifEncoder(*file, 640, 480);
        else
            enc = pc::host::makeVideoEncoder(*file, pc::host::VideoKind::Mp4, 640, 480, nullptr, 0, lanes, error);
        pc::host::IndexedFrame f = lineArt();
        state.ResumeTiming();
        // Two groups of frames that begin with a key frame: 10 s of the show.
        constexpr int kFrames = 2 * pc::host::H264Stream::kGroup;
        for (int n = 0; n < kFrames; ++n, ++frames) {
            enc->addFrame(f, static_cast<uint64_t>(n) * kFrameNs);
            step(f, change, n);
        }
        enc->finish(kFrames * kFrameNs);
        file->close();
    }
    ::unlink(path.c_str());
    state.counters["x_real_time"] = benchmark::Counter(static_cast<double>(frames) / 60.0, benchmark::Counter::kIsRate);
}

void BM_RecordGif(benchmark::State& state) { recordFrames(state, "gif", 1); }
BENCHMARK(BM_RecordGif)->Arg(Everywhere)->Arg(Lines)->Arg(Sparse)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RecordMp4(benchmark::State& state) { recordFrames(state, "mp4", static_cast<int>(state.range(1))); }
BENCHMARK(BM_RecordMp4)
    ->ArgsProduct({{Everywhere, Lines, Sparse}, {1, 2}})
    ->ArgNames({"change", "lanes"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_H264Unchanged(benchmark::State& state) {
    std::string error;
    auto stream = pc::host::H264Stream::open(640, 480, 1, 1, 1, error);
    const pc::host::IndexedFrame f = lineArt();
    int64_t pts = 0;
    for (auto _ : state) stream->add(f, pts++);
    std::vector<AVPacket*> packets;
    stream->finish(packets);
    for (AVPacket* p : packets) av_packet_free(&p);
    state.counters["share_of_a_core_at_60Hz"] = benchmark::Counter(
        static_cast<double>(state.iterations()) / 60.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_H264Unchanged)->Unit(benchmark::kMillisecond);

}  // namespace
