// Reads an animated GIF back as the pictures a viewer shows and how long
// each lasts, for checks of recordings.
#pragma once

#include <gif_lib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace velmora::test {

struct GifMovie {
    int width = 0, height = 0;
    bool loops = false;
    std::vector<std::vector<uint32_t>> frames;  // 0x00RRGGBB, whole canvas after each frame
    std::vector<int> delaysCs;
    std::vector<int> rectPixels;  // size of each frame's own rectangle
    int totalCs() const {
        int t = 0;
        for (int d : delaysCs) t += d;
        return t;
    }
    /// The frame on show `ms` after the start; -1 past the end.
    int frameAt(int ms) const {
        int t = 0;
        for (size_t i = 0; i < delaysCs.size(); ++i) {
            t += delaysCs[i] * 10;
            if (ms < t) return static_cast<int>(i);
        }
        return -1;
    }
};

/// Decodes every frame (each drawn over the last, as recordings write them).
inline bool readGif(const std::string& path, GifMovie& out) {
    int err = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &err);
    if (gif == nullptr) return false;
    if (DGifSlurp(gif) != GIF_OK) {
        DGifCloseFile(gif, &err);
        return false;
    }
    out = GifMovie{};
    out.width = gif->SWidth;
    out.height = gif->SHeight;
    std::vector<uint32_t> canvas(static_cast<size_t>(out.width) * static_cast<size_t>(out.height), 0);
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& img = gif->SavedImages[i];
        const ColorMapObject* map = img.ImageDesc.ColorMap != nullptr ? img.ImageDesc.ColorMap : gif->SColorMap;
        for (int e = 0; e < img.ExtensionBlockCount; ++e)
            if (img.ExtensionBlocks[e].Function == APPLICATION_EXT_FUNC_CODE &&
                img.ExtensionBlocks[e].ByteCount == 11 &&
                std::string(reinterpret_cast<char*>(img.ExtensionBlocks[e].Bytes), 11) == "NETSCAPE2.0")
                out.loops = true;
        GraphicsControlBlock gcb{};
        DGifSavedExtensionToGCB(gif, i, &gcb);
        const GifImageDesc& d = img.ImageDesc;
        for (int y = 0; y < d.Height; ++y)
            for (int x = 0; x < d.Width; ++x) {
                const int index = img.RasterBits[y * d.Width + x];
                if (index == gcb.TransparentColor) continue;
                const GifColorType c = map->Colors[index];
                canvas[static_cast<size_t>(d.Top + y) * static_cast<size_t>(out.width) +
                       static_cast<size_t>(d.Left + x)] =
                    static_cast<uint32_t>(c.Red) << 16 | static_cast<uint32_t>(c.Green) << 8 | c.Blue;
            }
        out.frames.push_back(canvas);
        out.delaysCs.push_back(gcb.DelayTime);
        out.rectPixels.push_back(d.Width * d.Height);
    }
    DGifCloseFile(gif, &err);
    return true;
}

}  // namespace velmora::test
