// The machine profile: what kind of PC the virtual machine pretends to be.
// Parsed from `key=value` words (the VELMORA_MACHINE variable or host options).
#pragma once

#include <cstdint>
#include <array>
#include <string>
#include <string_view>

namespace pc {

enum class ClockKind : uint8_t { Real, Virtual };
enum class AudioKind : uint8_t { Sdl, Wav, None };

// Plain data: it is stored as it is in the shared machine.
struct Profile {
    int cpu = 386;                 // 86, 88, 186, 188, 286, 386, 486, 586, "v20", "v30"
    int processorClass = 7;        // class reported to programs: 0..7
    int dosMajor = 6;              // DOS major version
    int dosMinor = 22;
    bool vga = true;
    bool vesa = true;
    bool mouse = true;             // Microsoft-compatible mouse driver installed
    std::array<uint16_t, 32> modes{0x100, 0x101, 0x103, 0x105};  // VESA modes offered
    int modeCount = 4;
    uint32_t vramKB = 1024;        // video memory of the card
    uint32_t granularityKB = 64;   // VESA window granularity
    bool splitWindows = false;     // read and write windows at different segments
    int sbPort = 0x220;            // Sound Blaster base port, 0 = no card
    AudioKind audio = AudioKind::Sdl;
    char wavPath[256] = {};        // with AudioKind::Wav
    int refreshHz = 60;            // display refresh; the retrace follows it
    bool timeGiven = false;        // start time of day given with time=
    int64_t startEpoch = 0;        // seconds since 1970 as wall-clock time of day (no zone)
    ClockKind clock = ClockKind::Real;

    /// Applies one `key=value` word. Returns an empty string or an error message.
    std::string apply(std::string_view word);
    /// Applies whitespace-separated words; stops at the first error and returns it.
    std::string applyWords(std::string_view words);
    bool offersMode(uint16_t mode) const;
};

/// Parses an ISO 8601 date-time "YYYY-MM-DD[Thh:mm[:ss]]" (zone-less) into
/// seconds since 1970 counted as if the time were UTC. Returns false on error.
bool parseIsoTime(std::string_view text, int64_t& epoch);

}  // namespace pc
