// Video: H.264 (x264, see record_h264.h) in MP4 or VP9 (libavcodec) in
// WebM, with the sound track in AAC or Opus, written by libavformat. The
// picture is enlarged by a whole factor with nearest-neighbour pixels (only
// the macroblocks that changed are converted again) and marked with the
// pixel shape that shows it at 4:3, as the window does; frames that look the
// same as the one before are not sent again (the file has a variable frame
// rate). The sound is known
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
#include "pc/host/record_h264.h"
#include "pc/host/record_yuv.h"
#include "pc/soundcard.h"

namespace pc::host {
namespace {

// The time base of the VP9 codec, of x264's packets and of the video stream as requested: one tick
// is a millisecond.
constexpr AVRational kMillisecond{1, 1000};

int writeToFile(void* opaque, uint8_t* data, int size) {
    // A failed write becomes AVERROR(EIO), so libavformat reports it instead of going on.
    return static_cast<RecordFile*>(opaque)->write(data, static_cast<size_t>(size)) ? size : AVERROR(EIO);
}

int64_t seekInFile(void* opaque, int64_t offset, int whence) {
    auto* file = static_cast<RecordFile*>(opaque);
    // AVSEEK_SIZE asks for the file's size; otherwise the AVSEEK_FORCE bit is cleared and the
    // remaining whence is passed to RecordFile::seek.
    if (whence == AVSEEK_SIZE) return file->size();
    return file->seek(offset, whence & ~AVSEEK_FORCE);
}

std::string avError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// open builds the muxer with its output going into the RecordFile, then the video stream
// (H264Stream for MP4, libavcodec's VP9 for WebM) and the audio stream, and writes the header.
// addFrame skips repeated frames and encodes the rest, keeping all packets in packets_. finish
// ends the video, encodes the whole sound, sorts the packets by time and writes them, then the
// trailer. error_ keeps the first failure, after which addFrame and finish return false.
class VideoEncoder final : public RecordEncoder {
public:
    VideoEncoder(RecordFile& file, VideoKind kind, int width, int height, SoundSource sound, uint64_t startNs,
                 int lanes)
        : file_(file),
          kind_(kind),
          width_(width),
          height_(height),
          lanes_(lanes),
          sound_(std::move(sound)),
          startNs_(startNs) {}

    ~VideoEncoder() override {
        // Packets that were never written, when finish was not reached or stopped early, are freed
        // here; the output buffer is freed through pb because of custom I/O.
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
        // size_ is set first, because pixelShape and both video openings read it.
        size_ = videoSize(width_, height_);
        if (avformat_alloc_output_context2(&out_, nullptr, kind_ == VideoKind::Mp4 ? "mp4" : "webm", nullptr) < 0)
            return fail("FFmpeg has no " + std::string(kind_ == VideoKind::Mp4 ? "MP4" : "WebM") + " muxer");
        auto* buffer = static_cast<uint8_t*>(av_malloc(1 << 16));
        // A 64 KiB write-only buffer with no read callback; `opaque` is the RecordFile given to
        // the two callbacks above.
        out_->pb = avio_alloc_context(buffer, 1 << 16, 1, &file_, nullptr, writeToFile, seekInFile);
        out_->flags |= AVFMT_FLAG_CUSTOM_IO;
        // Both streams must exist before the header is written, hence this order; each step stops
        // at the first failure.
        return openVideo() && openAudio() && header();
    }

    bool addFrame(const IndexedFrame& frame, uint64_t ns) override {
        if (!error_.empty()) return false;
        // A picture equal to the last one sent is not encoded again, so the earlier frame simply
        // lasts longer in the variable-rate file.
        if (haveLast_ && frame == last_) return true;
        // Nanoseconds truncated to milliseconds; for example, 16,666,666 ns becomes pts 16.
        const int64_t pts = static_cast<int64_t>(ns / 1000000);
        // Two frames in one millisecond: the first stays, and a later frame
        // is compared with it, the frame sent, not with the one dropped.
        if (pts <= lastPts_) return true;
        last_ = frame;
        haveLast_ = true;
        lastPts_ = pts;
        return encodeLast(pts);
    }

    bool finish(uint64_t endNs) override {
        if (!error_.empty()) return false;
        // The last picture is sent once more just before the end, so that it lasts until then.
        const int64_t endPts = static_cast<int64_t>(endNs / 1000000);
        // For example, with the last frame at 1000 ms and the end at 5000 ms, the picture is
        // encoded again at 4999. It is skipped when endPts - 1 is not after lastPts_.
        if (haveLast_ && endPts - 1 > lastPts_ && !encodeLast(endPts - 1)) return false;
        if (h264_) {
            // x264 appends its packets from this index on; only those get the video stream's index
            // and time base.
            const size_t from = packets_.size();
            if (!h264_->finish(packets_)) return fail("encoding failed in x264");
            placeVideoPackets(from);
        } else if (!drain(video_, videoStream_, nullptr)) {
            return false;
        }
        // The sound is encoded only now, once the run's length is known.
        if (!encodeSound(endNs)) return false;
        // Both streams in time order.
        std::stable_sort(packets_.begin(), packets_.end(), [this](const AVPacket* a, const AVPacket* b) {
            return av_compare_ts(a->dts, out_->streams[a->stream_index]->time_base, b->dts,
                                 out_->streams[b->stream_index]->time_base) < 0;
        });
        for (AVPacket*& p : packets_) {
            const int r = av_interleaved_write_frame(out_, p);
            // Each packet is freed as soon as it is written; on an error, those not yet written
            // stay in packets_ for the destructor.
            av_packet_free(&p);
            if (r < 0) return fail("cannot write the video: " + avError(r));
        }
        packets_.clear();
        const int r = av_write_trailer(out_);
        // Flushing first pushes the buffered bytes into the RecordFile, so that its state is
        // checked on everything.
        avio_flush(out_->pb);
        if (r < 0) return fail("cannot complete the video: " + avError(r));
        return file_.ok() || fail(file_.error());
    }

    std::string error() const override { return error_; }

private:
    bool fail(const std::string& what) {
        // Only the first failure is kept, and the file's own error takes its place when the file
        // has already failed.
        if (error_.empty()) error_ = file_.ok() ? what : file_.error();
        return false;
    }

    // Square frame pixels shown at 4:3: each pixel is (4 x height) : (3 x width).
    AVRational pixelShape() const {
        // For example, 320x200 is enlarged to 1280x800: gcd(3200, 3840) = 640 gives 5:6, and 1280
        // x 5/6 : 800 is 4:3.
        const int g = std::gcd(4 * size_.height, 3 * size_.width);
        return AVRational{4 * size_.height / g, 3 * size_.width / g};
    }

    bool openVideo() {
        if (kind_ == VideoKind::Mp4) return openH264();
        const AVCodec* codec = avcodec_find_encoder_by_name("libvpx-vp9");
        if (codec == nullptr) codec = avcodec_find_encoder(AV_CODEC_ID_VP9);
        if (codec == nullptr) return fail("FFmpeg has no VP9 encoder");
        video_ = avcodec_alloc_context3(codec);
        video_->width = size_.width;
        video_->height = size_.height;
        video_->pix_fmt = AV_PIX_FMT_YUV420P;
        video_->time_base = kMillisecond;
        // A key frame at least every 300 frames, as H264Stream::kGroup does for MP4.
        video_->gop_size = 300;
        video_->color_range = AVCOL_RANGE_MPEG;
        video_->colorspace = AVCOL_SPC_SMPTE170M;
        video_->color_primaries = AVCOL_PRI_SMPTE170M;
        video_->color_trc = AVCOL_TRC_SMPTE170M;
        video_->sample_aspect_ratio = pixelShape();
        // Fastest realtime settings with constant quality (crf 30), because bit_rate 0 sets no
        // target rate.
        av_opt_set(video_->priv_data, "deadline", "realtime", 0);
        av_opt_set(video_->priv_data, "cpu-used", "8", 0);
        av_opt_set(video_->priv_data, "row-mt", "1", 0);
        av_opt_set(video_->priv_data, "crf", "30", 0);
        video_->bit_rate = 0;
        // The container wants the codec headers in extradata instead of in the stream.
        if ((out_->oformat->flags & AVFMT_GLOBALHEADER) != 0) video_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (const int r = avcodec_open2(video_, codec, nullptr); r < 0)
            return fail("cannot start the video encoder: " + avError(r));
        // The stream is made after avcodec_open2, so its parameters include the encoder's
        // extradata.
        videoStream_ = avformat_new_stream(out_, nullptr);
        avcodec_parameters_from_context(videoStream_->codecpar, video_);
        videoStream_->time_base = kMillisecond;
        videoStream_->sample_aspect_ratio = video_->sample_aspect_ratio;
        frame_ = av_frame_alloc();
        frame_->format = AV_PIX_FMT_YUV420P;
        frame_->width = size_.width;
        frame_->height = size_.height;
        // One buffer is reused for every frame; convertedAt_ notes which one the last conversion
        // wrote.
        if (av_frame_get_buffer(frame_, 0) < 0) return fail("out of memory");
        return true;
    }

    bool openH264() {
        const AVRational shape = pixelShape();
        std::string why;
        h264_ = H264Stream::open(width_, height_, shape.num, shape.den, lanes_, why);
        if (!h264_) return fail("cannot start the video encoder: " + why);
        videoStream_ = avformat_new_stream(out_, nullptr);
        AVCodecParameters* par = videoStream_->codecpar;
        par->codec_type = AVMEDIA_TYPE_VIDEO;
        par->codec_id = AV_CODEC_ID_H264;
        par->format = AV_PIX_FMT_YUV420P;
        par->width = size_.width;
        par->height = size_.height;
        // Set directly because no codec context exists here; x264 runs inside H264Stream.
        par->sample_aspect_ratio = shape;
        par->color_range = AVCOL_RANGE_MPEG;
        par->color_space = AVCOL_SPC_SMPTE170M;
        par->color_primaries = AVCOL_PRI_SMPTE170M;
        par->color_trc = AVCOL_TRC_SMPTE170M;
        const std::vector<uint8_t>& headers = h264_->headers();
        // SPS and PPS become extradata, with zeroed padding after them as libavcodec requires.
        par->extradata = static_cast<uint8_t*>(av_mallocz(headers.size() + AV_INPUT_BUFFER_PADDING_SIZE));
        if (par->extradata == nullptr) return fail("out of memory");
        std::memcpy(par->extradata, headers.data(), headers.size());
        par->extradata_size = static_cast<int>(headers.size());
        videoStream_->time_base = kMillisecond;
        videoStream_->sample_aspect_ratio = shape;
        return true;
    }

    // x264's packets from index `from` on, into the video stream's times.
    void placeVideoPackets(size_t from) {
        for (size_t i = from; i < packets_.size(); ++i) {
            // x264 gives milliseconds, and writing the header may have changed the stream's time
            // base, so the packets are rescaled here.
            av_packet_rescale_ts(packets_[i], kMillisecond, videoStream_->time_base);
            packets_[i]->stream_index = videoStream_->index;
        }
    }

    bool openAudio() {
        const bool mp4 = kind_ == VideoKind::Mp4;
        // AAC for MP4; for WebM Opus, else Vorbis, while the error message names only Opus.
        const AVCodec* codec = avcodec_find_encoder_by_name(mp4 ? "aac" : "libopus");
        if (codec == nullptr && !mp4) codec = avcodec_find_encoder_by_name("libvorbis");
        if (codec == nullptr) return fail(std::string("FFmpeg has no ") + (mp4 ? "AAC" : "Opus") + " encoder");
        audio_ = avcodec_alloc_context3(codec);
        // The encoder's first listed sample format, or S16 when it lists none.
        audio_->sample_fmt = codec->sample_fmts != nullptr ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
        int rate = kSoundSampleRate;
        // kSoundSampleRate is kept when the encoder supports it, else its first listed rate is
        // used; swresample changes the rate in encodeSound.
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
        // Audio packets are timed in samples.
        audioStream_->time_base = audio_->time_base;
        return true;
    }

    bool header() {
        if (const int r = avformat_write_header(out_, nullptr); r < 0)
            return fail("cannot write the video header: " + avError(r));
        return true;
    }

    // The last frame, enlarged, to the encoder.
    bool encodeLast(int64_t pts) {
        // H264Stream converts the picture itself, so the steps below serve only VP9.
        if (h264_) return h264_->add(last_, pts) || fail("encoding failed in x264");
        // When the buffer is still referenced, av_frame_make_writable may replace it; the address
        // check below then converts every macroblock.
        if (av_frame_make_writable(frame_) < 0) return fail("out of memory");
        YuvPlanes planes;
        for (int i = 0; i < 3; ++i) {
            planes.data[i] = frame_->data[i];
            planes.stride[i] = frame_->linesize[i];
        }
        // Macroblocks as they were in the picture still in the frame's buffer are kept.
        const bool keep = frame_->data[0] == convertedAt_;
        // Flags compare converted_, the picture the buffer holds, with last_, the picture to
        // write.
        if (keep) unchangedMacroblocks(converted_, last_, size_, unchanged_);
        convertMacroblocks(last_, keep ? &unchanged_ : nullptr, size_, planes);
        converted_ = last_;
        convertedAt_ = frame_->data[0];
        frame_->pts = pts;
        return drain(video_, videoStream_, frame_);
    }

    // Sends `frame` (null: the end) and keeps the packets that come out.
    bool drain(AVCodecContext* codec, AVStream* stream, AVFrame* frame) {
        // A null frame puts the encoder into draining, which ends in AVERROR_EOF.
        if (const int r = avcodec_send_frame(codec, frame); r < 0) return fail("encoding failed: " + avError(r));
        for (;;) {
            AVPacket* p = av_packet_alloc();
            const int r = avcodec_receive_packet(codec, p);
            // EAGAIN means the encoder needs more input, EOF that it has nothing left; both end
            // the loop without error.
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
        // The sound is asked for from startNs_ to startNs_ + endNs on the machine's time line.
        if (sound_) sound = sound_(startNs_, startNs_ + endNs);
        // The track's length follows endNs alone: a shorter collected sound ends in silence, a
        // longer one is cut.
        std::vector<int16_t> samples(static_cast<size_t>(endNs * kSoundSampleRate / 1000000000ULL), 0);
        std::copy_n(sound.samples.begin(), std::min(sound.samples.size(), samples.size()), samples.begin());
        SwrContext* swr = nullptr;
        AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
        // Converts mono S16 at the card's rate into the encoder's layout, sample format and rate.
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
            // Null input flushes the samples swresample still holds back.
            const int more = swr_convert(swr, rest, static_cast<int>(total) - made, nullptr, 0);
            if (more > 0) made += more;
        }
        swr_free(&swr);
        if (made < 0) return fail("cannot convert the sound");
        const int bytes = av_get_bytes_per_sample(audio_->sample_fmt);
        AVFrame* f = av_frame_alloc();
        bool ok = true;
        // For example, with frameSize 1024 and made 2500, frames start at 0, 1024 and 2048. The
        // last holds 452 samples, padded to 1024 when the encoder needs fixed frames. pts counts
        // samples, matching the 1/rate time base.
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
            // Only data[0] is filled: the layout is mono, so planar and packed formats both use
            // one plane.
            std::memset(f->data[0], 0, static_cast<size_t>(f->nb_samples) * bytes);
            std::memcpy(f->data[0], converted.data() + static_cast<size_t>(at) * bytes, static_cast<size_t>(n) * bytes);
            f->pts = at;
            ok = drain(audio_, audioStream_, f);
            av_frame_unref(f);
        }
        av_frame_free(&f);
        // Flushes the audio encoder after the last frame.
        return ok && drain(audio_, audioStream_, nullptr);
    }

    RecordFile& file_;
    VideoKind kind_;
    int width_, height_;
    VideoSize size_;
    int lanes_;
    SoundSource sound_;
    uint64_t startNs_;
    AVFormatContext* out_ = nullptr;
    AVCodecContext *video_ = nullptr, *audio_ = nullptr;
    AVStream *videoStream_ = nullptr, *audioStream_ = nullptr;
    AVFrame* frame_ = nullptr;
    std::vector<AVPacket*> packets_;
    std::unique_ptr<H264Stream> h264_;
    std::vector<uint8_t> unchanged_;  // per macroblock, against converted_
    IndexedFrame last_;
    IndexedFrame converted_;  // the picture the frame's buffer holds
    // The address of frame_'s plane 0 when converted_ was written into it.
    const uint8_t* convertedAt_ = nullptr;
    bool haveLast_ = false;
    int64_t lastPts_ = -1;
    std::string error_;
};

}  // namespace

std::unique_ptr<RecordEncoder> makeVideoEncoder(RecordFile& file, VideoKind kind, int width, int height,
                                                SoundSource sound, uint64_t startNs, int lanes, std::string& error) {
    // Sets libav's global log level: only errors are printed from now on.
    av_log_set_level(AV_LOG_ERROR);
    auto e = std::make_unique<VideoEncoder>(file, kind, width, height, std::move(sound), startNs, lanes);
    // On failure the encoder's destructor frees whatever open made.
    if (!e->open()) {
        error = e->error();
        return nullptr;
    }
    return e;
}

}  // namespace pc::host
