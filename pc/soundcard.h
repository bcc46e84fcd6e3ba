// The Sound Blaster of the virtual PC: the DSP's reset and identification at
// base + 6, 0x0A, 0x0C and 0x0E, and the OPL2 FM chip at base + 8 (index
// and status) and base + 9 (data), with the chip's two timers kept by the
// device itself from the machine clock. The base port comes from the
// machine profile (sb=); without a card every port reads 0xFF.
//
// Register writes go to an FM core and the core's samples to an audio sink.
// Both come from the host (pc/host/sound.h), which knows the libraries; the
// device works without them too, and then only answers to detection.
//
// The device belongs to the process that touches the ports. Sound is made
// for the stretches of machine time that a resident program's tick hands
// over with soundCardRenderTo, so a program that only detects the card or
// sets registers before going resident never opens an audio device.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "pc/machine.h"

namespace pc {

/// Sample rate of everything the card produces: 16-bit mono.
inline constexpr int kSoundSampleRate = 44100;

/// An FM chip core: the YM3812's registers in, samples out.
class OplChip {
public:
    virtual ~OplChip() = default;
    virtual void write(uint8_t reg, uint8_t value) = 0;
    /// Produces `count` samples at kSoundSampleRate.
    virtual void render(int16_t* out, size_t count) = 0;
};

/// Where the card's samples go.
class AudioSink {
public:
    virtual ~AudioSink() = default;
    /// Machine time of the first sample, told once before any is written.
    virtual void begin(uint64_t originNs) { (void)originNs; }
    virtual void write(const int16_t* samples, size_t count) = 0;
    /// Waits until what was written has been heard (real-time sinks only).
    virtual void drain() {}
};

/// What the host provides. Either may be null: no core means silence, no
/// sink (or a sink maker that gives null) means nothing is rendered.
struct SoundBackends {
    std::unique_ptr<OplChip> (*makeChip)() = nullptr;
    std::unique_ptr<AudioSink> (*makeSink)(const Profile& profile) = nullptr;
};
void setSoundBackends(const SoundBackends& backends);

/// True when `port` belongs to the card the profile installs.
bool isSoundCardPort(const Machine& m, uint16_t port);
/// Port reads and writes, routed here by inPort/outPort. Reads of the
/// status ports cost a little machine time, as a bus cycle does.
uint8_t soundCardIn(Machine& m, uint16_t port);
void soundCardOut(Machine& m, uint16_t port, uint8_t value);

/// Renders the chip's output up to machine time `ns` into the sink (opened
/// at the first call, which also fixes where the sound starts). Register
/// writes made since the last call take effect at that point.
void soundCardRenderTo(Machine& m, uint64_t ns);
/// Renders `tailNs` more (the release of the last notes), lets the sink play
/// out and closes it. Sound made later opens the sink anew.
void soundCardClose(Machine& m, uint64_t tailNs);
/// Forgets this process's card: the next port access finds a fresh one
/// (reset DSP, stopped timers, a new core). For tests that make machines.
void soundCardDetach();

}  // namespace pc
