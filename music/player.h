// Song playback in the resident player: the per-track state, the playback
// step that every timer tick runs, the start, restart and volume routines,
// and the player's timer-tick and idle handlers.
//
// Songs come from the buffer in the player's handler image, where clients
// load them. The player takes a private copy of the song whenever it starts:
// the length the loader recorded beside the block, within the buffer size
// the player chose itself. Every read stays within that copy: a track table
// entry that points outside it, or an event stream that runs off its end,
// ends that track (its sounding notes are released and it plays no more).
// A song with no track left to play stops, as one that reached its end
// does, and the player then leaves. Command bytes and values from the
// control block are checked before they act.
#pragma once

#include <cstdint>

#include "music/control_block.h"

namespace music {

inline constexpr int kTrackSlots = 11;  // room for 11, the first 6 used

struct TrackState {
    uint16_t trackStart;  // the track's first group; 0 = slot not in use
    uint16_t onCursor;    // the next group to start
    uint16_t offCursor;   // the group now sounding; 0 = nothing has sounded yet
    uint16_t ticksLeft;   // ticks until the sounding group ends (wrapping)
    uint16_t velocity;    // note-on velocity after volume attenuation; low byte sent
    uint16_t midiChannel; // low 4 bits sent
    bool sounding;        // the group at offCursor has been struck and not yet released
    bool ended;           // the stream left the song data: the track plays no more
};

// The resident state.
extern TrackState trackStates[kTrackSlots];
extern uint16_t playEnabled;
extern uint8_t playFinished;
extern uint8_t repeatNow;
extern uint8_t repeatDefault;
extern int16_t volumeDefault;
extern SoundCardSettings soundCardSettings;
/// The control block and the song buffer in the handler image, the buffer
/// size chosen at installation, and the loaders' length word beside the
/// block (null: the song fills the buffer).
extern PlayerControlBlock* controlBlock;
extern uint8_t* songBuffer;
extern uint16_t songBufferSize;
extern const uint8_t* songLength;
/// The loader's mark beside the block (null: loads are not checked).
extern uint8_t* loaderMark;

/// Where the player's MIDI messages go: the synthesiser's message entry
/// unless tests set another.
using MidiOut = uint16_t (*)(uint8_t status, uint8_t data1, uint8_t data2);
void setMidiOut(MidiOut out);

/// Clears every piece of resident state (a freshly loaded player).
void resetPlayer();

/// FM_INIT, then program c on every MIDI channel c.
void synthSetup();
/// Note-on velocity of a track level at a volume (0..255, 255 full).
uint16_t trackVelocity(int16_t level, int16_t volume);

void startSong(int16_t volume, int16_t repeat);
void restartSong(int16_t volume, int16_t repeat);
void applyVolume(int16_t volume);
/// One tick of every active track; true when it stopped the song.
bool playbackStep();
void silenceSounding();

/// The timer-tick handler and the DOS idle handler of the resident player.
void timerTick();
void dosIdle();

}  // namespace music
