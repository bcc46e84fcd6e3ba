// Animated GIF through giflib. GIF delays count hundredths of a second and
// browsers slow any delay under two of them down to ten, so the picture is
// sampled every 20 ms: each such instant shows the latest frame the display
// presented by then. Frames that look the same merge into one longer delay;
// each frame written carries its own palette (the DAC, so colours are exact)
// and only the rectangle that changed, in which what did not change is
// transparent.
#include <gif_lib.h>

#include <algorithm>
#include <cstring>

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

class GifEncoder final : public RecordEncoder {
public:
    GifEncoder(RecordFile& file, int width, int height) : file_(file), width_(width), height_(height) {
        const size_t n = static_cast<size_t>(width) * static_cast<size_t>(height);
        canvas_.assign(n, 0);
        shownRgb_.assign(n, 0);
        nextRgb_.assign(n, 0);
        map_ = GifMakeMapObject(256, nullptr);
        int err = 0;
        gif_ = EGifOpen(&file_, writeToFile, &err);
        if (gif_ == nullptr || map_ == nullptr) {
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
        if (map_ != nullptr) GifFreeMapObject(map_);
    }

    bool addFrame(const IndexedFrame& frame, uint64_t ns) override {
        if (!error_.empty()) return false;
        const uint64_t slot = (ns + kSlotNs - 1) / kSlotNs;
        if (havePending_ && slot != pendingSlot_ && !commit(pending_, pendingSlot_)) return false;
        pending_ = frame;
        pendingSlot_ = slot;
        havePending_ = true;
        return true;
    }

    bool finish(uint64_t endNs) override {
        if (!error_.empty()) return false;
        // A frame that starts as the recording ends is never seen.
        if (havePending_ && (pendingSlot_ * kSlotNs < endNs || !haveShown_) && !commit(pending_, pendingSlot_))
            return false;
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
    void fail(const std::string& what) {
        if (error_.empty()) error_ = file_.ok() ? what : file_.error();
    }

    static void toRgb(const IndexedFrame& f, std::vector<uint32_t>& out) {
        const size_t n = f.pixels.size();
        for (size_t i = 0; i < n; ++i) out[i] = f.palette[f.pixels[i]];
    }

    // The frame decided for `slot`: the one shown so far is written with its
    // length now known, unless the new one looks the same.
    bool commit(const IndexedFrame& frame, uint64_t slot) {
        toRgb(frame, nextRgb_);
        if (haveShown_ && nextRgb_ == shownRgb_) return true;
        if (haveShown_ && !writeShown((slot - shownSlot_) * (kSlotNs / kCentisecondNs))) return false;
        shown_ = frame;
        shownSlot_ = slot;
        shownRgb_.swap(nextRgb_);
        haveShown_ = true;
        return true;
    }

    bool putDelay(uint64_t delayCs, int transparent = NO_TRANSPARENT_COLOR) {
        GraphicsControlBlock gcb{};
        gcb.DisposalMode = DISPOSE_DO_NOT;
        gcb.DelayTime = static_cast<int>(delayCs);
        gcb.TransparentColor = transparent;
        GifByteType ext[4];
        EGifGCBToExtension(&gcb, ext);
        return EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, 4, ext) != GIF_ERROR;
    }

    // Writes the frame shown so far: the rectangle in which it differs from
    // what the GIF showed before it, lasting `delayCs`.
    bool writeShown(uint64_t delayCs) {
        int x0 = width_, y0 = height_, x1 = -1, y1 = -1;
        for (int y = 0; y < height_; ++y) {
            const uint32_t* a = canvas_.data() + static_cast<size_t>(y) * static_cast<size_t>(width_);
            const uint32_t* b = shownRgb_.data() + static_cast<size_t>(y) * static_cast<size_t>(width_);
            if (std::memcmp(a, b, static_cast<size_t>(width_) * sizeof(uint32_t)) == 0 && written_) continue;
            int l = 0, r = width_ - 1;
            if (written_) {
                while (a[l] == b[l]) ++l;
                while (a[r] == b[r]) --r;
            }
            x0 = std::min(x0, l), x1 = std::max(x1, r), y0 = std::min(y0, y), y1 = y;
        }
        if (x1 < 0) x0 = y0 = x1 = y1 = 0;  // looks as before: one pixel carries the delay
        for (int i = 0; i < 256; ++i) {
            const uint32_t c = shown_.palette[static_cast<size_t>(i)];
            map_->Colors[i] = GifColorType{static_cast<GifByteType>(c >> 16), static_cast<GifByteType>(c >> 8),
                                           static_cast<GifByteType>(c)};
        }
        // Pixels of the rectangle that stay as they were become a colour the
        // frame does not use, made transparent: runs of it pack well.
        const int w = x1 - x0 + 1;
        bool used[256] = {};
        for (int y = y0; y <= y1 && written_; ++y) {
            const uint8_t* p = shown_.pixels.data() + static_cast<size_t>(y) * width_ + x0;
            for (int x = 0; x < w; ++x) used[p[x]] = true;
        }
        int transparent = NO_TRANSPARENT_COLOR;
        for (int i = 0; i < 256 && written_; ++i)
            if (!used[i]) {
                transparent = i;
                break;
            }
        const uint64_t first = std::min<uint64_t>(delayCs, kMaxDelay);
        if (!putDelay(first, transparent) || EGifPutImageDesc(gif_, x0, y0, w, y1 - y0 + 1, false, map_) == GIF_ERROR) {
            fail("cannot write a GIF frame");
            return false;
        }
        row_.resize(static_cast<size_t>(width_));
        for (int y = y0; y <= y1; ++y) {
            const size_t at = static_cast<size_t>(y) * width_ + x0;
            for (int x = 0; x < w; ++x)
                row_[static_cast<size_t>(x)] =
                    transparent != NO_TRANSPARENT_COLOR && canvas_[at + x] == shownRgb_[at + x]
                        ? static_cast<GifPixelType>(transparent)
                        : shown_.pixels[at + x];
            if (EGifPutLine(gif_, row_.data(), w) == GIF_ERROR) {
                fail("cannot write a GIF frame");
                return false;
            }
        }
        canvas_ = shownRgb_;
        written_ = true;
        // Longer than a GIF frame can last: unchanged one-pixel frames follow.
        for (uint64_t left = delayCs - first; left > 0;) {
            const uint64_t d = std::min<uint64_t>(left, kMaxDelay);
            if (!putDelay(d) || EGifPutImageDesc(gif_, 0, 0, 1, 1, false, map_) == GIF_ERROR ||
                EGifPutLine(gif_, const_cast<GifPixelType*>(shown_.pixels.data()), 1) == GIF_ERROR) {
                fail("cannot write a GIF frame");
                return false;
            }
            left -= d;
        }
        return true;
    }

    RecordFile& file_;
    int width_, height_;
    GifFileType* gif_ = nullptr;
    ColorMapObject* map_ = nullptr;
    std::string error_;
    IndexedFrame pending_, shown_;
    uint64_t pendingSlot_ = 0, shownSlot_ = 0;
    bool havePending_ = false, haveShown_ = false, written_ = false;
    std::vector<uint32_t> canvas_, shownRgb_, nextRgb_;
    std::vector<GifPixelType> row_;
};

}  // namespace

std::unique_ptr<RecordEncoder> makeGifEncoder(RecordFile& file, int width, int height) {
    auto e = std::make_unique<GifEncoder>(file, width, height);
    if (!e->error().empty()) return nullptr;
    return e;
}

}  // namespace pc::host
