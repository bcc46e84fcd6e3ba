// Reading the WAV files the sound card writes, and what the tests measure
// in them: levels and the pitch of a stretch of sound.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace velmora::test {

struct Wav {
    int rate = 0, channels = 0, bits = 0;
    uint32_t declaredBytes = 0;  // the data chunk's size field
    std::vector<int16_t> samples;
};

/// Reads a 16-bit PCM WAV file; false when it is not one.
inline bool readWav(const std::string& path, Wav& wav) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    if (bytes.size() < 44 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 8, "WAVEfmt ") != 0) return false;
    auto u16 = [&](size_t at) { return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8); };
    auto u32 = [&](size_t at) { return static_cast<uint32_t>(u16(at) | static_cast<uint32_t>(u16(at + 2)) << 16); };
    wav.channels = u16(22);
    wav.rate = static_cast<int>(u32(24));
    wav.bits = u16(34);
    if (bytes.compare(36, 4, "data") != 0 || wav.bits != 16) return false;
    wav.declaredBytes = u32(40);
    const size_t n = (bytes.size() - 44) / 2;
    wav.samples.resize(n);
    std::memcpy(wav.samples.data(), bytes.data() + 44, n * 2);
    return true;
}

inline double rmsOf(const int16_t* s, size_t n) {
    double sum = 0;
    for (size_t i = 0; i < n; ++i) sum += static_cast<double>(s[i]) * s[i];
    return n == 0 ? 0 : std::sqrt(sum / static_cast<double>(n));
}

/// The fundamental of a stretch of sound by normalised autocorrelation: the
/// shortest lag whose correlation comes within 10% of the best one in the
/// range, refined between samples. 0 for silence.
inline double pitchOf(const int16_t* s, size_t n, int rate, double minHz = 60, double maxHz = 2500) {
    const size_t minLag = static_cast<size_t>(rate / maxHz), maxLag = static_cast<size_t>(rate / minHz);
    if (n < 2 * maxLag || rmsOf(s, n) < 1) return 0;
    const size_t window = n - maxLag;
    std::vector<double> r(maxLag + 2, 0.0);
    for (size_t lag = minLag; lag <= maxLag + 1; ++lag) {
        double num = 0, e0 = 0, e1 = 0;
        for (size_t i = 0; i < window; ++i) {
            num += static_cast<double>(s[i]) * s[i + lag];
            e0 += static_cast<double>(s[i]) * s[i];
            e1 += static_cast<double>(s[i + lag]) * s[i + lag];
        }
        r[lag] = num / std::sqrt(e0 * e1 + 1e-9);
    }
    double best = 0;
    for (size_t lag = minLag + 1; lag <= maxLag; ++lag) best = std::max(best, r[lag]);
    for (size_t lag = minLag + 1; lag <= maxLag; ++lag) {
        if (r[lag] >= 0.9 * best && r[lag] >= r[lag - 1] && r[lag] >= r[lag + 1]) {
            const double a = r[lag - 1], b = r[lag], c = r[lag + 1];
            const double d = a - 2 * b + c;
            const double shift = d != 0 ? 0.5 * (a - c) / d : 0;
            return rate / (static_cast<double>(lag) + shift);
        }
    }
    return 0;
}

/// Frequency of a MIDI note on the OPL2: F-number and block as the
/// synthesiser writes them, at the chip's 49716 Hz sample clock.
inline double oplNoteHz(int fnumber, int block) { return fnumber * 49716.0 / std::pow(2.0, 20 - block); }

}  // namespace velmora::test
