// A recorded picture for a video encoder: enlarged by a whole factor with
// nearest-neighbour pixels and converted to YUV 4:2:0 (BT.601, limited
// range), a 16x16 macroblock at a time, so that only the macroblocks a
// frame changed are converted again.
#pragma once

#include <cstdint>
#include <vector>

#include "pc/host/record.h"

namespace pc::host {

/// The size of a width x height picture in a video: enlarged by the
/// smallest whole factor that gives at least 640 lines (1 for taller
/// pictures), rounded up to even (the last row and column repeat).
struct VideoSize {
    int scale = 1, width = 0, height = 0;
};
VideoSize videoSize(int width, int height);

/// The source pixels under macroblock (mx, my) of a width x height frame
/// enlarged to `size`: columns x0..x1 and rows y0..y1, inclusive.
struct SourceRect {
    int x0, x1, y0, y1;
};
SourceRect macroblockSource(const VideoSize& size, int width, int height, int mx, int my);

/// One flag per macroblock of the enlarged picture, row by row (a row holds
/// ceil(size.width / 16)): 1 where every pixel under the macroblock shows the same
/// colour in `now` as in `before`, also in the padding an encoder adds up to
/// a whole macroblock, which repeats the last row and column. All 0 when the
/// two pictures differ in size.
void unchangedMacroblocks(const IndexedFrame& before, const IndexedFrame& now, const VideoSize& size,
                          std::vector<uint8_t>& flags);

/// The planes of a YUV 4:2:0 picture of VideoSize's size.
struct YuvPlanes {
    uint8_t* data[3] = {};
    int stride[3] = {};
};

/// Writes `now`, enlarged, into `out`: every macroblock, or only those not
/// flagged in `unchanged` (from unchangedMacroblocks). Chroma is the mean of
/// each 2x2 block, which for an even factor lies within one pixel.
void convertMacroblocks(const IndexedFrame& now, const std::vector<uint8_t>* unchanged, const VideoSize& size,
                        const YuvPlanes& out);

}  // namespace pc::host
