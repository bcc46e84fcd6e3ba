// The LZW compression of GIF image data, written for speed: an open
// addressed table that a generation number empties at no cost, and long
// runs of one colour (the transparent stretches of a changed rectangle)
// taken a string at a time instead of a pixel at a time. The codes it
// makes are those of giflib's own encoder, so any reader decodes them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pc::host {

class GifLzw {
public:
    GifLzw();
    /// Compresses `count` colour indices, each below 1 << minCodeSize
    /// (2 to 8), into `out`: the image data's sub-blocks, each a length byte
    /// and up to 255 bytes, without the code size before them or the empty
    /// block after them.
    void compress(const uint8_t* pixels, size_t count, int minCodeSize, std::vector<uint8_t>& out);

private:
    static constexpr int kSlots = 1 << 14;
    void reset();
    void put(int code);
    int find(uint32_t key, uint32_t& slot) const;
    void add(uint32_t slot, uint32_t key, int prefix, uint8_t pixel);
    void miss(int prefix, uint8_t pixel);

    std::vector<uint64_t> table_;
    uint32_t generation_ = 0;
    // For each code that stands for one colour repeated, how many times;
    // for each colour, the codes of its runs by length.
    std::vector<uint16_t> runLength_;
    std::vector<uint8_t> runValue_;
    std::vector<uint16_t> runCodes_;
    uint16_t longestRun_[256] = {};
    int clear_ = 0, next_ = 0, bits_ = 0, minBits_ = 0;
    uint64_t acc_ = 0;
    int accBits_ = 0;
    std::vector<uint8_t> bytes_;
};

}  // namespace pc::host
