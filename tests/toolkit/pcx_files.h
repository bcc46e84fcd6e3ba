// PCX files as the tests write them: any header, lines with padding, with
// or without the palette marker, cut short on request.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace velmora::test {

struct TestPcx {
    int16_t xmax = 319, ymax = 199;  // the picture is xmax + 1 by ymax + 1
    int16_t xmin = 0, ymin = 0;
    int bytesPerLine = 0;  // 0: the width
    uint8_t manufacturer = 10, version = 5;
    bool marker = true;
    /// The colour of a picture pixel; padding bytes are written as 0xEE so
    /// that a picture drawn with them shows it.
    std::function<uint8_t(int x, int y)> pixel = [](int x, int y) {
        return static_cast<uint8_t>(1 + (x * 7 + y * 13) % 250);
    };
    /// Palette entry i is (i, 255 - i, i / 2), entry 0 black.

    int width() const { return xmax + 1; }
    int lineBytes() const { return bytesPerLine == 0 ? width() : bytesPerLine; }

    std::vector<uint8_t> bytes() const {
        std::vector<uint8_t> out(128, 0);
        auto put16 = [&out](int at, int v) {
            out[static_cast<size_t>(at)] = static_cast<uint8_t>(v & 0xFF);
            out[static_cast<size_t>(at) + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
        };
        out[0] = manufacturer;
        out[1] = version;
        out[2] = 1;
        out[3] = 8;
        put16(4, xmin);
        put16(6, ymin);
        put16(8, xmax);
        put16(10, ymax);
        out[65] = 1;
        put16(66, lineBytes());
        for (int y = 0; y <= ymax; ++y) {
            std::vector<uint8_t> line;
            for (int x = 0; x < lineBytes(); ++x) line.push_back(x < width() ? pixel(x, y) : 0xEE);
            for (size_t x = 0; x < line.size();) {
                size_t run = 1;
                while (x + run < line.size() && run < 63 && line[x + run] == line[x]) ++run;
                if (run > 1 || line[x] >= 0xC0) out.push_back(static_cast<uint8_t>(0xC0 | run));
                out.push_back(line[x]);
                x += run;
            }
        }
        out.push_back(marker ? 12 : 0);
        for (int i = 0; i < 256; ++i) {
            out.push_back(static_cast<uint8_t>(i));
            out.push_back(static_cast<uint8_t>(i == 0 ? 0 : 255 - i));
            out.push_back(static_cast<uint8_t>(i / 2));
        }
        return out;
    }

    void write(const std::filesystem::path& path) const { writeBytes(path, bytes()); }

    static void writeBytes(const std::filesystem::path& path, const std::vector<uint8_t>& data) {
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    }
};

}  // namespace velmora::test
