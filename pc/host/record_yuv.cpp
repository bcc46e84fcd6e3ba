/*
 * Turns paletted IndexedFrames into enlarged YUV 4:2:0 planes. videoSize picks a whole scale and
 * an even size. firstSource and lastSource map a 16x16 output macroblock back to the source pixels
 * it shows. unchangedMacroblocks sets one flag per macroblock whose source pixels look the same in
 * two frames, and convertMacroblocks writes luma and averaged chroma only for the macroblocks not
 * flagged. Flags are stored row by row, (width + 15) / 16 per row, in both functions.
 */
#include "pc/host/record_yuv.h"

#include <algorithm>
#include <cstring>

namespace pc::host {

VideoSize videoSize(int width, int height) {
    VideoSize s;
    // Heights under 640 use the smallest factor that reaches 640: 200 gives 4 (800 lines), 400 and
    // 480 give 2. Sizes are rounded up to even for 4:2:0, so 641 becomes 642.
    s.scale = height >= 640 ? 1 : (640 + height - 1) / height;
    s.width = (width * s.scale + 1) & ~1;
    s.height = (height * s.scale + 1) & ~1;
    return s;
}

namespace {

// The source pixels under macroblock `mb` along one axis: output pixel i
// shows source pixel min(i / scale, size - 1).
int firstSource(int mb, int scale, int size) { return std::min(16 * mb / scale, size - 1); }
// For example, with scale 3, macroblock 1 covers output 16..31, which is source 5..10; the min
// repeats the last source pixel in padding.
int lastSource(int mb, int scale, int size) { return std::min((16 * mb + 15) / scale, size - 1); }

}  // namespace

SourceRect macroblockSource(const VideoSize& size, int width, int height, int mx, int my) {
    return {firstSource(mx, size.scale, width), lastSource(mx, size.scale, width), firstSource(my, size.scale, height),
            lastSource(my, size.scale, height)};
}

void unchangedMacroblocks(const IndexedFrame& before, const IndexedFrame& now, const VideoSize& size,
                          std::vector<uint8_t>& flags) {
    const int mbW = (size.width + 15) / 16, mbH = (size.height + 15) / 16;
    flags.assign(static_cast<size_t>(mbW) * static_cast<size_t>(mbH), 0);
    // Different sizes or an empty frame leave every flag at 0, so every macroblock is converted.
    if (before.width != now.width || before.height != now.height || now.width <= 0 || now.height <= 0) return;
    const int w = now.width, h = now.height, s = size.scale;
    // With one palette, indices are compared directly. Otherwise the colours are compared, so a
    // changed index showing the same colour counts as unchanged.
    const bool samePalette = before.palette == now.palette;
    // Whether source pixels x0..x1 of row y look the same.
    auto sameSpan = [&](int y, int x0, int x1) {
        const uint8_t* a = before.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(w);
        const uint8_t* b = now.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(w);
        if (samePalette) return std::memcmp(a + x0, b + x0, static_cast<size_t>(x1 - x0 + 1)) == 0;
        for (int x = x0; x <= x1; ++x)
            if (before.palette[a[x]] != now.palette[b[x]]) return false;
        return true;
    };
    // Whole source rows are compared once. A band whose rows are all the same marks each of its
    // macroblocks unchanged without comparing spans.
    std::vector<uint8_t> rowSame(static_cast<size_t>(h));
    for (int y = 0; y < h; ++y) rowSame[static_cast<size_t>(y)] = sameSpan(y, 0, w - 1) ? 1 : 0;
    for (int my = 0; my < mbH; ++my) {
        const int y0 = firstSource(my, s, h), y1 = lastSource(my, s, h);
        bool bandSame = true;
        for (int y = y0; y <= y1; ++y) bandSame = bandSame && rowSame[static_cast<size_t>(y)] != 0;
        uint8_t* row = flags.data() + static_cast<size_t>(my) * static_cast<size_t>(mbW);
        for (int mx = 0; mx < mbW; ++mx) {
            bool same = true;
            // The loop runs only for bands with a changed row, and it compares just the
            // macroblock's columns of those rows.
            for (int y = y0; y <= y1 && same && !bandSame; ++y)
                same = rowSame[static_cast<size_t>(y)] != 0 || sameSpan(y, firstSource(mx, s, w), lastSource(mx, s, w));
            row[mx] = same ? 1 : 0;
        }
    }
}

void convertMacroblocks(const IndexedFrame& now, const std::vector<uint8_t>* unchanged, const VideoSize& size,
                        const YuvPlanes& out) {
    // BT.601 limited range in integers. For white (255, 255, 255), luma is 16 + ((220 x 255 + 128)
    // >> 8) = 235, and both chroma values are 128.
    uint8_t lumaOf[256], cbOf[256], crOf[256];
    for (int i = 0; i < 256; ++i) {
        const uint32_t c = now.palette[static_cast<size_t>(i)];
        const int r = static_cast<int>(c >> 16 & 0xFF), g = static_cast<int>(c >> 8 & 0xFF),
                  b = static_cast<int>(c & 0xFF);
        lumaOf[i] = static_cast<uint8_t>(16 + ((66 * r + 129 * g + 25 * b + 128) >> 8));
        cbOf[i] = static_cast<uint8_t>(128 + ((-38 * r - 74 * g + 112 * b + 128) >> 8));
        crOf[i] = static_cast<uint8_t>(128 + ((112 * r - 94 * g - 18 * b + 128) >> 8));
    }
    const int w = now.width, h = now.height, s = size.scale;
    // Source column and row of each output column and row.
    std::vector<int> colOf(static_cast<size_t>(size.width)), rowOf(static_cast<size_t>(size.height));
    // The clamp makes padding columns and rows, added for even sizes, repeat the last source
    // pixel.
    for (int x = 0; x < size.width; ++x) colOf[static_cast<size_t>(x)] = std::min(x / s, w - 1);
    for (int y = 0; y < size.height; ++y) rowOf[static_cast<size_t>(y)] = std::min(y / s, h - 1);
    auto at = [&](int x, int y) {
        return now.pixels[static_cast<size_t>(rowOf[static_cast<size_t>(y)]) * static_cast<size_t>(w) +
                          static_cast<size_t>(colOf[static_cast<size_t>(x)])];
    };
    const int mbW = (size.width + 15) / 16, mbH = (size.height + 15) / 16;
    for (int my = 0; my < mbH; ++my) {
        // Macroblocks at the right and bottom edges are cut to the picture's size.
        const int y0 = 16 * my, y1 = std::min(y0 + 16, size.height);
        for (int mx = 0; mx < mbW; ++mx) {
            // Skipped macroblocks keep what the planes already hold, so flags must describe the
            // picture last written into these planes.
            if (unchanged != nullptr && (*unchanged)[static_cast<size_t>(my * mbW + mx)] != 0) continue;
            const int x0 = 16 * mx, x1 = std::min(x0 + 16, size.width);
            for (int y = y0; y < y1; ++y) {
                const uint8_t* src =
                    now.pixels.data() + static_cast<size_t>(rowOf[static_cast<size_t>(y)]) * static_cast<size_t>(w);
                uint8_t* dst = out.data[0] + static_cast<ptrdiff_t>(y) * out.stride[0];
                for (int x = x0; x < x1; ++x) dst[x] = lumaOf[src[colOf[static_cast<size_t>(x)]]];
            }
            // One chroma sample per 2x2 luma pixels, the rounded mean of four; x + 1 and y + 1
            // stay inside because the sizes and macroblock starts are even.
            for (int y = y0; y < y1; y += 2) {
                uint8_t* cb = out.data[1] + static_cast<ptrdiff_t>(y / 2) * out.stride[1];
                uint8_t* cr = out.data[2] + static_cast<ptrdiff_t>(y / 2) * out.stride[2];
                for (int x = x0; x < x1; x += 2) {
                    const uint8_t a = at(x, y), b = at(x + 1, y), c = at(x, y + 1), d = at(x + 1, y + 1);
                    cb[x / 2] = static_cast<uint8_t>((cbOf[a] + cbOf[b] + cbOf[c] + cbOf[d] + 2) / 4);
                    cr[x / 2] = static_cast<uint8_t>((crOf[a] + crOf[b] + crOf[c] + crOf[d] + 2) / 4);
                }
            }
        }
    }
}

}  // namespace pc::host
