// The FM synthesiser: MIDI 1.0 note and program messages played on the
// OPL2 (YM3812) of the Sound Blaster, nine melodic voices, with a built-in
// bank of 16 instruments. The player drives it through two entry points, a
// control entry taking an operation number and a message entry taking one
// channel voice message.
#pragma once

#include <cstdint>

namespace music {

inline constexpr int FM_INIT = 0;
inline constexpr int FM_ALL_NOTES_OFF = 2;
inline constexpr int FM_RESET = 3;
/// Returned for an unknown operation or when an entry is entered while busy.
inline constexpr uint16_t kFmRefused = 0xFFFF;

/// The control entry: 0 when done.
uint16_t fmControl(int operation);
/// The message entry: note-off 0x80 + channel (note, velocity), note-on
/// 0x90 + channel (note, velocity; 0 is a note-off), program change 0xC0 +
/// channel (program). Other messages are ignored. 0 when done.
uint16_t fmMessage(uint8_t status, uint8_t data1, uint8_t data2);

/// The built-in bank: 11 bytes per instrument in the order of the Sound
/// Blaster instrument data (characteristic, scaling/level, attack/decay,
/// sustain/release, wave select: modulator then carrier; feedback/connection).
extern const uint8_t kInstrumentBank[16][11];
/// F-numbers of the 12 semitones from C.
extern const uint16_t kFNumbers[12];
/// Register offsets of the modulator operators of voices 0..8; each carrier is its modulator + 3.
extern const uint8_t kModulatorOffset[9];

/// The carrier's total-level value for an instrument level byte (key
/// scaling bits kept) and a note-on velocity.
uint8_t carrierLevel(uint8_t scalingLevel, uint8_t velocity);
/// Block and F-number of a MIDI note, as written to registers 0xB0 (bits
/// 0..4, without the key-on bit) and 0xA0.
void notePitch(uint8_t note, uint8_t& block, uint16_t& fnumber);

/// Register writes go to the card's ports (index at base + 8, data at
/// base + 9, with the chip's waits) unless a writer is set: tests watch them.
using OplWriter = void (*)(uint8_t reg, uint8_t value);
void setOplWriter(OplWriter writer);

/// What a voice is doing, for tests and benchmarks.
enum class VoiceState : uint8_t { Unused, Sounding, Released };
struct VoiceInfo {
    VoiceState state;
    int channel;  // the channel whose instrument it holds, -1 for none
    uint8_t note;
};
VoiceInfo fmVoice(int voice);

}  // namespace music
