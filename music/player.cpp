#include "music/player.h"

#include "music/fmsynth.h"
#include "pc/resident.h"

namespace music {

TrackState trackStates[kTrackSlots];
uint16_t playEnabled = 0;
uint8_t playFinished = 0;
uint8_t repeatNow = 0;
uint8_t repeatDefault = 0;
int16_t volumeDefault = 255;
SoundCardSettings soundCardSettings;
PlayerControlBlock* controlBlock = nullptr;
uint8_t* songBuffer = nullptr;
uint16_t songBufferSize = 0;
const uint8_t* songLength = nullptr;
uint8_t* loaderMark = nullptr;

namespace {

constexpr int kPlayedSlots = 6;

MidiOut gMidiOut = fmMessage;
// The song as it was when it last (re)started: playback reads only this.
uint8_t gSong[kMaxSongBytes];
uint16_t gSongBytes = 0;

// The song as loaded: no byte past its recorded length, whatever the
// buffer holds beyond it.
void takeSong() {
    uint16_t bytes = songBuffer != nullptr ? std::min<uint16_t>(songBufferSize, kMaxSongBytes) : 0;
    if (songLength != nullptr)
        bytes = std::min<uint16_t>(bytes, static_cast<uint16_t>(songLength[0] | songLength[1] << 8));
    gSongBytes = bytes;
    if (gSongBytes > 0) std::memcpy(gSong, songBuffer, gSongBytes);
}

// A byte of the song, or -1 outside it.
int songByte(uint32_t pos) { return pos < gSongBytes ? gSong[pos] : -1; }
uint16_t songWord(uint32_t pos) {
    const int lo = songByte(pos), hi = songByte(pos + 1);
    return lo < 0 || hi < 0 ? 0 : static_cast<uint16_t>(lo | hi << 8);
}
// Notes are 2..127: a byte that reads as a signed value greater than 1.
bool isNote(int b) { return b >= 2 && b <= 127; }

uint16_t entryOffset(int i) { return songWord(static_cast<uint32_t>(i * kTrackEntryBytes)); }
uint16_t entryChannel(int i) { return songWord(static_cast<uint32_t>(i * kTrackEntryBytes + 2)); }
int16_t entryLevel(int i) { return static_cast<int16_t>(songWord(static_cast<uint32_t>(i * kTrackEntryBytes + 4))); }

uint8_t pendingCommand() { return controlBlock != nullptr ? loadCommand(controlBlock) : CMD_NONE; }
// Clears the command just handled, unless a client has sent another since.
void clearCommand(uint8_t handled) {
    if (controlBlock != nullptr) clearCommandIf(controlBlock, handled);
}

// A load whose loader has died (killed before it finished) never ends by
// itself: it is dropped, and the song that was playing goes on from the
// player's own copy, as if the change had not been asked for.
uint8_t commandPastDeadLoader() {
    const uint8_t command = pendingCommand();
    if (command != CMD_LOADING || loaderMark == nullptr) return command;
    if (pc::processLives(pc::loadProcessMark(loaderMark))) return command;
    clearCommand(CMD_LOADING);
    return pendingCommand();
}

void noteOn(const TrackState& t, int note) {
    gMidiOut(static_cast<uint8_t>(0x90 | (t.midiChannel & 0x0F)), static_cast<uint8_t>(note),
             static_cast<uint8_t>(t.velocity & 0xFF));
}
void noteOff(const TrackState& t, int note) {
    gMidiOut(static_cast<uint8_t>(0x80 | (t.midiChannel & 0x0F)), static_cast<uint8_t>(note),
             static_cast<uint8_t>(t.velocity & 0xFF));
}

void setSlot(int i, int16_t volume) {
    TrackState& t = trackStates[i];
    const uint16_t offset = entryOffset(i);
    t.trackStart = t.onCursor = offset;
    t.offCursor = 0;
    t.midiChannel = entryChannel(i);
    t.velocity = trackVelocity(entryLevel(i), volume);
    t.ticksLeft = 0;
    t.sounding = false;
    t.ended = offset >= gSongBytes;  // an offset outside the data: nothing to play
}

// Note-offs for the group that sounds, the notes from offCursor on. The
// track says itself whether that group sounds: comparing the cursors
// cannot tell for a track of one group, whose cursors always meet.
void silenceTrack(const TrackState& t) {
    if (t.trackStart == 0 || t.offCursor == 0 || !t.sounding) return;
    for (uint32_t p = t.offCursor; isNote(songByte(p)); ++p) noteOff(t, songByte(p));
}

// The stream ran off the data while a group was being struck: release
// what sounds, play no more.
void endTrack(TrackState& t) {
    t.sounding = true;
    silenceTrack(t);
    t.sounding = false;
    t.ended = true;
}

}  // namespace

void setMidiOut(MidiOut out) { gMidiOut = out != nullptr ? out : fmMessage; }

void resetPlayer() {
    for (TrackState& t : trackStates) t = TrackState{};
    playEnabled = 0;
    playFinished = 0;
    repeatNow = repeatDefault = 0;
    volumeDefault = 255;
    soundCardSettings = SoundCardSettings{};
    controlBlock = nullptr;
    songBuffer = nullptr;
    songBufferSize = 0;
    songLength = nullptr;
    loaderMark = nullptr;
    gSongBytes = 0;
}

void synthSetup() {
    fmControl(FM_INIT);
    for (int c = 0; c < 16; ++c) gMidiOut(static_cast<uint8_t>(0xC0 | c), static_cast<uint8_t>(c), 0);
}

uint16_t trackVelocity(int16_t level, int16_t volume) {
    const int attenuation = std::max(0, 255 - volume);
    return static_cast<uint16_t>(std::max(0, level - attenuation));
}

void startSong(int16_t volume, int16_t repeat) {
    if (playEnabled != 1) return;
    repeatNow = static_cast<uint8_t>(repeat);
    playEnabled = 0;
    takeSong();
    fmControl(FM_ALL_NOTES_OFF);
    synthSetup();
    int i = 0;
    for (; i < kPlayedSlots && entryOffset(i) != 0; ++i) setSlot(i, volume);
    for (; i < kPlayedSlots; ++i) trackStates[i].trackStart = 0;
    playEnabled = 1;
}

void restartSong(int16_t volume, int16_t repeat) {
    repeatNow = repeat == -1 ? repeatDefault : static_cast<uint8_t>(repeat & 0xFF);
    repeatDefault = repeatNow;
    if (volume == -1) volume = volumeDefault;
    volumeDefault = volume;
    takeSong();
    fmControl(FM_RESET);
    for (int c = 0; c < 16; ++c) gMidiOut(static_cast<uint8_t>(0xC0 | c), static_cast<uint8_t>(c), 0);
    for (int i = 0; i < kPlayedSlots; ++i) {
        if (entryOffset(i) != 0) setSlot(i, volume);
        else trackStates[i].trackStart = 0;
        trackStates[i].offCursor = 0;
    }
    if (playFinished == 1) {
        playFinished = 0;
        playEnabled = 1;
    }
}

void applyVolume(int16_t volume) {
    if (volume == -1) volume = volumeDefault;
    volumeDefault = volume;
    silenceSounding();
    for (int i = 0; i < kPlayedSlots; ++i)
        if (entryOffset(i) != 0) trackStates[i].velocity = trackVelocity(entryLevel(i), volume);
}

bool playbackStep() {
    int active = 0, ended = 0;
    for (int i = 0; i < kPlayedSlots && trackStates[i].trackStart != 0; ++i) {
        TrackState& t = trackStates[i];
        ++active;
        if (t.ended) {
            ++ended;
            continue;
        }
        if (t.ticksLeft == 0) {
            if (t.offCursor != 0) {
                uint32_t p = t.offCursor;
                int b = songByte(p);
                for (; isNote(b); b = songByte(++p)) noteOff(t, b);
                t.sounding = false;
                if (b < 0) {  // its notes are off already
                    t.ended = true;
                    ++ended;
                    continue;
                }
                p += 2;  // past the terminator and the duration
                t.offCursor = static_cast<uint16_t>(std::min<uint32_t>(p, 0xFFFF));
                if (const uint8_t command = pendingCommand(); command != CMD_NONE) {
                    switch (command) {
                        case CMD_STOP:  // sent during this tick: timerTick() sees the others
                            clearCommand(command);
                            return true;
                        case CMD_FINISH:
                            repeatNow = 0;
                            break;
                        case CMD_REPEAT:
                            repeatNow = 1;
                            break;
                        case CMD_VOLUME:
                            applyVolume(loadVolume(controlBlock));
                            break;
                        default:  // unknown bytes are cleared without effect
                            break;
                    }
                    clearCommand(command);
                }
                if (songByte(t.offCursor) == 2) {  // end of the track
                    t.offCursor = t.trackStart;
                    if (repeatNow == 0) return true;
                }
            } else {
                t.offCursor = t.trackStart;
            }
            uint32_t p = t.onCursor;
            int b = songByte(p);
            for (; isNote(b); b = songByte(++p)) noteOn(t, b);
            const int duration = songByte(p + 1);
            if (b < 0 || duration < 0) {
                endTrack(t);
                ++ended;
                continue;
            }
            t.sounding = true;
            t.ticksLeft = static_cast<uint16_t>(static_cast<int8_t>(duration));
            p += 2;
            t.onCursor = songByte(p) == 2 ? t.trackStart : static_cast<uint16_t>(std::min<uint32_t>(p, 0xFFFF));
        }
        --t.ticksLeft;
    }
    // A song with no track left to play stops, rather than keep a silent
    // player resident: every track has ended, or it had none to begin with.
    return ended == active;
}

void silenceSounding() {
    for (int i = 0; i < kPlayedSlots && trackStates[i].trackStart != 0; ++i)
        if (!trackStates[i].ended) silenceTrack(trackStates[i]);
}

void timerTick() {
    if (playEnabled == 1) {
        playEnabled = 0;
        const uint8_t command = commandPastDeadLoader();
        if (command == CMD_LOADING) {  // a client is writing the buffer: hold everything
            playEnabled = 1;
            return;
        }
        if (command == CMD_RESTART) {
            restartSong(loadVolume(controlBlock), loadRepeat(controlBlock));
            clearCommand(CMD_RESTART);
        }
        // A stop acts now, not at the next group boundary: a song with no
        // playable track has none, and a long group would hold it for minutes.
        if (command == CMD_STOP || playbackStep()) {
            if (command == CMD_STOP) clearCommand(CMD_STOP);
            silenceSounding();
            playFinished = 1;
            return;
        }
        playEnabled = 1;
    } else if (playFinished == 1 && commandPastDeadLoader() == CMD_RESTART) {
        playFinished = 0;
        playEnabled = 1;
    }
}

// A finished player leaves, unless a song change has begun to load
// (CMD_LOADING) or waits to be played (CMD_RESTART): the next tick revives
// the player for it. Once the player has claimed its leave in the command
// byte, a song change that comes later finds it leaving and starts a new
// player instead of loading into this one.
void dosIdle() {
    if (playFinished != 1 || !pc::vectorIsOurs()) return;
    if (controlBlock != nullptr && !claimLeaving(controlBlock)) return;
    pc::removeResident();
}

}  // namespace music
