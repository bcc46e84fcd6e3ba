#include "pc/host/gif_lzw.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace pc::host {
namespace {

constexpr int kLastCode = 4095;  // codes have at most 12 bits
constexpr int kMaxCodes = 4096;

}  // namespace

GifLzw::GifLzw()
    : table_(kSlots, 0), runLength_(kMaxCodes, 0), runValue_(kMaxCodes, 0), runCodes_(256 * kMaxCodes, 0) {}

// A new table: the roots only. Entries of an older generation count as empty.
void GifLzw::reset() {
    next_ = clear_ + 2;
    bits_ = minBits_ + 1;
    if (++generation_ == 0) {
        std::fill(table_.begin(), table_.end(), 0);
        generation_ = 1;
    }
    for (int v = 0; v < clear_; ++v) {
        longestRun_[v] = 1;
        runCodes_[static_cast<size_t>(v) * kMaxCodes + 1] = static_cast<uint16_t>(v);
    }
}

// Appends a code, least significant bit first. The code width grows once
// the next code to be assigned no longer fits, as the decoder expects.
void GifLzw::put(int code) {
    acc_ |= static_cast<uint64_t>(code) << accBits_;
    accBits_ += bits_;
    while (accBits_ >= 8) {
        bytes_.push_back(static_cast<uint8_t>(acc_));
        acc_ >>= 8;
        accBits_ -= 8;
    }
    if (next_ >= (1 << bits_) && bits_ < 12) ++bits_;
}

int GifLzw::find(uint32_t key, uint32_t& slot) const {
    uint32_t h = (key * 0x9E3779B1u) >> (32 - 14);
    for (;;) {
        const uint64_t e = table_[h];
        if (static_cast<uint32_t>(e >> 32) != generation_) {
            slot = h;
            return -1;
        }
        if ((e >> 12 & 0xFFFFF) == key) return static_cast<int>(e & 0xFFF);
        h = (h + 1) & (kSlots - 1);
    }
}

void GifLzw::add(uint32_t slot, uint32_t key, int prefix, uint8_t pixel) {
    const int code = next_++;
    table_[slot] =
        static_cast<uint64_t>(generation_) << 32 | static_cast<uint64_t>(key) << 12 | static_cast<uint64_t>(code);
    const int run = runLength_[static_cast<size_t>(prefix)] != 0 && runValue_[static_cast<size_t>(prefix)] == pixel
                        ? runLength_[static_cast<size_t>(prefix)] + 1
                        : 0;
    runLength_[static_cast<size_t>(code)] = static_cast<uint16_t>(run);
    if (run != 0) {
        runValue_[static_cast<size_t>(code)] = pixel;
        runCodes_[static_cast<size_t>(pixel) * kMaxCodes + static_cast<size_t>(run)] = static_cast<uint16_t>(code);
        longestRun_[pixel] = static_cast<uint16_t>(run);
    }
}

// The string `prefix` + `pixel` is not in the table: `prefix` goes out and
// the string comes in, or the table starts again when it is full.
void GifLzw::miss(int prefix, uint8_t pixel) {
    put(prefix);
    if (next_ >= kLastCode) {
        put(clear_);
        reset();
        return;
    }
    const uint32_t key = static_cast<uint32_t>(prefix) << 8 | pixel;
    uint32_t slot = 0;
    find(key, slot);
    add(slot, key, prefix, pixel);
}

void GifLzw::compress(const uint8_t* pixels, size_t count, int minCodeSize, std::vector<uint8_t>& out) {
    minBits_ = minCodeSize;
    clear_ = 1 << minCodeSize;
    for (int v = 0; v < kMaxCodes; ++v) runLength_[static_cast<size_t>(v)] = v < clear_ ? 1 : 0;
    for (int v = 0; v < clear_; ++v) runValue_[static_cast<size_t>(v)] = static_cast<uint8_t>(v);
    bytes_.clear();
    acc_ = 0;
    accBits_ = 0;
    reset();
    put(clear_);
    int cur = count > 0 ? pixels[0] : -1;
    size_t i = 1;
    while (i < count) {
        const uint8_t p = pixels[i];
        const int k = runLength_[static_cast<size_t>(cur)];
        if (k != 0 && runValue_[static_cast<size_t>(cur)] == p) {
            // A run of p after a string of p alone: the codes of p's runs
            // say where LZW's matching stops without a look-up per pixel.
            size_t n = 1;
            const uint64_t pattern = p * 0x0101010101010101ULL;
            while (i + n + 8 <= count) {
                uint64_t w;
                std::memcpy(&w, pixels + i + n, 8);
                if (w != pattern) {
                    n += static_cast<size_t>(std::countr_zero(w ^ pattern) / 8);
                    break;
                }
                n += 8;
            }
            if (i + n + 8 > count)
                while (i + n < count && pixels[i + n] == p) ++n;
            i += n;
            size_t have = static_cast<size_t>(k) + n;  // the run so far, as a string of p
            for (;;) {
                const size_t longest = longestRun_[p];
                if (have <= longest) {
                    cur = runCodes_[static_cast<size_t>(p) * kMaxCodes + have];
                    break;
                }
                // The longest known run goes out; the pixel after it starts anew.
                miss(runCodes_[static_cast<size_t>(p) * kMaxCodes + longest], p);
                have -= longest;
            }
            continue;
        }
        const uint32_t key = static_cast<uint32_t>(cur) << 8 | p;
        uint32_t slot = 0;
        const int code = find(key, slot);
        if (code >= 0) {
            cur = code;
        } else {
            put(cur);
            if (next_ >= kLastCode) {
                put(clear_);
                reset();
            } else {
                add(slot, key, cur, p);
            }
            cur = p;
        }
        ++i;
    }
    if (cur >= 0) put(cur);
    put(clear_ + 1);
    if (accBits_ > 0) bytes_.push_back(static_cast<uint8_t>(acc_));
    out.clear();
    out.reserve(bytes_.size() + bytes_.size() / 255 + 1);
    for (size_t at = 0; at < bytes_.size(); at += 255) {
        const size_t n = std::min<size_t>(255, bytes_.size() - at);
        out.push_back(static_cast<uint8_t>(n));
        out.insert(out.end(), bytes_.begin() + static_cast<ptrdiff_t>(at),
                   bytes_.begin() + static_cast<ptrdiff_t>(at + n));
    }
}

}  // namespace pc::host
