// .bif byte images: a file loaded with getBytePatterns (twice when it holds
// several pictures, the random choice picking), the picture stamped with
// both modes at every combination of the placements where the clipping
// changes, in 320x200 and 640x480, and at every placement across the
// screen along each axis in 320x200.
// Input: the file.
#include <cstdint>
#include <vector>

#include "draw/sv.h"
#include "fuzz/harness.h"
#include "toolkit/byteimages.h"

namespace {

// Offsets along an axis of `extent` pixels where a 33-pixel stamp's clipping
// changes: fully off, crossing the edge by 1 and by 32 pixels, just inside,
// at both edges, and the middle.
std::vector<int> edges(int extent) {
    return {-kStampSide - 1,
            -kStampSide,
            -kStampSide + 1,
            -1,
            0,
            1,
            extent / 2,
            extent - kStampSide - 1,
            extent - kStampSide,
            extent - kStampSide + 1,
            extent - 1,
            extent,
            extent + 1};
}

// Every placement along one axis, from fully off one edge to fully off the other.
std::vector<int> sweep(int extent) {
    std::vector<int> at;
    for (int p = -kStampSide - 1; p <= extent + 1; ++p) at.push_back(p);
    return at;
}

void stampEverywhere(bool sweepAxes) {
    const int w = SV_xres(), h = SV_yres();
    int16_t mode = 0;
    for (int y : edges(h))
        for (int x : edges(w)) putStampClipped(screendata_buffer, x, y, mode ^= 1);
    if (!sweepAxes) return;
    for (int x : sweep(w)) putStampClipped(screendata_buffer, x, h / 3, mode ^= 1);
    for (int y : sweep(h)) putStampClipped(screendata_buffer, w / 3, y, mode ^= 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::init();
    fuzz::writeFile("FUZZ.BIF", std::string_view(reinterpret_cast<const char*>(data), size));
    pc::Machine& m = fuzz::freshMachine();
    // An unreadable file is reported in a box that waits for a key.
    fuzz::installScript(m, "100 key Esc\n200 key Esc\n300 key Esc\n400 key Esc\n5000 end\n");
    try {
        const long count = static_cast<long>(size / kStampBytes);
        for (uint16_t mode : {uint16_t{0x13}, uint16_t{0x101}}) {
            SV_setgmode(mode);
            for (long pick = 0; pick < (count < 2 ? 1 : 2); ++pick) {
                getBytePatterns("FUZZ.BIF");
                stampEverywhere(mode == 0x13);
            }
        }
    } catch (const fuzz::ProgramExit&) {
    }
    return 0;
}
