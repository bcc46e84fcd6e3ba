// A later mode placed on a recording's first screen size, and the
// compression of a GIF recording's frames.
#include "pc/host/record.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <random>

#include "pc/host/gif_lzw.h"

namespace {

using pc::host::IndexedFrame;

IndexedFrame numbered(int w, int h) {
    IndexedFrame f;
    f.width = w;
    f.height = h;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) f.pixels.push_back(static_cast<uint8_t>(10 + y * w + x));
    f.palette.fill(0x808080);
    f.palette[7] = 0x000010;  // the darkest: the border
    f.palette[8] = 0x000020;
    return f;
}

TEST(FitToCanvas, SmallerModesAreCentredLargerOnesReducedByAWholeFactor) {
    struct Case {
        int w, h;          // the later mode
        int x0, y0, step;  // where its pixel (0,0) lands, pixels taken per pixel shown
        int shownW, shownH;
    } cases[] = {
        {4, 2, 2, 2, 1, 4, 2},    // smaller: centred, not enlarged
        {8, 6, 0, 0, 1, 8, 6},    // same size: as it is
        {16, 12, 0, 0, 2, 8, 6},  // twice as large: every second pixel
        {10, 4, 1, 2, 2, 5, 2},   // wider only: reduced by 2, centred both ways
    };
    for (const auto& c : cases) {
        IndexedFrame out;
        const IndexedFrame in = numbered(c.w, c.h);
        pc::host::fitToCanvas(in, 8, 6, out);
        ASSERT_EQ(out.width, 8);
        ASSERT_EQ(out.height, 6);
        EXPECT_EQ(out.palette, in.palette);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 8; ++x) {
                const int sx = x - c.x0, sy = y - c.y0;
                const bool inside = sx >= 0 && sy >= 0 && sx < c.shownW && sy < c.shownH;
                const int expected = inside ? in.pixels[static_cast<size_t>(sy * c.step * c.w + sx * c.step)] : 7;
                EXPECT_EQ(out.pixels[static_cast<size_t>(y * 8 + x)], expected)
                    << c.w << "x" << c.h << " at " << x << "," << y;
            }
    }
}

// The image data of a GIF frame: giflib's own compression of the same
// pixels, which every reader decodes, against GifLzw's.
namespace lzw {

std::vector<uint8_t> written;
int collect(GifFileType*, const GifByteType* data, int n) {
    written.insert(written.end(), data, data + n);
    return n;
}

// giflib's blocks for one frame of `pixels`, without the code size before them.
std::vector<uint8_t> giflibData(const std::vector<uint8_t>& pixels, int width, int bits) {
    written.clear();
    int err = 0;
    GifFileType* gif = EGifOpen(nullptr, collect, &err);
    ColorMapObject* map = GifMakeMapObject(1 << bits, nullptr);
    const int height = static_cast<int>(pixels.size()) / width;
    EGifPutScreenDesc(gif, width, height, 8, 0, nullptr);
    EGifPutImageDesc(gif, 0, 0, width, height, false, map);
    const size_t start = written.size();
    for (int y = 0; y < height; ++y)
        EGifPutLine(gif, const_cast<GifPixelType*>(pixels.data() + static_cast<size_t>(y) * width), width);
    std::vector<uint8_t> data(written.begin() + static_cast<ptrdiff_t>(start), written.end());
    EGifCloseFile(gif, &err);
    GifFreeMapObject(map);
    data.pop_back();  // the empty block that ends the frame
    return data;
}

TEST(GifLzw, MakesTheSameImageDataAsGiflib) {
    std::mt19937 random(20);
    // Noise fills the code table many times over; sparse dots and long
    // runs are a changed rectangle's transparent stretches; noise between
    // runs fills the table in the middle of a run.
    enum Kind { Noise, Sparse, ThreeColours, LongRuns, NoisyRuns, OnePixel };
    struct Case {
        Kind kind;
        int width, height;
    } cases[] = {{Noise, 640, 200},     {Sparse, 640, 480}, {ThreeColours, 97, 301}, {LongRuns, 640, 480},
                 {NoisyRuns, 640, 480}, {OnePixel, 1, 1},   {Sparse, 7, 3}};
    pc::host::GifLzw lzw;
    for (const auto& c : cases)
        for (int bits = 1; bits <= 8; ++bits) {
            const int top = (1 << bits) - 1;
            std::vector<uint8_t> pixels(static_cast<size_t>(c.width) * static_cast<size_t>(c.height));
            size_t i = 0;
            for (uint8_t& p : pixels) {
                switch (c.kind) {
                    case Noise:
                        p = static_cast<uint8_t>(random() & top);
                        break;
                    case Sparse:
                        p = random() % 50 == 0 ? static_cast<uint8_t>(random() & top) : 0;
                        break;
                    case ThreeColours:
                        p = static_cast<uint8_t>(random() % 3 & top);
                        break;
                    case LongRuns:
                        p = static_cast<uint8_t>((i / 20000 + (random() % 9000 == 0)) & top);
                        break;
                    case NoisyRuns:
                        p = i % 9000 < 2500 ? static_cast<uint8_t>(random() & top) : 1;
                        break;
                    case OnePixel:
                        p = static_cast<uint8_t>(top);
                        break;
                }
                ++i;
            }
            std::vector<uint8_t> ours;
            lzw.compress(pixels.data(), pixels.size(), std::max(2, bits), ours);
            EXPECT_EQ(ours, giflibData(pixels, c.width, bits)) << "kind " << c.kind << ", " << bits << " bits";
        }
}

}  // namespace lzw

}  // namespace
