// A video recording's picture: which macroblocks a frame left unchanged,
// their conversion to YUV, the H.264 stream that several encoders make
// together, and the frames a video keeps, decoded back with FFmpeg.
extern "C" {
#include <libavcodec/avcodec.h>
}

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <random>

#include "pc/host/record_file.h"
#include "pc/host/record_h264.h"
#include "pc/host/record_yuv.h"
#include "tests/support/video_read.h"

namespace {

using pc::host::IndexedFrame;
using pc::host::VideoSize;

// Fills every pixel with an index below `colours` and every palette entry with a random 24-bit
// colour. The shared rng advances, so each call gives a different frame.
IndexedFrame noise(int w, int h, std::mt19937& rng, int colours) {
    IndexedFrame f;
    f.width = w;
    f.height = h;
    f.pixels.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (auto& p : f.pixels) p = static_cast<uint8_t>(rng() % static_cast<unsigned>(colours));
    for (auto& c : f.palette) c = rng() & 0xFFFFFF;
    return f;
}

// What the encoder sees at output pixel (x, y), also in its padding up to
// whole macroblocks, which repeats the last row and column.
uint32_t shown(const IndexedFrame& f, const VideoSize& s, int x, int y) {
    // Clamping to the last output column and row reproduces the encoder's padding up to whole
    // macroblocks.
    x = std::min(x, s.width - 1);
    y = std::min(y, s.height - 1);
    // Dividing by scale maps an output pixel to its source pixel: with scale 2, output (5,3) reads
    // source (2,1). Clamping to the frame keeps a frame of another size inside its pixels.
    const int sx = std::min(x / s.scale, f.width - 1), sy = std::min(y / s.scale, f.height - 1);
    return f.palette[f.pixels[static_cast<size_t>(sy * f.width + sx)]];
}

// Sizes with even factors, odd factors, a factor of 1, and pictures that do
// not fill their last row or column of macroblocks.
const struct Size {
    int w, h;
} kSizes[] = {{320, 200}, {320, 240}, {640, 350}, {640, 480}, {360, 480}, {1024, 768}, {130, 75}};

// Checks each 16x16 output macroblock's flag against a pixel-by-pixel comparison through shown(),
// over four rounds of small changes for every size.
TEST(UnchangedMacroblocks, FlagExactlyTheMacroblocksWhoseEnlargedPixelsAllLookTheSame) {
    std::mt19937 rng(20261213);
    for (const Size& size : kSizes) {
        const VideoSize s = pc::host::videoSize(size.w, size.h);
        // Macroblock counts round up, so a width of 100 gives 7 columns, the last one partly
        // padding.
        const int mbW = (s.width + 15) / 16, mbH = (s.height + 15) / 16;
        IndexedFrame before = noise(size.w, size.h, rng, 8);
        for (int round = 0; round < 4; ++round) {
            IndexedFrame now = before;
            // A few pixels, one of them on the last column and row, and in
            // later rounds palette entries: one unused, one used.
            for (int k = 0; k < 5; ++k) now.pixels[rng() % now.pixels.size()] = static_cast<uint8_t>(rng() % 8);
            // The last pixel always changes, by one index modulo 8, so the bottom-right
            // macroblock, which includes padding, is always changed.
            now.pixels.back() = static_cast<uint8_t>((now.pixels.back() + 1) % 8);
            // noise() used only indices 0 to 7, so entry 200 is unused and changing it must leave
            // every flag as it was. Entry 3 in round 3 is used, so macroblocks showing it change
            // even though their indices stay the same.
            if (round >= 2) now.palette[200] ^= 0x10;
            if (round == 3) now.palette[3] ^= 0x000100;
            std::vector<uint8_t> flags;
            pc::host::unchangedMacroblocks(before, now, s, flags);
            // There is one flag per macroblock, in row-major order.
            ASSERT_EQ(flags.size(), static_cast<size_t>(mbW * mbH));
            for (int my = 0; my < mbH; ++my)
                for (int mx = 0; mx < mbW; ++mx) {
                    bool same = true;
                    // The `same` condition ends both loops at the first differing pixel.
                    for (int y = 16 * my; y < 16 * my + 16 && same; ++y)
                        for (int x = 16 * mx; x < 16 * mx + 16 && same; ++x)
                            same = shown(before, s, x, y) == shown(now, s, x, y);
                    EXPECT_EQ(flags[static_cast<size_t>(my * mbW + mx)], same ? 1 : 0)
                        << size.w << "x" << size.h << " round " << round << " macroblock " << mx << "," << my;
                }
            // The next round compares against this round's frame.
            before = now;
        }
        // Another size: nothing counts as unchanged.
        std::vector<uint8_t> flags;
        // The first frame is two pixels wider than the size s was computed for, so every flag must
        // be 0.
        pc::host::unchangedMacroblocks(noise(size.w + 2, size.h, rng, 8), before, s, flags);
        EXPECT_EQ(std::count(flags.begin(), flags.end(), 0), static_cast<long>(flags.size()));
    }
}

// Owns the three planes: full-size luma and half-width, half-height chroma. planes() sizes them
// for s and returns pointers with the stride equal to each plane's width. The pointers are
// invalidated by another planes() call that resizes.
struct Yuv {
    std::vector<uint8_t> plane[3];
    pc::host::YuvPlanes planes(const VideoSize& s) {
        pc::host::YuvPlanes p;
        for (int i = 0; i < 3; ++i) {
            const int w = i == 0 ? s.width : s.width / 2, h = i == 0 ? s.height : s.height / 2;
            plane[i].resize(static_cast<size_t>(w) * static_cast<size_t>(h));
            p.data[i] = plane[i].data();
            p.stride[i] = w;
        }
        return p;
    }
};

// Converting only the macroblocks flagged as changed into planes kept from earlier frames must
// give the same bytes as converting the whole new frame.
TEST(ConvertMacroblocks, ConvertingOnlyTheChangedOnesGivesTheWholeNewPicture) {
    std::mt19937 rng(7);
    for (const Size& size : kSizes) {
        const VideoSize s = pc::host::videoSize(size.w, size.h);
        IndexedFrame before = noise(size.w, size.h, rng, 256);
        Yuv kept;
        const pc::host::YuvPlanes keptPlanes = kept.planes(s);
        // With no flags (nullptr), every macroblock is converted; this fills the kept planes once
        // at the start.
        pc::host::convertMacroblocks(before, nullptr, s, keptPlanes);
        for (int round = 0; round < 3; ++round) {
            IndexedFrame now = before;
            for (int k = 0; k < 40; ++k) now.pixels[rng() % now.pixels.size()] = static_cast<uint8_t>(rng());
            // From round 1 on, a palette entry changes too, which can change macroblocks whose
            // indices stayed the same.
            if (round > 0) now.palette[rng() % 256] = rng() & 0xFFFFFF;
            std::vector<uint8_t> flags;
            pc::host::unchangedMacroblocks(before, now, s, flags);
            pc::host::convertMacroblocks(now, &flags, s, keptPlanes);
            Yuv whole;
            pc::host::convertMacroblocks(now, nullptr, s, whole.planes(s));
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(kept.plane[i], whole.plane[i]) << size.w << "x" << size.h << " plane " << i;
            before = now;
        }
    }
    // An even factor: every output pixel is its source pixel's colour, chroma too.
    IndexedFrame one = noise(4, 2, rng, 256);
    const VideoSize s{2, 8, 4};
    // The first source pixel's colour is set to white, which the checks below expect at output
    // (0,0).
    one.palette[one.pixels[0]] = 0xFFFFFF;
    Yuv white;
    pc::host::convertMacroblocks(one, nullptr, s, white.planes(s));
    // White in the limited range used by video gives luma 235, and neutral chroma 128 for both
    // chroma planes.
    EXPECT_EQ(white.plane[0][0], 235);
    EXPECT_EQ(white.plane[1][0], 128);
    EXPECT_EQ(white.plane[2][0], 128);
}

// Frames of 4x4-pixel squares in eight greys; each frame repaints a few
// squares at least two greys away, and now and then a grey changes.
std::vector<IndexedFrame> squares(int w, int h, int count) {
    std::mt19937 rng(42);
    IndexedFrame f;
    f.width = w;
    f.height = h;
    f.pixels.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    // Greys step by 0x24 per channel: index 7 is 0xFCFCFC.
    for (int i = 0; i < 8; ++i) f.palette[static_cast<size_t>(i)] = 0x242424u * static_cast<uint32_t>(i);
    auto paint = [&](int sx, int sy, uint8_t c) {
        for (int y = sy * 4; y < sy * 4 + 4 && y < h; ++y)
            for (int x = sx * 4; x < sx * 4 + 4 && x < w; ++x) f.pixels[static_cast<size_t>(y * w + x)] = c;
    };
    // Rounding up covers partial squares on the right and bottom edges; paint() clips them to the
    // frame.
    for (int sy = 0; sy < (h + 3) / 4; ++sy)
        for (int sx = 0; sx < (w + 3) / 4; ++sx) paint(sx, sy, static_cast<uint8_t>(rng() % 8));
    std::vector<IndexedFrame> frames;
    for (int i = 0; i < count; ++i) {
        for (int k = 0; k < 3; ++k) {
            const int sx = static_cast<int>(rng() % static_cast<unsigned>((w + 3) / 4)),
                      sy = static_cast<int>(rng() % static_cast<unsigned>((h + 3) / 4));
            const uint8_t old = f.pixels[static_cast<size_t>(sy * 4 * w + sx * 4)];
            // The new grey is old + 2 to old + 6, modulo 8, so it always lies at least two greys
            // away in either direction.
            paint(sx, sy, static_cast<uint8_t>((old + 2 + rng() % 5) % 8));
        }
        // Every seventh frame, starting at frame 3, the bottom-right square changes, which lies in
        // the last, padded macroblock.
        if (i % 7 == 3) {  // the last row and column
            const int sx = (w - 1) / 4, sy = (h - 1) / 4;
            paint(sx, sy, static_cast<uint8_t>((f.pixels.back() + 3) % 8));
        }
        // Every 97 frames, starting at frame 50, one grey changes, repainting every square that
        // uses it.
        if (i % 97 == 50) f.palette[i % 8] ^= 0x202020;
        // Each frame is a copy taken after its changes, while f keeps accumulating them.
        frames.push_back(f);
    }
    return frames;
}

TEST(H264Stream, EveryLaneCountDecodesToEveryFrameWithKeyFramesAtTheGroups) {
    // Even and odd factors, and pictures that do not fill their last row and
    // column of macroblocks.
    const struct Case { int w, h, lanes; } cases[] = {{40, 120, 1}, {40, 120, 2}, {50, 75, 2}, {71, 131, 2}};
    // Two whole groups plus 40 frames puts key frames at 0, kGroup and 2 * kGroup, and leaves the
    // last group partial.
    const int count = 2 * pc::host::H264Stream::kGroup + 40;
    for (const Case& c : cases) {
        const std::vector<IndexedFrame> frames = squares(c.w, c.h, count);
        const VideoSize s = pc::host::videoSize(c.w, c.h);
        const std::string where =
            std::to_string(c.w) + "x" + std::to_string(c.h) + ", " + std::to_string(c.lanes) + " lanes";
        std::string error;
        auto stream = pc::host::H264Stream::open(c.w, c.h, 1, 1, c.lanes, error);
        ASSERT_TRUE(stream) << error;
        // Frame i gets time 17 * i, which the packets and decoded pictures must carry back.
        for (int i = 0; i < count; ++i) ASSERT_TRUE(stream->add(frames[static_cast<size_t>(i)], 17 * i));
        // A frame of another size is refused, after all the valid frames have been added.
        EXPECT_FALSE(stream->add(squares(c.w + 1, c.h, 1)[0], 17 * count)) << "a frame of another size";
        std::vector<AVPacket*> packets;
        // finish() yields one packet per frame; the loop below frees each packet after sending it.
        ASSERT_TRUE(stream->finish(packets));
        ASSERT_EQ(packets.size(), static_cast<size_t>(count)) << where;

        const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
        ASSERT_NE(codec, nullptr);
        AVCodecContext* dec = avcodec_alloc_context3(codec);
        const auto& headers = stream->headers();
        // The stream headers go to the decoder as extradata, followed by
        // AV_INPUT_BUFFER_PADDING_SIZE zeroed bytes as FFmpeg requires.
        dec->extradata = static_cast<uint8_t*>(av_mallocz(headers.size() + AV_INPUT_BUFFER_PADDING_SIZE));
        std::copy(headers.begin(), headers.end(), dec->extradata);
        dec->extradata_size = static_cast<int>(headers.size());
        ASSERT_EQ(avcodec_open2(dec, codec, nullptr), 0);
        AVFrame* picture = av_frame_alloc();
        int decoded = 0;
        // Drains every picture the decoder has ready. pts / 17 recovers the frame index, which
        // must come out in order with none skipped.
        auto check = [&] {
            while (avcodec_receive_frame(dec, picture) == 0) {
                ASSERT_EQ(picture->width, s.width);
                ASSERT_EQ(picture->height, s.height);
                const int i = static_cast<int>(picture->pts / 17);
                EXPECT_EQ(i, decoded) << where;
                Yuv expected;
                pc::host::convertMacroblocks(frames[static_cast<size_t>(i)], nullptr, s, expected.planes(s));
                // Lossy, but close everywhere: a macroblock left as it was
                // would be off by a square's two greys or more.
                for (int p = 0; p < 3; ++p) {
                    const int w = p == 0 ? s.width : s.width / 2, h = p == 0 ? s.height : s.height / 2;
                    int worst = 0;
                    long sum = 0;
                    for (int y = 0; y < h; ++y)
                        for (int x = 0; x < w; ++x) {
                            const int d = std::abs(picture->data[p][y * picture->linesize[p] + x] -
                                                   expected.plane[p][static_cast<size_t>(y * w + x)]);
                            worst = std::max(worst, d);
                            sum += d;
                        }
                    EXPECT_LT(worst, 40) << where << ", frame " << i << ", plane " << p;
                    EXPECT_LT(static_cast<double>(sum) / (w * h), 2.0) << where << ", frame " << i << ", plane " << p;
                }
                ++decoded;
            }
        };
        for (int i = 0; i < count; ++i) {
            AVPacket* p = packets[static_cast<size_t>(i)];
            EXPECT_EQ(p->pts, 17 * i);
            EXPECT_EQ(p->dts, p->pts);
            // Exactly the frames at multiples of kGroup are marked as key frames.
            EXPECT_EQ((p->flags & AV_PKT_FLAG_KEY) != 0, i % pc::host::H264Stream::kGroup == 0)
                << where << ", frame " << i;
            ASSERT_EQ(avcodec_send_packet(dec, p), 0) << where << ", frame " << i;
            check();
            av_packet_free(&p);
        }
        // A null packet flushes the decoder, so the pictures it still holds come out.
        avcodec_send_packet(dec, nullptr);
        check();
        EXPECT_EQ(decoded, count) << where;
        av_frame_free(&picture);
        avcodec_free_context(&dec);
    }
}

// One colour everywhere.
IndexedFrame flat(uint32_t colour) {
    // A 64x48 frame of index 0, whose only palette colour is set here.
    IndexedFrame f;
    f.width = 64;
    f.height = 48;
    f.pixels.assign(64 * 48, 0);
    f.palette[0] = colour;
    return f;
}

TEST(VideoEncoder, AFrameDroppedForSharingAMillisecondIsNotTakenForTheOneOnShow) {
    const std::string path =
        (std::filesystem::temp_directory_path() / ("velmora-ms-" + std::to_string(getpid()) + ".mp4")).string();
    std::string error;
    auto file = pc::host::RecordFile::open(path, error);
    ASSERT_TRUE(file) << error;
    // A 64x48 MP4 video written through the RecordFile opened above.
    auto video = pc::host::makeVideoEncoder(*file, pc::host::VideoKind::Mp4, 64, 48, nullptr, 0, 1, error);
    ASSERT_TRUE(video) << error;
    const IndexedFrame red = flat(0xFF0000), blue = flat(0x0000FF);
    ASSERT_TRUE(video->addFrame(red, 0));
    // The time is 0.5 ms, which falls in red's millisecond 0.
    ASSERT_TRUE(video->addFrame(blue, 500000));  // in the same millisecond: dropped
    ASSERT_TRUE(video->addFrame(blue, 20000000));
    // Finishing at 40 ms gives blue the stretch from 20 to 40 ms.
    ASSERT_TRUE(video->finish(40000000));
    ASSERT_TRUE(file->close());
    velmora::test::Video v;
    // Takes the pictures on show at 10 and 30 ms.
    ASSERT_TRUE(velmora::test::readVideo(path, {10, 30}, v));
    std::filesystem::remove(path);
    ASSERT_EQ(v.pictures.size(), 2u);
    // Reads the centre pixel of each picture as 0xRRGGBB, as the shifts below assume.
    const uint32_t early = v.pictures[0][v.pictures[0].size() / 2], late = v.pictures[1][v.pictures[1].size() / 2];
    // The thresholds leave room for lossy coding: the red or the blue channel must stay above 200.
    EXPECT_GT(early >> 16 & 0xFF, 200u) << std::hex << early;  // red at 10 ms
    EXPECT_GT(late & 0xFF, 200u) << std::hex << late;          // blue from 20 ms on
}

}  // namespace
