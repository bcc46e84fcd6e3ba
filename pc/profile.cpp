/*
 * Parses profile words into the Profile's fields and turns zone-less ISO dates into seconds since
 * 1970. applyWords splits its text into words and passes each one to apply. apply splits a word at
 * its first '=' and dispatches on the key. Each key checks its value before storing it, so a
 * rejected word leaves its fields unchanged, while words applied before it stay applied. Errors
 * come back as message strings.
 */
#include "pc/profile.h"

#include <charconv>

namespace pc {
namespace {

// Accepts only a string that is a number in full: trailing characters fail it, so "12a" in base 10
// is rejected. For base 16 a leading 0x or 0X is skipped only when more characters follow it.
// Ranges are left to the caller.
bool parseInt(std::string_view s, int base, long& out) {
    if (s.empty()) return false;
    const char* first = s.data();
    const char* last = s.data() + s.size();
    if (base == 16 && s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) first += 2;
    auto [p, ec] = std::from_chars(first, last, out, base);
    return ec == std::errc() && p == last;
}

bool parseBool(std::string_view s, bool& out) {
    if (s == "yes" || s == "on" || s == "1" || s == "true") return out = true, true;
    if (s == "no" || s == "off" || s == "0" || s == "false") return out = false, true;
    return false;
}

// Counts the days from 1970-01-01 to the given date in the Gregorian calendar. The year is shifted
// to begin in March, so the leap day falls at its end. Example: 1970-03-01 gives era 4, yoe 370,
// doy 0 and doe 135139, and 4*146097 + 135139 - 719468 = 59, the days of January and February.
int daysFromCivil(int y, unsigned m, unsigned d) {
    y -= m <= 2;
    const int era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int>(doe) - 719468;
}

}  // namespace

bool parseIsoTime(std::string_view t, int64_t& epoch) {
    // Reads exactly len characters at pos as a decimal number in lo..hi; a string too short, or
    // anything but digits, fails the whole parse.
    auto num = [&](size_t pos, size_t len, int lo, int hi, int& v) {
        if (pos + len > t.size()) return false;
        long x = 0;
        if (!parseInt(t.substr(pos, len), 10, x) || x < lo || x > hi) return false;
        v = static_cast<int>(x);
        return true;
    };
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    // The date part is required, and the time and the seconds are optional, so only lengths 10, 16
    // and 19 can pass.
    if (t.size() < 10 || t[4] != '-' || t[7] != '-') return false;
    if (!num(0, 4, 1970, 9999, y) || !num(5, 2, 1, 12, mo) || !num(8, 2, 1, 31, d)) return false;
    static constexpr int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Gregorian rule: 2000 is a leap year and 1900 is not, so 1900-02-29 is rejected.
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    if (d > kMonthDays[mo - 1] + (mo == 2 && leap ? 1 : 0)) return false;  // no 30 February
    if (t.size() > 10) {
        // Either 'T' or a space may separate the date from the time.
        if ((t[10] != 'T' && t[10] != ' ') || t.size() < 16 || t[13] != ':') return false;
        if (!num(11, 2, 0, 23, h) || !num(14, 2, 0, 59, mi)) return false;
        if (t.size() > 16) {
            if (t.size() != 19 || t[16] != ':' || !num(17, 2, 0, 59, s)) return false;
        }
    }
    // A missing hour, minute or second counts as 0, so "1994-06-01" is midnight of that day.
    epoch = static_cast<int64_t>(daysFromCivil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d))) * 86400 +
            h * 3600 + mi * 60 + s;
    return true;
}

std::string Profile::apply(std::string_view word) {
    // The split is at the first '=', so a value may itself hold '=', as a wav path may.
    const auto eq = word.find('=');
    if (eq == std::string_view::npos) return "machine profile word '" + std::string(word) + "' is not key=value";
    const std::string_view key = word.substr(0, eq);
    const std::string_view val = word.substr(eq + 1);
    const std::string bad = "machine profile: bad value '" + std::string(val) + "' for " + std::string(key);
    long n = 0;
    if (key == "cpu") {
        // Each name maps to the number stored in cpu and to the class reported to programs. 8088
        // and 88 both store 88, and 386 through 686 all share class 7.
        static const struct { std::string_view name; int cpu; int cls; } kCpus[] = {
            {"88", 88, 0}, {"8088", 88, 0}, {"86", 86, 1}, {"8086", 86, 1}, {"v20", 20, 2}, {"v30", 30, 3},
            {"188", 188, 4}, {"186", 186, 5}, {"286", 286, 6}, {"386", 386, 7}, {"486", 486, 7}, {"586", 586, 7},
            {"686", 686, 7}};
        for (const auto& c : kCpus) {
            if (val == c.name) {
                cpu = c.cpu;
                processorClass = c.cls;
                return {};
            }
        }
        return bad + " (86, 88, v20, v30, 186, 188, 286, 386, 486, 586, 686)";
    }
    if (key == "dos") {
        // Example: "6.22" gives major 6 and minor 22, "5" gives 5.0, and "6.2" gives minor 2, not
        // 20.
        const auto dot = val.find('.');
        long minor = 0;
        if (!parseInt(val.substr(0, dot), 10, n) || n < 1 || n > 99) return bad;
        if (dot != std::string_view::npos && (!parseInt(val.substr(dot + 1), 10, minor) || minor < 0 || minor > 99))
            return bad;
        dosMajor = static_cast<int>(n);
        dosMinor = static_cast<int>(minor);
        return {};
    }
    if (key == "vga") return parseBool(val, vga) ? std::string() : bad;
    if (key == "vesa") return parseBool(val, vesa) ? std::string() : bad;
    if (key == "mouse") return parseBool(val, mouse) ? std::string() : bad;
    if (key == "modes") {
        // The list is built on the side and stored only once every item has passed. Example:
        // "101,103" stores 0x101 and 0x103 with modeCount 2. An empty value stores no modes. A
        // trailing comma makes an empty item and is rejected.
        std::array<uint16_t, 32> list{};
        int count = 0;
        size_t pos = 0;
        while (pos <= val.size() && !val.empty()) {
            const auto comma = val.find(',', pos);
            const auto item = val.substr(pos, comma == std::string_view::npos ? std::string_view::npos : comma - pos);
            if (!parseInt(item, 16, n) || n < 0x100 || n > 0x7FFF) return bad + " (hex VESA mode numbers such as 101,103)";
            if (count == static_cast<int>(list.size())) return bad + " (at most 32 modes)";
            list[static_cast<size_t>(count++)] = static_cast<uint16_t>(n);
            if (comma == std::string_view::npos) break;
            pos = comma + 1;
        }
        modes = list;
        modeCount = count;
        return {};
    }
    if (key == "vram") {
        // Example: 1024 passes, but 1000 fails because it is not a multiple of 64.
        if (!parseInt(val, 10, n) || n < 64 || n > 16384 || n % 64 != 0) return bad + " (KB, a multiple of 64 up to 16384)";
        vramKB = static_cast<uint32_t>(n);
        return {};
    }
    if (key == "granularity") {
        if (!parseInt(val, 10, n) || n < 1 || n > 64) return bad + " (KB, 1 to 64)";
        granularityKB = static_cast<uint32_t>(n);
        return {};
    }
    if (key == "windows") {
        if (val == "same") return splitWindows = false, std::string();
        if (val == "split") return splitWindows = true, std::string();
        return bad + " (same or split)";
    }
    if (key == "sb") {
        if (val == "none") return sbPort = 0, std::string();
        if (!parseInt(val, 16, n) || n < 0x200 || n > 0x3F0) return bad + " (hex base port such as 220, or none)";
        sbPort = static_cast<int>(n);
        return {};
    }
    if (key == "audio") {
        if (val == "sdl") return audio = AudioKind::Sdl, std::string();
        if (val == "none") return audio = AudioKind::None, std::string();
        // The path must hold 1 to 255 characters, so that it and its terminating zero fit the
        // 256-byte wavPath.
        if (val.substr(0, 4) == "wav:" && val.size() > 4 && val.size() - 4 < sizeof wavPath) {
            audio = AudioKind::Wav;
            val.substr(4).copy(wavPath, sizeof wavPath - 1);
            wavPath[val.size() - 4] = 0;
            return {};
        }
        return bad + " (sdl, none or wav:PATH)";
    }
    if (key == "refresh") {
        if (!parseInt(val, 10, n) || n < 30 || n > 240) return bad + " (Hz, 30 to 240)";
        refreshHz = static_cast<int>(n);
        return {};
    }
    if (key == "time") {
        int64_t e = 0;
        if (!parseIsoTime(val, e)) return bad + " (ISO 8601 such as 1994-06-01T21:30:00)";
        startEpoch = e;
        // The flag is needed because "1970-01-01" parses to 0, the same as the default startEpoch.
        timeGiven = true;
        return {};
    }
    if (key == "clock") {
        if (val == "real") return clock = ClockKind::Real, std::string();
        if (val == "virtual") return clock = ClockKind::Virtual, std::string();
        return bad + " (real or virtual)";
    }
    return "machine profile: unknown key '" + std::string(key) +
           "' (known: cpu dos vga vesa mouse modes vram granularity windows sb audio refresh time clock)";
}

std::string Profile::applyWords(std::string_view words) {
    size_t pos = 0;
    // Only runs of spaces, tabs and newlines separate words; any other character, such as a
    // carriage return, stays part of a word.
    while (pos < words.size()) {
        while (pos < words.size() && (words[pos] == ' ' || words[pos] == '\t' || words[pos] == '\n')) ++pos;
        size_t end = pos;
        while (end < words.size() && words[end] != ' ' && words[end] != '\t' && words[end] != '\n') ++end;
        if (end > pos) {
            std::string err = apply(words.substr(pos, end - pos));
            // The first error ends the run, but the words before it have already changed the
            // profile.
            if (!err.empty()) return err;
        }
        pos = end;
    }
    return {};
}

bool Profile::offersMode(uint16_t mode) const {
    // Only the first modeCount entries count, so the zeros after them are never matched.
    for (int i = 0; i < modeCount; ++i)
        if (modes[static_cast<size_t>(i)] == mode) return true;
    return false;
}

}  // namespace pc
