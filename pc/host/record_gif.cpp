// Animated GIF through giflib. GIF delays count hundredths of a second and
// browsers slow any delay under two of them down to ten, so the picture is
// sampled every 20 ms: each such instant shows the latest frame the display
// presented by then. Frames that look the same merge into one longer delay;
// each frame written carries its own palette (the colours of the DAC it
// uses, so colours are exact, in as few bits as they need) and only the
// rectangle that changed, in which what did not change is transparent.
// giflib writes the file; the image data is compressed by GifLzw, which
// takes the long transparent stretches a string at a time.
#include <gif_lib.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <type_traits>

#include "pc/host/gif_lzw.h"
#include "pc/host/record_file.h"

namespace pc::host {
namespace {

constexpr uint64_t kSlotNs = 20000000;  // one GIF frame at most every 20 ms
constexpr uint64_t kCentisecondNs = 10000000;
constexpr int kMaxDelay = 65535;  // centiseconds a GIF frame can last

int writeToFile(GifFileType* gif, const GifByteType* data, int length) {
    auto* file = static_cast<RecordFile*>(gif->UserData);
    return file->write(data, static_cast<size_t>(length)) ? length : 0;
}

// Whether pixels of two frames look the same: their colours through each
// frame's own palette.
struct Looks {
    Looks(const IndexedFrame& a, const IndexedFrame& b)
        : a(a.palette.data()), b(b.palette.data()), samePalette(a.palette == b.palette) {}
    bool same(uint8_t x, uint8_t y) const { return (samePalette && x == y) || a[x] == b[y]; }
    const uint32_t *a, *b;
    bool samePalette;
};

bool sameLook(const IndexedFrame& x, const IndexedFrame& y) {
    if (x.width != y.width || x.height != y.height) return false;
    const Looks looks(x, y);
    const size_t n = x.pixels.size();
    if (looks.samePalette && std::memcmp(x.pixels.data(), y.pixels.data(), n) == 0) return true;
    for (size_t i = 0; i < n; ++i)
        if (!looks.same(x.pixels[i], y.pixels[i])) return false;
    return true;
}

class GifEncoder final : public RecordEncoder {
public:
    GifEncoder(RecordFile& file, int width, int height) : file_(file), width_(width), height_(height) {
        for (int bits = 1; bits <= 8; ++bits) maps_[bits] = GifMakeMapObject(1 << bits, nullptr);
        int err = 0;
        gif_ = EGifOpen(&file_, writeToFile, &err);
        if (gif_ == nullptr || maps_[8] == nullptr) {
            fail("giflib cannot start a file");
            return;
        }
        EGifSetGifVersion(gif_, true);
        // No global palette: every frame brings its own.
        if (EGifPutScreenDesc(gif_, width, height, 8, 0, nullptr) == GIF_ERROR) {
            fail("cannot write the GIF header");
            return;
        }
        // Loops for ever.
        static const GifByteType kNetscape[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
        static const GifByteType kLoop[] = {1, 0, 0};
        if (EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
            EGifPutExtensionBlock(gif_, sizeof kNetscape, kNetscape) == GIF_ERROR ||
            EGifPutExtensionBlock(gif_, sizeof kLoop, kLoop) == GIF_ERROR || EGifPutExtensionTrailer(gif_) == GIF_ERROR)
            fail("cannot write the GIF header");
    }

    ~GifEncoder() override {
        if (gif_ != nullptr) EGifCloseFile(gif_, nullptr);
        for (ColorMapObject* map : maps_)
            if (map != nullptr) GifFreeMapObject(map);
    }

    bool addFrame(const IndexedFrame& frame, uint64_t ns) override {
        if (!error_.empty()) return false;
        const uint64_t slot = (ns + kSlotNs - 1) / kSlotNs;
        if (havePending_ && slot != pendingSlot_ && !commit(pendingSlot_)) return false;
        pending_ = frame;
        pendingSlot_ = slot;
        havePending_ = true;
        return true;
    }

    bool finish(uint64_t endNs) override {
        if (!error_.empty()) return false;
        // A frame that starts as the recording ends is never seen.
        if (havePending_ && (pendingSlot_ * kSlotNs < endNs || !haveShown_) && !commit(pendingSlot_)) return false;
        if (haveShown_) {
            const uint64_t endCs = (endNs + kCentisecondNs / 2) / kCentisecondNs;
            const uint64_t fromCs = shownSlot_ * (kSlotNs / kCentisecondNs);
            // A frame that came as the run ended (a player moving the clock
            // on) is left out, unless it is the only one.
            if (endCs > fromCs || !written_) {
                if (!writeShown(endCs > fromCs ? endCs - fromCs : 1)) return false;
            }
        }
        int err = 0;
        const int r = EGifCloseFile(gif_, &err);
        gif_ = nullptr;
        if (r == GIF_ERROR) fail("cannot complete the GIF");
        return error_.empty();
    }

    std::string error() const override { return error_; }

private:
    bool fail(const std::string& what) {
        if (error_.empty()) error_ = file_.ok() ? what : file_.error();
        return false;
    }

    // The pending frame is decided for `slot`: the one shown so far is
    // written with its length now known, unless the new one looks the same.
    bool commit(uint64_t slot) {
        if (haveShown_ && sameLook(pending_, shown_)) return true;
        if (haveShown_) {
            if (!writeShown((slot - shownSlot_) * (kSlotNs / kCentisecondNs))) return false;
            std::swap(canvas_, shown_);  // what the GIF shows now
            written_ = true;
        }
        std::swap(shown_, pending_);
        shownSlot_ = slot;
        haveShown_ = true;
        return true;
    }

    bool putDelay(uint64_t delayCs, int transparent) {
        GraphicsControlBlock gcb{};
        gcb.DisposalMode = DISPOSE_DO_NOT;
        gcb.DelayTime = static_cast<int>(delayCs);
        gcb.TransparentColor = transparent;
        GifByteType ext[4];
        EGifGCBToExtension(&gcb, ext);
        return EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, 4, ext) != GIF_ERROR;
    }

    // A one-pixel frame in the colour the GIF already shows there: it only
    // carries a delay.
    bool putStill(uint64_t delayCs) {
        ColorMapObject* map = maps_[1];
        const uint32_t c = shown_.palette[shown_.pixels[0]];
        map->Colors[0] = map->Colors[1] = GifColorType{static_cast<GifByteType>(c >> 16),
                                                       static_cast<GifByteType>(c >> 8), static_cast<GifByteType>(c)};
        GifPixelType zero = 0;
        return putDelay(delayCs, NO_TRANSPARENT_COLOR) && EGifPutImageDesc(gif_, 0, 0, 1, 1, false, map) != GIF_ERROR &&
               EGifPutLine(gif_, &zero, 1) != GIF_ERROR;
    }

    // The rectangle in which the shown frame looks different from the
    // canvas; false when it looks the same everywhere.
    bool changedRect(int& x0, int& y0, int& x1, int& y1) const {
        x0 = width_, y0 = height_, x1 = -1, y1 = -1;
        const Looks looks(canvas_, shown_);
        const size_t w = static_cast<size_t>(width_);
        for (int y = 0; y < height_; ++y) {
            const uint8_t* a = canvas_.pixels.data() + static_cast<size_t>(y) * w;
            const uint8_t* b = shown_.pixels.data() + static_cast<size_t>(y) * w;
            if (looks.samePalette && std::memcmp(a, b, w) == 0) continue;
            // Whole words of equal indices look the same; the others pixel by pixel.
            int l = 0;
            while (l < width_) {
                if (looks.samePalette && l + 8 <= width_ && std::memcmp(a + l, b + l, 8) == 0) {
                    l += 8;
                } else if (looks.same(a[l], b[l])) {
                    ++l;
                } else {
                    break;
                }
            }
            if (l == width_) continue;
            int r = width_ - 1;
            while (true) {
                if (looks.samePalette && r - 7 > l && std::memcmp(a + r - 7, b + r - 7, 8) == 0) {
                    r -= 8;
                } else if (looks.same(a[r], b[r])) {
                    --r;
                } else {
                    break;
                }
            }
            x0 = std::min(x0, l), x1 = std::max(x1, r), y0 = std::min(y0, y), y1 = y;
        }
        return x1 >= 0;
    }

    // Calls `visit(canvasRow, shownRow, x, n)` for the stretches of the
    // rectangle's rows that may differ, and `equal(n)` (when there is one and
    // the frames share a palette) for stretches of 8 alike, in order.
    template <typename Visit, typename Equal = void (*)(int)>
    void forRect(int x0, int y0, int w, int h, bool skipAlike, Visit visit, Equal equal = nullptr) const {
        const bool skip = skipAlike && written_ && canvas_.palette == shown_.palette;
        for (int y = 0; y < h; ++y) {
            const size_t at = static_cast<size_t>(y0 + y) * static_cast<size_t>(width_) + static_cast<size_t>(x0);
            const uint8_t* a = canvas_.pixels.data() + at;
            const uint8_t* b = shown_.pixels.data() + at;
            int x = 0;
            while (x < w) {
                int same = 0;
                while (skip && x + same + 8 <= w) {
                    uint64_t p, q;
                    std::memcpy(&p, a + x + same, 8);
                    std::memcpy(&q, b + x + same, 8);
                    if (p != q) break;
                    same += 8;
                }
                if (same > 0) {
                    if constexpr (!std::is_same_v<Equal, void (*)(int)>) equal(same);
                    x += same;
                    continue;
                }
                const int n = std::min(8, w - x);
                visit(a, b, x, n);
                x += n;
            }
        }
    }

    // Writes the frame shown so far, lasting `delayCs`: the rectangle in
    // which it differs from what the GIF showed before it.
    bool writeShown(uint64_t delayCs) {
        int x0 = 0, y0 = 0, x1 = width_ - 1, y1 = height_ - 1;
        if (written_ && !changedRect(x0, y0, x1, y1)) return putStill(delayCs) || fail("cannot write a GIF frame");
        const int w = x1 - x0 + 1, h = y1 - y0 + 1;
        // The colours of the pixels that changed, in as few bits as hold
        // them and the transparent one that stands for the others; with all
        // 256 in use, unchanged pixels are written as they are.
        bool used[256] = {};
        const Looks looks(canvas_, shown_);
        forRect(x0, y0, w, h, true, [&](const uint8_t* a, const uint8_t* b, int x, int n) {
            for (int i = 0; i < n; ++i)
                if (!written_ || !looks.same(a[x + i], b[x + i])) used[b[x + i]] = true;
            return 0;
        });
        uint8_t remap[256];
        int colours = 0;
        for (int i = 0; i < 256; ++i)
            if (used[i]) remap[i] = static_cast<uint8_t>(colours++);
        const bool transparency = written_ && colours < 256;
        const int transparent = transparency ? colours : NO_TRANSPARENT_COLOR;
        const int bits =
            std::max(1, static_cast<int>(std::bit_width(static_cast<unsigned>(colours + (transparency ? 1 : 0) - 1))));
        ColorMapObject* map = maps_[bits];
        for (int i = 0; i < 256; ++i)
            if (used[i]) {
                const uint32_t c = shown_.palette[static_cast<size_t>(i)];
                map->Colors[remap[i]] = GifColorType{static_cast<GifByteType>(c >> 16),
                                                     static_cast<GifByteType>(c >> 8), static_cast<GifByteType>(c)};
            }
        for (int i = colours; i < (1 << bits); ++i) map->Colors[i] = GifColorType{0, 0, 0};
        rect_.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
        uint8_t* dst = rect_.data();
        const auto t = static_cast<uint8_t>(transparency ? transparent : 0);
        forRect(
            x0, y0, w, h, transparency,
            [&](const uint8_t* a, const uint8_t* b, int x, int n) {
                for (int i = 0; i < n; ++i)
                    *dst++ = transparency && looks.same(a[x + i], b[x + i]) ? t : remap[b[x + i]];
                return 0;
            },
            [&](int n) {
                std::memset(dst, t, static_cast<size_t>(n));
                dst += n;
            });
        const size_t n = rect_.size();
        lzw_.compress(rect_.data(), n, std::max(2, bits), code_);
        const uint64_t first = std::min<uint64_t>(delayCs, kMaxDelay);
        bool ok = putDelay(first, transparent) && EGifPutImageDesc(gif_, x0, y0, w, h, false, map) != GIF_ERROR;
        for (size_t at = 0; ok && at < code_.size(); at += static_cast<size_t>(code_[at]) + 1)
            ok = (at == 0 ? EGifPutCode(gif_, std::max(2, bits), &code_[at]) : EGifPutCodeNext(gif_, &code_[at])) !=
                 GIF_ERROR;
        if (!ok || EGifPutCodeNext(gif_, nullptr) == GIF_ERROR) return fail("cannot write a GIF frame");
        // Longer than a GIF frame can last: unchanged one-pixel frames follow.
        for (uint64_t left = delayCs - first; left > 0;) {
            const uint64_t d = std::min<uint64_t>(left, kMaxDelay);
            if (!putStill(d)) return fail("cannot write a GIF frame");
            left -= d;
        }
        return true;
    }

    RecordFile& file_;
    int width_, height_;
    GifFileType* gif_ = nullptr;
    ColorMapObject* maps_[9] = {};  // a palette of 2, 4, ... 256 colours
    std::string error_;
    // The latest frame of the slot now running; the frame decided for the
    // slot before, not yet written; what the GIF shows after the frames written.
    IndexedFrame pending_, shown_, canvas_;
    uint64_t pendingSlot_ = 0, shownSlot_ = 0;
    bool havePending_ = false, haveShown_ = false, written_ = false;
    std::vector<uint8_t> rect_, code_;
    GifLzw lzw_;
};

}  // namespace

std::unique_ptr<RecordEncoder> makeGifEncoder(RecordFile& file, int width, int height) {
    auto e = std::make_unique<GifEncoder>(file, width, height);
    if (!e->error().empty()) return nullptr;
    return e;
}

}  // namespace pc::host
