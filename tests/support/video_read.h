// Reads a recorded video back with FFmpeg's libraries: its size and pixel
// shape, the time of every frame, chosen pictures as RGB, and the sound.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace velmora::test {

// Video fields start from the decoded stream. The sizes come from the video decoder and
// sampleAspect from the stream, while sampleRate and audioCodec stay empty when there is no sound
// stream.
struct Video {
    int width = 0, height = 0;
    AVRational sampleAspect{0, 1};
    std::vector<int64_t> framesMs;  // presentation time of each frame
    double durationS = 0;
    // The frames on show at the asked times, as 0x00RRGGBB at the video's size.
    std::vector<std::vector<uint32_t>> pictures;
    int sampleRate = 0;
    std::vector<float> sound;  // mono
    std::string audioCodec;
};

// Limited-range BT.601 YCbCr to RGB, rounded and clamped to 0..255. For example y=235 with
// cb=cr=128 gives Y=254.9 and so 0xFFFFFF, while y=16 gives 0.
inline uint32_t rgbOf(int y, int cb, int cr) {
    const double Y = 1.164 * (y - 16), U = cb - 128, V = cr - 128;
    auto c = [](double v) { return static_cast<uint32_t>(std::clamp(v + 0.5, 0.0, 255.0)); };
    return c(Y + 1.596 * V) << 16 | c(Y - 0.392 * U - 0.813 * V) << 8 | c(Y + 2.017 * U);
}

/// Decodes `path`; `atMs` (ascending) are the times whose pictures are kept.
inline bool readVideo(const std::string& path, const std::vector<int64_t>& atMs, Video& out) {
    AVFormatContext* in = nullptr;
    if (avformat_open_input(&in, path.c_str(), nullptr, nullptr) < 0) return false;
    bool ok = avformat_find_stream_info(in, nullptr) >= 0;
    const int vi = ok ? av_find_best_stream(in, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0) : -1;
    const int ai = ok ? av_find_best_stream(in, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0) : -1;
    AVCodecContext* dec[2] = {nullptr, nullptr};
    // A missing video stream makes ok false, but a missing sound stream leaves ok true and dec[1]
    // null, so sound is optional.
    for (int k = 0; k < 2 && ok; ++k) {
        const int s = k == 0 ? vi : ai;
        if (s < 0) {
            ok = k == 1;
            continue;
        }
        const AVCodec* codec = avcodec_find_decoder(in->streams[s]->codecpar->codec_id);
        dec[k] = avcodec_alloc_context3(codec);
        ok = codec != nullptr && avcodec_parameters_to_context(dec[k], in->streams[s]->codecpar) >= 0 &&
             avcodec_open2(dec[k], codec, nullptr) >= 0;
    }
    if (ok) {
        out = Video{};
        out.width = dec[0]->width;
        out.height = dec[0]->height;
        out.sampleAspect = in->streams[vi]->sample_aspect_ratio;
        // The container duration is in AV_TIME_BASE units. An unknown (non-positive) duration
        // reads as 0.
        out.durationS = in->duration > 0 ? in->duration / static_cast<double>(AV_TIME_BASE) : 0;
        if (dec[1] != nullptr) {
            out.sampleRate = dec[1]->sample_rate;
            out.audioCodec = avcodec_get_name(dec[1]->codec_id);
        }
    }
    std::vector<uint32_t> current;
    size_t nextAsk = 0;
    AVPacket* pkt = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    // Drains every frame the decoder has ready. For sound only the first channel is kept, and a
    // sample format not listed here adds zeros.
    auto takeFrames = [&](int k) {
        while (avcodec_receive_frame(dec[k], frame) >= 0) {
            if (k == 1) {
                const int ch = frame->ch_layout.nb_channels;
                for (int i = 0; i < frame->nb_samples; ++i) {
                    float v = 0;
                    if (frame->format == AV_SAMPLE_FMT_FLTP)
                        v = reinterpret_cast<float*>(frame->data[0])[i];
                    else if (frame->format == AV_SAMPLE_FMT_FLT)
                        v = reinterpret_cast<float*>(frame->data[0])[i * ch];
                    else if (frame->format == AV_SAMPLE_FMT_S16)
                        v = reinterpret_cast<int16_t*>(frame->data[0])[i * ch] / 32768.0f;
                    else if (frame->format == AV_SAMPLE_FMT_S16P)
                        v = reinterpret_cast<int16_t*>(frame->data[0])[i] / 32768.0f;
                    out.sound.push_back(v);
                }
                continue;
            }
            const AVRational tb = in->streams[vi]->time_base;
            const int64_t ms = av_rescale_q(frame->best_effort_timestamp, tb, AVRational{1, 1000});
            // Pictures asked for before this frame's time are the previous frame's.
            while (nextAsk < atMs.size() && atMs[nextAsk] < ms && !current.empty()) {
                out.pictures.push_back(current);
                ++nextAsk;
            }
            out.framesMs.push_back(ms);
            // The frame just decoded replaces the current picture. Chroma is read at half
            // resolution in both directions.
            current.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.height));
            for (int y = 0; y < out.height; ++y)
                for (int x = 0; x < out.width; ++x)
                    current[static_cast<size_t>(y * out.width + x)] = rgbOf(
                        frame->data[0][y * frame->linesize[0] + x], frame->data[1][y / 2 * frame->linesize[1] + x / 2],
                        frame->data[2][y / 2 * frame->linesize[2] + x / 2]);
        }
    };
    // Packets of other streams are skipped, and a packet the decoder refuses is dropped.
    while (ok && av_read_frame(in, pkt) >= 0) {
        const int k = pkt->stream_index == vi ? 0 : pkt->stream_index == ai ? 1 : -1;
        if (k >= 0 && avcodec_send_packet(dec[k], pkt) >= 0) takeFrames(k);
        av_packet_unref(pkt);
    }
    // Sending a null packet flushes each decoder so its buffered frames come out.
    for (int k = 0; k < 2 && ok; ++k) {
        if (dec[k] == nullptr) continue;
        avcodec_send_packet(dec[k], nullptr);
        takeFrames(k);
    }
    // Times after the last frame get the last frame. When no frame was decoded, pictures stays
    // shorter than atMs.
    while (ok && nextAsk < atMs.size() && !current.empty()) {
        out.pictures.push_back(current);
        ++nextAsk;
    }
    av_frame_free(&frame);
    av_packet_free(&pkt);
    for (auto* d : dec) avcodec_free_context(&d);
    avformat_close_input(&in);
    return ok;
}

}  // namespace velmora::test
