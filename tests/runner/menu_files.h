// The menu pictures as the tests read them: the whole file, the decoded
// pixels, where the picture data ended, and the palette trailer.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "runner/menu.h"

namespace menutest {

struct LgoFile {
    std::vector<uint8_t> bytes;
    std::vector<uint8_t> pixels;     // 64000, row after row
    long dataEnd = 0;                // file position after the last run
    std::array<uint8_t, 768> rgb{};  // the trailer, 8 bits per component

    uint8_t at(int x, int y, int width) const { return pixels[static_cast<size_t>(y * width + x)]; }
};

inline bool loadLgo(const std::string& path, LgoFile& out) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return false;
    for (int c = std::fgetc(f); c != EOF; c = std::fgetc(f)) out.bytes.push_back(static_cast<uint8_t>(c));
    out.pixels.assign(kLgoPixelBytes, 0);
    std::fseek(f, kLgoDataOffset, SEEK_SET);
    pcxDecode(f, out.pixels.data(), kLgoPixelBytes);
    out.dataEnd = std::ftell(f);
    std::fclose(f);
    if (out.bytes.size() < 769) return false;
    std::copy(out.bytes.end() - 768, out.bytes.end(), out.rgb.begin());
    return true;
}

}  // namespace menutest
