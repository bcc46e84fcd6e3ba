// Video through FFmpeg's libraries: H.264 in MP4 or VP9 in WebM, with the
// sound track in AAC or Opus. The picture is enlarged by a whole factor with
// nearest-neighbour pixels (each row converted once through palette tables
// at its own size, then repeated) and marked with the pixel shape that shows
// it at 4:3, as the window does; frames that look the same as the one before are
// not sent again (the file has a variable frame rate). The sound is known
// completely only when the run is over, so the video's packets wait in
// memory and both streams are written in time order at the end.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cstring>
#include <numeric>

#include "pc/host/record_file.h"
#include "pc/soundcard.h"

namespace pc::host {
namespace {

constexpr AVRational kMillisecond{1, 1000};

int writeToFile(void* opaque, uint8_t* data, int size) {
    return static_cast<RecordFile*>(opaque)->write(data, static_cast<size_t>(size)) ? size : AVERROR(EIO);
}

int64_t seekInFile(void* opaque, int64_t offset, int whence) {
    auto* file = static_cast<RecordFile*>(opaque);
    if (whence == AVSEEK_SIZE) return file->size();
    return file->seek(offset, whence & ~AVSEEK_FORCE);
}

std::string avError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

class VideoEncoder final : public RecordEncoder {
public:
    VideoEncoder(RecordFile& file, VideoKind kind, int width, int height, SoundSource sound, uint64_t startNs)
        : file_(file), kind_(kind), width_(width), height_(height), sound_(std::move(sound)), startNs_(startNs) {}

    ~VideoEncoder() override {
        for (AVPacket* p : packets_) av_packet_free(&p);
        av_frame_free(&frame_);
        avcodec_free_context(&video_);
        avcodec_free_context(&audio_);
        if (out_ != nullptr) {
            if (out_->pb != nullptr) {
                av_freep(&out_->pb->buffer);
                avio_context_free(&out_->pb);
            }
            avformat_free_context(out_);
        }
    }

    bool open() {
        scale_ = videoScale(height_);
        outW_ = (width_ * scale_ + 1) & ~1;
        outH_ = (height_ * scale_ + 1) & ~1;
        if (avformat_alloc_output_context2(&out_, nullptr, kind_ == VideoKind::Mp4 ? "mp4" : "webm", nullptr) < 0)
            return fail("FFmpeg has no " + std::string(kind_ == VideoKind::Mp4 ? "MP4" : "WebM") + " muxer");
        auto* buffer = static_cast<uint8_t*>(av_malloc(1 << 16));
        out_->pb = avio_alloc_context(buffer, 1 << 16, 1, &file_, nullptr, writeToFile, seekInFile);
        out_->flags |= AVFMT_FLAG_CUSTOM_IO;
        return openVideo() && openAudio() && header();
    }

    bool addFrame(const IndexedFrame& frame, uint64_t ns) override {
        if (!error_.empty()) return false;
        if (haveLast_ && frame == last_) return true;
        last_ = frame;
        haveLast_ = true;
        const int64_t pts = static_cast<int64_t>(ns / 1000000);
        if (pts <= lastPts_) return true;  // two frames in one millisecond: the first stays
        lastPts_ = pts;
        return encodeLast(pts);
    }

    bool finish(uint64_t endNs) override {
        if (!error_.empty()) return false;
        // The last picture is sent once more just before the end, so that it lasts until then.
        const int64_t endPts = static_cast<int64_t>(endNs / 1000000);
        if (haveLast_ && endPts - 1 > lastPts_ && !encodeLast(endPts - 1)) return false;
        if (!drain(video_, videoStream_, nullptr)) return false;
        if (!encodeSound(endNs)) return false;
        // Both streams in time order.
        std::stable_sort(packets_.begin(), packets_.end(), [this](const AVPacket* a, const AVPacket* b) {
            return av_compare_ts(a->dts, out_->streams[a->stream_index]->time_base, b->dts,
                                 out_->streams[b->stream_index]->time_base) < 0;
        });
        for (AVPacket*& p : packets_) {
            const int r = av_interleaved_write_frame(out_, p);
            av_packet_free(&p);
            if (r < 0) return fail("cannot write the video: " + avError(r));
        }
        packets_.clear();
        const int r = av_write_trailer(out_);
        avio_flush(out_->pb);
        if (r < 0) return fail("cannot complete the video: " + avError(r));
        return file_.ok() || fail(file_.error());
    }

    std::string error() const override { return error_; }

private:
    bool fail(const std::string& what) {
        if (error_.empty()) error_ = file_.ok() ? what : file_.error();
        return false;
    }

    bool openVideo() {
        const bool mp4 = kind_ == VideoKind::Mp4;
        const AVCodec* codec = avcodec_find_encoder_by_name(mp4 ? "libx264" : "libvpx-vp9");
        if (codec == nullptr) codec = avcodec_find_encoder(mp4 ? AV_CODEC_ID_H264 : AV_CODEC_ID_VP9);
        if (codec == nullptr) return fail(std::string("FFmpeg has no ") + (mp4 ? "H.264" : "VP9") + " encoder");
        video_ = avcodec_alloc_context3(codec);
        video_->width = outW_;
        video_->height = outH_;
        video_->pix_fmt = AV_PIX_FMT_YUV420P;
        video_->time_base = kMillisecond;
        video_->gop_size = 300;
        video_->color_range = AVCOL_RANGE_MPEG;
        video_->colorspace = AVCOL_SPC_SMPTE170M;
        video_->color_primaries = AVCOL_PRI_SMPTE170M;
        video_->color_trc = AVCOL_TRC_SMPTE170M;
        // Square frame pixels shown at 4:3: each pixel is (4 x height) : (3 x width).
        const int g = std::gcd(4 * outH_, 3 * outW_);
        video_->sample_aspect_ratio = AVRational{4 * outH_ / g, 3 * outW_ / g};
        if (mp4) {
            // A constant quantiser spares x264 the half-size analysis of every
            // frame that a constant quality needs, and threads that share out
            // the slices of one frame cost less than threads that each take a
            // frame: x264's work per frame, even one that barely changed, is
            // most of a recording's time.
            av_opt_set(video_->priv_data, "preset", "ultrafast", 0);
            av_opt_set(video_->priv_data, "tune", "zerolatency", 0);
            av_opt_set(video_->priv_data, "qp", "20", 0);
        } else {
            av_opt_set(video_->priv_data, "deadline", "realtime", 0);
            av_opt_set(video_->priv_data, "cpu-used", "8", 0);
            av_opt_set(video_->priv_data, "row-mt", "1", 0);
            av_opt_set(video_->priv_data, "crf", "30", 0);
            video_->bit_rate = 0;
        }
        if ((out_->oformat->flags & AVFMT_GLOBALHEADER) != 0) video_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (const int r = avcodec_open2(video_, codec, nullptr); r < 0)
            return fail("cannot start the video encoder: " + avError(r));
        videoStream_ = avformat_new_stream(out_, nullptr);
        avcodec_parameters_from_context(videoStream_->codecpar, video_);
        videoStream_->time_base = kMillisecond;
        videoStream_->sample_aspect_ratio = video_->sample_aspect_ratio;
        frame_ = av_frame_alloc();
        frame_->format = AV_PIX_FMT_YUV420P;
        frame_->width = outW_;
        frame_->height = outH_;
        if (av_frame_get_buffer(frame_, 0) < 0) return fail("out of memory");
        return true;
    }

    bool openAudio() {
        const bool mp4 = kind_ == VideoKind::Mp4;
        const AVCodec* codec = avcodec_find_encoder_by_name(mp4 ? "aac" : "libopus");
        if (codec == nullptr && !mp4) codec = avcodec_find_encoder_by_name("libvorbis");
        if (codec == nullptr) return fail(std::string("FFmpeg has no ") + (mp4 ? "AAC" : "Opus") + " encoder");
        audio_ = avcodec_alloc_context3(codec);
        audio_->sample_fmt = codec->sample_fmts != nullptr ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
        int rate = kSoundSampleRate;
        if (codec->supported_samplerates != nullptr) {
            rate = codec->supported_samplerates[0];
            for (const int* r = codec->supported_samplerates; *r != 0; ++r)
                if (*r == kSoundSampleRate) rate = *r;
        }
        audio_->sample_rate = rate;
        av_channel_layout_default(&audio_->ch_layout, 1);
        audio_->bit_rate = 96000;
        audio_->time_base = AVRational{1, rate};
        if ((out_->oformat->flags & AVFMT_GLOBALHEADER) != 0) audio_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (const int r = avcodec_open2(audio_, codec, nullptr); r < 0)
            return fail("cannot start the sound encoder: " + avError(r));
        audioStream_ = avformat_new_stream(out_, nullptr);
        avcodec_parameters_from_context(audioStream_->codecpar, audio_);
        audioStream_->time_base = audio_->time_base;
        return true;
    }

    bool header() {
        if (const int r = avformat_write_header(out_, nullptr); r < 0)
            return fail("cannot write the video header: " + avError(r));
        return true;
    }

    // The last frame, enlarged, as YUV 4:2:0 (BT.601, limited range).
    bool encodeLast(int64_t pts) {
        uint8_t lumaOf[256], cbOf[256], crOf[256];
        for (int i = 0; i < 256; ++i) {
            const uint32_t c = last_.palette[static_cast<size_t>(i)];
            const int r = static_cast<int>(c >> 16 & 0xFF), g = static_cast<int>(c >> 8 & 0xFF),
                      b = static_cast<int>(c & 0xFF);
            lumaOf[i] = static_cast<uint8_t>(16 + ((66 * r + 129 * g + 25 * b + 128) >> 8));
            cbOf[i] = static_cast<uint8_t>(128 + ((-38 * r - 74 * g + 112 * b + 128) >> 8));
            crOf[i] = static_cast<uint8_t>(128 + ((112 * r - 94 * g - 18 * b + 128) >> 8));
        }
        if (av_frame_make_writable(frame_) < 0) return fail("out of memory");
        // Rows as they were in the picture still in the frame's buffer are kept.
        const bool keep = frame_->data[0] == convertedAt_ && converted_.palette == last_.palette &&
                          converted_.pixels.size() == last_.pixels.size();
        if (scale_ % 2 == 0)
            enlargeEven(lumaOf, cbOf, crOf, keep);
        else
            enlargeOdd(lumaOf, cbOf, crOf);
        converted_ = last_;
        convertedAt_ = frame_->data[0];
        frame_->pts = pts;
        return drain(video_, videoStream_, frame_);
    }

    // An even factor: each 2x2 block of the enlarged picture lies within one
    // pixel, so every plane is a source row converted once through the
    // palette tables, each pixel repeated, and the row copied down.
    void enlargeEven(const uint8_t* lumaOf, const uint8_t* cbOf, const uint8_t* crOf, bool keep) {
        const size_t w = static_cast<size_t>(width_);
        const int half = scale_ / 2;
        for (int sy = 0; sy < height_; ++sy) {
            const uint8_t* src = last_.pixels.data() + static_cast<size_t>(sy) * w;
            if (keep && std::memcmp(src, converted_.pixels.data() + static_cast<size_t>(sy) * w, w) == 0) continue;
            uint8_t* y0 = frame_->data[0] + static_cast<ptrdiff_t>(sy) * scale_ * frame_->linesize[0];
            uint8_t* cb0 = frame_->data[1] + static_cast<ptrdiff_t>(sy) * half * frame_->linesize[1];
            uint8_t* cr0 = frame_->data[2] + static_cast<ptrdiff_t>(sy) * half * frame_->linesize[2];
            if (scale_ == 2) {  // 640x480 and most other modes
                for (size_t x = 0; x < w; ++x) {
                    const uint8_t p = src[x];
                    y0[2 * x] = y0[2 * x + 1] = lumaOf[p];
                    cb0[x] = cbOf[p];
                    cr0[x] = crOf[p];
                }
            } else {
                for (size_t x = 0; x < w; ++x) {
                    const uint8_t p = src[x];
                    std::memset(y0 + x * static_cast<size_t>(scale_), lumaOf[p], static_cast<size_t>(scale_));
                    std::memset(cb0 + x * static_cast<size_t>(half), cbOf[p], static_cast<size_t>(half));
                    std::memset(cr0 + x * static_cast<size_t>(half), crOf[p], static_cast<size_t>(half));
                }
            }
            for (int k = 1; k < scale_; ++k)
                std::memcpy(y0 + static_cast<ptrdiff_t>(k) * frame_->linesize[0], y0, static_cast<size_t>(outW_));
            for (int k = 1; k < half; ++k) {
                std::memcpy(cb0 + static_cast<ptrdiff_t>(k) * frame_->linesize[1], cb0, static_cast<size_t>(outW_ / 2));
                std::memcpy(cr0 + static_cast<ptrdiff_t>(k) * frame_->linesize[2], cr0, static_cast<size_t>(outW_ / 2));
            }
        }
    }

    // An odd factor (a picture of 640 lines or more: 1): rows and columns
    // rounded up to even repeat the last, chroma averages each 2x2 block.
    void enlargeOdd(const uint8_t* lumaOf, const uint8_t* cbOf, const uint8_t* crOf) {
        columns_.resize(static_cast<size_t>(outW_));
        for (int x = 0; x < outW_; ++x) columns_[static_cast<size_t>(x)] = std::min(x / scale_, width_ - 1);
        auto source = [this](int x, int y) {
            return last_.pixels[static_cast<size_t>(std::min(y / scale_, height_ - 1)) * static_cast<size_t>(width_) +
                                static_cast<size_t>(columns_[static_cast<size_t>(x)])];
        };
        for (int y = 0; y < outH_; ++y) {
            uint8_t* dst = frame_->data[0] + static_cast<ptrdiff_t>(y) * frame_->linesize[0];
            const uint8_t* row = last_.pixels.data() +
                                 static_cast<size_t>(std::min(y / scale_, height_ - 1)) * static_cast<size_t>(width_);
            for (int x = 0; x < outW_; ++x) dst[x] = lumaOf[row[columns_[static_cast<size_t>(x)]]];
        }
        for (int y = 0; y < outH_ / 2; ++y) {
            uint8_t* cb = frame_->data[1] + static_cast<ptrdiff_t>(y) * frame_->linesize[1];
            uint8_t* cr = frame_->data[2] + static_cast<ptrdiff_t>(y) * frame_->linesize[2];
            for (int x = 0; x < outW_ / 2; ++x) {
                const uint8_t a = source(2 * x, 2 * y), b = source(2 * x + 1, 2 * y), c = source(2 * x, 2 * y + 1),
                              d = source(2 * x + 1, 2 * y + 1);
                cb[x] = static_cast<uint8_t>((cbOf[a] + cbOf[b] + cbOf[c] + cbOf[d] + 2) / 4);
                cr[x] = static_cast<uint8_t>((crOf[a] + crOf[b] + crOf[c] + crOf[d] + 2) / 4);
            }
        }
    }

    // Sends `frame` (null: the end) and keeps the packets that come out.
    bool drain(AVCodecContext* codec, AVStream* stream, AVFrame* frame) {
        if (const int r = avcodec_send_frame(codec, frame); r < 0) return fail("encoding failed: " + avError(r));
        for (;;) {
            AVPacket* p = av_packet_alloc();
            const int r = avcodec_receive_packet(codec, p);
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) {
                av_packet_free(&p);
                return true;
            }
            if (r < 0) {
                av_packet_free(&p);
                return fail("encoding failed: " + avError(r));
            }
            av_packet_rescale_ts(p, codec->time_base, stream->time_base);
            p->stream_index = stream->index;
            packets_.push_back(p);
        }
    }

    // The card's samples from the start to the end, converted for the encoder.
    bool encodeSound(uint64_t endNs) {
        RecordedSound sound;
        if (sound_) sound = sound_(startNs_, startNs_ + endNs);
        std::vector<int16_t> samples(static_cast<size_t>(endNs * kSoundSampleRate / 1000000000ULL), 0);
        std::copy_n(sound.samples.begin(), std::min(sound.samples.size(), samples.size()), samples.begin());
        SwrContext* swr = nullptr;
        AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
        if (swr_alloc_set_opts2(&swr, &audio_->ch_layout, audio_->sample_fmt, audio_->sample_rate, &mono,
                                AV_SAMPLE_FMT_S16, kSoundSampleRate, 0, nullptr) < 0 ||
            swr_init(swr) < 0) {
            swr_free(&swr);
            return fail("cannot convert the sound");
        }
        const int frameSize = audio_->frame_size > 0 ? audio_->frame_size : 1024;
        const int64_t total = swr_get_out_samples(swr, static_cast<int>(samples.size())) + frameSize;
        std::vector<uint8_t> converted(static_cast<size_t>(total) * av_get_bytes_per_sample(audio_->sample_fmt));
        uint8_t* outPlanes[1] = {converted.data()};
        const uint8_t* inPlanes[1] = {reinterpret_cast<const uint8_t*>(samples.data())};
        int made = swr_convert(swr, outPlanes, static_cast<int>(total), inPlanes, static_cast<int>(samples.size()));
        if (made >= 0) {
            uint8_t* rest[1] = {converted.data() +
                                static_cast<size_t>(made) * av_get_bytes_per_sample(audio_->sample_fmt)};
            const int more = swr_convert(swr, rest, static_cast<int>(total) - made, nullptr, 0);
            if (more > 0) made += more;
        }
        swr_free(&swr);
        if (made < 0) return fail("cannot convert the sound");
        const int bytes = av_get_bytes_per_sample(audio_->sample_fmt);
        AVFrame* f = av_frame_alloc();
        bool ok = true;
        for (int at = 0; at < made && ok; at += frameSize) {
            f->nb_samples = std::min(frameSize, made - at);
            if (audio_->frame_size > 0 && (audio_->codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE) == 0)
                f->nb_samples = frameSize;  // the last one padded with silence
            f->format = audio_->sample_fmt;
            f->sample_rate = audio_->sample_rate;
            av_channel_layout_copy(&f->ch_layout, &audio_->ch_layout);
            if (av_frame_get_buffer(f, 0) < 0) {
                ok = fail("out of memory");
                break;
            }
            const int n = std::min(f->nb_samples, made - at);
            std::memset(f->data[0], 0, static_cast<size_t>(f->nb_samples) * bytes);
            std::memcpy(f->data[0], converted.data() + static_cast<size_t>(at) * bytes, static_cast<size_t>(n) * bytes);
            f->pts = at;
            ok = drain(audio_, audioStream_, f);
            av_frame_unref(f);
        }
        av_frame_free(&f);
        return ok && drain(audio_, audioStream_, nullptr);
    }

    RecordFile& file_;
    VideoKind kind_;
    int width_, height_, scale_ = 1, outW_ = 0, outH_ = 0;
    SoundSource sound_;
    uint64_t startNs_;
    AVFormatContext* out_ = nullptr;
    AVCodecContext *video_ = nullptr, *audio_ = nullptr;
    AVStream *videoStream_ = nullptr, *audioStream_ = nullptr;
    AVFrame* frame_ = nullptr;
    std::vector<AVPacket*> packets_;
    std::vector<int> columns_;
    IndexedFrame last_;
    IndexedFrame converted_;  // the picture the frame's buffer holds
    const uint8_t* convertedAt_ = nullptr;
    bool haveLast_ = false;
    int64_t lastPts_ = -1;
    std::string error_;
};

}  // namespace

int videoScale(int height) { return height >= 640 ? 1 : (640 + height - 1) / height; }

std::unique_ptr<RecordEncoder> makeVideoEncoder(RecordFile& file, VideoKind kind, int width, int height,
                                                SoundSource sound, uint64_t startNs, std::string& error) {
    av_log_set_level(AV_LOG_ERROR);
    auto e = std::make_unique<VideoEncoder>(file, kind, width, height, std::move(sound), startNs);
    if (!e->open()) {
        error = e->error();
        return nullptr;
    }
    return e;
}

}  // namespace pc::host
