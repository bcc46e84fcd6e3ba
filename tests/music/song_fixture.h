// Small songs for the tests, made byte by byte: the track table, the event
// streams, and the .SYP file around them.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace velmora::test {

struct Track {
    uint16_t channel;
    int16_t level;
    std::vector<uint8_t> stream;  // note groups: notes, terminator, duration; 2 ends the track
};

/// Song data: the six-entry track table, then each track's stream.
inline std::vector<uint8_t> songData(const std::vector<Track>& tracks) {
    std::vector<uint8_t> d(36, 0);
    auto put = [&](size_t at, uint16_t v) {
        d[at] = static_cast<uint8_t>(v);
        d[at + 1] = static_cast<uint8_t>(v >> 8);
    };
    for (size_t i = 0; i < tracks.size(); ++i) {
        put(i * 6, static_cast<uint16_t>(d.size()));
        put(i * 6 + 2, tracks[i].channel);
        put(i * 6 + 4, static_cast<uint16_t>(tracks[i].level));
        d.insert(d.end(), tracks[i].stream.begin(), tracks[i].stream.end());
    }
    return d;
}

/// A track stream of `count` groups of one note, `ticks` each, with its end marker.
inline std::vector<uint8_t> repeated(uint8_t note, uint8_t ticks, int count) {
    std::vector<uint8_t> s;
    for (int i = 0; i < count; ++i) {  // one byte at a time: GCC 12 at -O3 warns falsely on an insert here
        s.push_back(note);
        s.push_back(0);
        s.push_back(ticks);
    }
    s.push_back(2);
    return s;
}

/// Writes a .SYP file: "TQZ", 81 header bytes, the song data.
inline void writeSyp(const std::string& path, const std::vector<uint8_t>& data, const std::string& magic = "TQZ") {
    std::string bytes = magic + std::string(84 - magic.size(), '\0');
    bytes.append(data.begin(), data.end());
    std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace velmora::test
