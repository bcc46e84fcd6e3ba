// The H.264 picture stream of a recording, through x264 itself: libavcodec's
// wrapper of x264 (FFmpeg 5) cannot tell it which macroblocks did not change
// since the frame before, and a show changes a few per cent of the screen a
// frame; without that x264 analyses every macroblock of every frame again.
// The packets go to libavformat like any other.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pc/host/record.h"

extern "C" {
struct AVPacket;
}

namespace pc::host {

/// Frames in, H.264 packets out (constant quantiser, no B-frames, BT.601
/// limited range, pixels shown with the shape sarW:sarH). Each run of
/// kGroup frames begins with a key frame and goes to one of `lanes` x264
/// encoders: one lane, encoding on the caller's thread, costs the least
/// CPU; more, each on a thread of its own, finish sooner on more cores.
class H264Stream {
public:
    static constexpr int kGroup = 300;
    /// For pictures of width x height enlarged as videoSize() says. Null
    /// with `error` when x264 refuses.
    static std::unique_ptr<H264Stream> open(int width, int height, int sarW, int sarH, int lanes, std::string& error);
    ~H264Stream();
    H264Stream(const H264Stream&) = delete;
    H264Stream& operator=(const H264Stream&) = delete;

    /// SPS and PPS, Annex B, for the container's header.
    const std::vector<uint8_t>& headers() const;
    /// The frame, of the size given to open(), shown from `pts` on
    /// (milliseconds, strictly rising). Waits while the frames queued for
    /// its lane hold 64 MB. False for a frame of another size, or once an
    /// encoder is known to have failed (with more than one lane, a failure
    /// may show only at finish()).
    bool add(const IndexedFrame& frame, int64_t pts);
    /// Ends every lane; all packets made, in decoding order, times in
    /// milliseconds, are appended to `out` (which then owns them), also when
    /// it returns false because an encoder failed. Nothing is added after.
    bool finish(std::vector<AVPacket*>& out);

private:
    struct State;
    explicit H264Stream(std::unique_ptr<State> state);
    std::unique_ptr<State> s_;
};

}  // namespace pc::host
