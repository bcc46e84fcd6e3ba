#include "pc/host/record_h264.h"

#include <cstdint>  // x264.h needs the fixed-width types first
// clang-format off
#include <x264.h>
// clang-format on

extern "C" {
#include <libavcodec/packet.h>
}

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include "pc/host/record_yuv.h"

namespace pc::host {
namespace {

// One x264 encoder and the picture it takes in.
class X264 {
public:
    static std::unique_ptr<X264> open(const VideoSize& size, int sarW, int sarH, std::string& error) {
        x264_param_t p;
        if (x264_param_default_preset(&p, "ultrafast", "zerolatency") < 0) {
            error = "x264 has no ultrafast preset";
            return nullptr;
        }
        p.i_log_level = X264_LOG_NONE;
        p.i_threads = 1;
        p.i_width = size.width;
        p.i_height = size.height;
        p.i_csp = X264_CSP_I420;
        // Key frames come where the stream asks for them, nowhere else.
        p.i_keyint_max = X264_KEYINT_MAX_INFINITE;
        p.i_scenecut_threshold = 0;
        // Times in milliseconds; a frame lasts until the next, so the rate is variable.
        p.b_vfr_input = 1;
        p.i_timebase_num = 1;
        p.i_timebase_den = 1000;
        p.i_fps_num = 60;
        p.i_fps_den = 1;
        // A constant quantiser: no analysis of the picture at half size for the rate.
        p.rc.i_rc_method = X264_RC_CQP;
        p.rc.i_qp_constant = 20;
        p.vui.i_sar_width = sarW;
        p.vui.i_sar_height = sarH;
        p.vui.b_fullrange = 0;
        p.vui.i_colorprim = 6;  // SMPTE 170M: the BT.601 conversion's
        p.vui.i_transfer = 6;
        p.vui.i_colmatrix = 6;
        p.analyse.b_mb_info = 1;
        // The headers go to the container once; packets keep Annex B start
        // codes, which the MP4 muxer rewrites.
        p.b_repeat_headers = 0;
        p.b_annexb = 1;
        auto e = std::unique_ptr<X264>(new X264());
        if (x264_picture_alloc(&e->picture_, X264_CSP_I420, size.width, size.height) < 0) {
            error = "out of memory";
            return nullptr;
        }
        e->allocated_ = true;
        e->x264_ = x264_encoder_open(&p);
        x264_nal_t* nals = nullptr;
        int count = 0;
        if (e->x264_ == nullptr || x264_encoder_headers(e->x264_, &nals, &count) < 0) {
            error = "x264 refuses a " + std::to_string(size.width) + "x" + std::to_string(size.height) + " picture";
            return nullptr;
        }
        for (int i = 0; i < count; ++i) {
            auto& to = nals[i].i_type == NAL_SEI ? e->note : e->headers;
            to.insert(to.end(), nals[i].p_payload, nals[i].p_payload + nals[i].i_payload);
        }
        return e;
    }

    ~X264() {
        if (x264_ != nullptr) x264_encoder_close(x264_);
        if (allocated_) x264_picture_clean(&picture_);
    }

    YuvPlanes planes() const {
        YuvPlanes p;
        for (int i = 0; i < 3; ++i) {
            p.data[i] = picture_.img.plane[i];
            p.stride[i] = picture_.img.i_stride[i];
        }
        return p;
    }

    // Encodes the picture; `unchanged` (per macroblock) may be null.
    bool encode(const std::vector<uint8_t>* unchanged, int64_t pts, bool key, std::vector<AVPacket*>& out) {
        x264_picture_t& in = picture_;
        in.i_pts = pts;
        in.i_type = key ? X264_TYPE_IDR : X264_TYPE_AUTO;
        in.prop.mb_info = nullptr;
        in.prop.mb_info_free = nullptr;
        if (unchanged != nullptr) {
            // x264 keeps the flags with the frame and frees them when it is done with it.
            auto* flags = static_cast<uint8_t*>(std::malloc(unchanged->size()));
            if (flags != nullptr) {
                for (size_t i = 0; i < unchanged->size(); ++i)
                    flags[i] = (*unchanged)[i] != 0 ? X264_MBINFO_CONSTANT : 0;
                in.prop.mb_info = flags;
                in.prop.mb_info_free = std::free;
            }
        }
        x264_nal_t* nals = nullptr;
        int count = 0;
        x264_picture_t made;
        return take(nals, x264_encoder_encode(x264_, &nals, &count, &in, &made), made, out);
    }

    bool flush(std::vector<AVPacket*>& out) {
        while (x264_encoder_delayed_frames(x264_) > 0) {
            x264_nal_t* nals = nullptr;
            int count = 0;
            x264_picture_t made;
            if (!take(nals, x264_encoder_encode(x264_, &nals, &count, nullptr, &made), made, out)) return false;
        }
        return true;
    }

    std::vector<uint8_t> headers;  // SPS and PPS
    std::vector<uint8_t> note;     // x264's SEI about itself, sent with the first frame

private:
    X264() = default;

    // One frame's packet: the note, if still due, and x264's payloads (one block of memory).
    bool take(const x264_nal_t* nals, int size, const x264_picture_t& made, std::vector<AVPacket*>& out) {
        if (size < 0) return false;
        if (size == 0) return true;
        AVPacket* p = av_packet_alloc();
        if (p == nullptr || av_new_packet(p, size + static_cast<int>(note.size())) < 0) {
            av_packet_free(&p);
            return false;
        }
        if (!note.empty()) std::memcpy(p->data, note.data(), note.size());
        std::memcpy(p->data + note.size(), nals[0].p_payload, static_cast<size_t>(size));
        note.clear();
        p->pts = made.i_pts;
        p->dts = made.i_dts;
        if (made.b_keyframe != 0) p->flags |= AV_PKT_FLAG_KEY;
        out.push_back(p);
        return true;
    }

    x264_t* x264_ = nullptr;
    x264_picture_t picture_{};
    bool allocated_ = false;
};

// One frame for a lane: a key frame whole, any other as the macroblocks that
// changed since the frame before it (the source pixels under them, in order).
struct Job {
    bool key = false;
    int64_t pts = 0;
    std::array<uint32_t, 256> palette{};
    std::vector<uint8_t> unchanged;  // per macroblock; empty for a key frame
    std::vector<uint8_t> pixels;
    size_t bytes() const { return sizeof(Job) + unchanged.size() + pixels.size(); }
};

// Frames queued for a lane at most, in bytes; the frames of a group a lane
// is still busy with wait here while the next lane starts on its group.
constexpr size_t kLaneBudget = 64u << 20;

}  // namespace

struct H264Stream::State {
    struct Lane {
        std::unique_ptr<X264> x264;
        IndexedFrame picture;  // what the lane's encoder was given last
        std::vector<AVPacket*> packets;
        bool failed = false;
        // With more than one lane: the lane's thread and its queue.
        std::thread thread;
        std::mutex mu;
        std::condition_variable cv;
        std::deque<Job> jobs;
        size_t queued = 0;
        bool stop = false;
    };

    VideoSize size;
    int width = 0, height = 0;
    std::vector<std::unique_ptr<Lane>> lanes;
    IndexedFrame last;  // the frame added last
    long frames = 0;

    ~State() {
        stopLanes();
        for (auto& lane : lanes)
            for (AVPacket* p : lane->packets) av_packet_free(&p);
    }

    void stopLanes() {
        for (auto& lane : lanes) {
            if (!lane->thread.joinable()) continue;
            {
                std::lock_guard lock(lane->mu);
                lane->stop = true;
            }
            lane->cv.notify_all();
            lane->thread.join();
        }
    }

    // Brings the lane's picture to the job's frame and encodes it.
    bool encode(Lane& lane, Job& job) {
        IndexedFrame& picture = lane.picture;
        picture.palette = job.palette;
        if (job.key) {
            picture.width = width;
            picture.height = height;
            picture.pixels = std::move(job.pixels);
        } else {
            walkChanged(job.unchanged, [&](int x0, int length, int y, size_t at) {
                std::memcpy(picture.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width) + x0,
                            job.pixels.data() + at, static_cast<size_t>(length));
            });
        }
        const std::vector<uint8_t>* unchanged = job.key ? nullptr : &job.unchanged;
        convertMacroblocks(picture, unchanged, size, lane.x264->planes());
        return lane.x264->encode(unchanged, job.pts, job.key, lane.packets);
    }

    // Calls f(x0, length, y, offset) for each source row span under a
    // changed macroblock, `offset` counting the bytes of the spans before it.
    template <typename F>
    void walkChanged(const std::vector<uint8_t>& unchanged, F f) const {
        const int mbW = (size.width + 15) / 16;
        size_t at = 0;
        for (size_t i = 0; i < unchanged.size(); ++i) {
            if (unchanged[i] != 0) continue;
            const SourceRect r =
                macroblockSource(size, width, height, static_cast<int>(i) % mbW, static_cast<int>(i) / mbW);
            for (int y = r.y0; y <= r.y1; ++y) {
                f(r.x0, r.x1 - r.x0 + 1, y, at);
                at += static_cast<size_t>(r.x1 - r.x0 + 1);
            }
        }
    }

    void run(Lane& lane) {
        std::unique_lock lock(lane.mu);
        for (;;) {
            lane.cv.wait(lock, [&lane] { return !lane.jobs.empty() || lane.stop; });
            if (lane.jobs.empty()) return;
            Job job = std::move(lane.jobs.front());
            lane.jobs.pop_front();
            const size_t bytes = job.bytes();
            const bool skip = lane.failed;
            lock.unlock();
            const bool ok = skip || encode(lane, job);
            lock.lock();
            lane.failed = lane.failed || !ok;
            lane.queued -= bytes;
            lane.cv.notify_all();
        }
    }
};

H264Stream::H264Stream(std::unique_ptr<State> state) : s_(std::move(state)) {}
H264Stream::~H264Stream() = default;

std::unique_ptr<H264Stream> H264Stream::open(int width, int height, int sarW, int sarH, int lanes, std::string& error) {
    auto s = std::make_unique<State>();
    s->size = videoSize(width, height);
    s->width = width;
    s->height = height;
    for (int i = 0; i < std::max(1, lanes); ++i) {
        auto lane = std::make_unique<State::Lane>();
        lane->x264 = X264::open(s->size, sarW, sarH, error);
        if (!lane->x264) return nullptr;
        // Every lane's encoder is set up alike, so the first one's headers serve all.
        if (!s->lanes.empty()) {
            if (lane->x264->headers != s->lanes[0]->x264->headers) {
                error = "x264's encoders disagree on their headers";
                return nullptr;
            }
            lane->x264->note.clear();
        }
        s->lanes.push_back(std::move(lane));
    }
    State* state = s.get();
    if (s->lanes.size() > 1)
        for (auto& lane : s->lanes) lane->thread = std::thread([state, l = lane.get()] { state->run(*l); });
    return std::unique_ptr<H264Stream>(new H264Stream(std::move(s)));
}

const std::vector<uint8_t>& H264Stream::headers() const { return s_->lanes[0]->x264->headers; }

bool H264Stream::add(const IndexedFrame& frame, int64_t pts) {
    State& s = *s_;
    if (frame.width != s.width || frame.height != s.height ||
        frame.pixels.size() != static_cast<size_t>(s.width) * static_cast<size_t>(s.height))
        return false;
    Job job;
    job.key = s.frames % kGroup == 0;
    job.pts = pts;
    job.palette = frame.palette;
    if (job.key) {
        job.pixels = frame.pixels;
    } else {
        unchangedMacroblocks(s.last, frame, s.size, job.unchanged);
        s.walkChanged(job.unchanged, [&](int x0, int length, int y, size_t) {
            const uint8_t* row = frame.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(s.width) + x0;
            job.pixels.insert(job.pixels.end(), row, row + length);
        });
    }
    State::Lane& lane = *s.lanes[static_cast<size_t>(s.frames / kGroup) % s.lanes.size()];
    s.last = frame;
    ++s.frames;
    if (s.lanes.size() == 1) {
        lane.failed = lane.failed || !s.encode(lane, job);
        return !lane.failed;
    }
    std::unique_lock lock(lane.mu);
    lane.cv.wait(lock, [&lane] { return lane.queued < kLaneBudget || lane.failed; });
    if (lane.failed) return false;
    lane.queued += job.bytes();
    lane.jobs.push_back(std::move(job));
    lane.cv.notify_all();
    return true;
}

bool H264Stream::finish(std::vector<AVPacket*>& out) {
    State& s = *s_;
    s.stopLanes();
    bool ok = true;
    std::vector<AVPacket*> all;
    for (auto& lane : s.lanes) {
        ok = ok && !lane->failed && lane->x264->flush(lane->packets);
        all.insert(all.end(), lane->packets.begin(), lane->packets.end());
        lane->packets.clear();
    }
    // Each lane's groups are in order, and the groups follow each other in time.
    std::stable_sort(all.begin(), all.end(), [](const AVPacket* a, const AVPacket* b) { return a->dts < b->dts; });
    out.insert(out.end(), all.begin(), all.end());
    return ok;
}

}  // namespace pc::host
