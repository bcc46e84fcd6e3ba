/*
 * Picks one fixed-size picture out of a file of pictures stored back to back and keeps it in the
 * shared screendata_buffer. It also draws any such picture with the parts that lie off the screen
 * cut away. getBytePatterns sizes the file by seeking to its end, chooses an index, seeks there
 * and reads one picture. A failure along the way is recorded in lastLoadFailed, which
 * bytePatternsFailed reports until the next load clears it.
 */
#include "toolkit/byteimages.h"

#include "draw/sv.h"
#include "runner/runner.h"

uint8_t screendata_buffer[kStampBytes];

namespace {

bool lastLoadFailed = false;

// Sets the failure flag and closes the file when one was opened. It reports the given message
// before the general one and gives 0, so each failure path can return it directly with the buffer
// left as it was.
int16_t unreadable(std::FILE* f, const char* first) {
    lastLoadFailed = true;
    if (f != nullptr) pc::fileClose(f);
    if (first != nullptr) errorMsg(first);
    errorMsg("Unable to read image resource file!");
    return 0;
}

}  // namespace

int16_t getBytePatterns(const char* fileName) {
    lastLoadFailed = false;
    std::FILE* f = pc::fileOpen(fileName, "rb");
    if (f == nullptr) return unreadable(nullptr, "Error opening image resource!");
    if (std::fseek(f, 0, SEEK_END) != 0) return unreadable(f, "File seek error, image resource!");
    const long length = std::ftell(f);
    if (length == -1) return unreadable(f, nullptr);

    // random() takes a 16-bit count; a file of more pictures than that
    // offers its first 32767.
    const long count = std::min(length / kStampBytes, 32767L);
    // A file of fewer than two whole pictures, an empty one included, gives index 0; 3300 bytes
    // hold 3 whole pictures (3267 bytes) and give random(3).
    const int16_t index = count >= 2 ? random(static_cast<int16_t>(count)) : 0;
    std::fseek(f, static_cast<long>(index) * kStampBytes, SEEK_SET);
    const size_t got = std::fread(screendata_buffer, 1, kStampBytes, f);
    (void)got;  // a short file fills the front of the buffer only
    pc::fileClose(f);
    return index;
}

bool bytePatternsFailed() { return lastLoadFailed; }

void putStampClipped(const uint8_t* stamp, int x, int y, int16_t mode) {
    const int left = std::max(x, 0), top = std::max(y, 0);
    const int right = std::min(x + kStampSide, SV_xres()), bottom = std::min(y + kStampSide, SV_yres());
    if (left >= right || top >= bottom) return;
    const int width = right - left, height = bottom - top;
    if (width == kStampSide && height == kStampSide) {
        SV_putbytepattern(stamp, static_cast<int16_t>(x), static_cast<int16_t>(y), kStampSide, kStampSide, mode);
        return;
    }
    // Copies the visible rows into a packed block of width bytes per row; for x = -10 each row
    // starts 10 bytes into its stamp row and keeps 23 bytes.
    uint8_t part[kStampBytes];
    for (int row = 0; row < height; ++row)
        std::memcpy(part + row * width, stamp + (top - y + row) * kStampSide + (left - x), static_cast<size_t>(width));
    SV_putbytepattern(part, static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(width),
                      static_cast<int16_t>(height), mode);
}
