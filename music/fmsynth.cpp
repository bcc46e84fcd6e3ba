/*
 * Plays MIDI channel messages on an OPL2 chip with nine melodic voices, driven through the two
 * entry points fmControl and fmMessage. A busy flag turns away a call that arrives while another
 * is running, so only one call at a time changes the voice table and writes registers. A note-on
 * picks a voice, loads the channel's instrument only when that voice holds another channel's, then
 * sets the carrier level from the velocity and keys the voice on with its block and F-number. Each
 * voice remembers its channel, note and key byte, so a note-off can find it and key it off at the
 * same pitch. Register writes go to the card's ports, or to a writer installed for tests.
 */
#include "music/fmsynth.h"

#include "music/player.h"

namespace music {

// Each row is chosen through gProgram; loadInstrument writes bytes 0..9 as modulator/carrier pairs
// and byte 10 to register 0xC0 + voice.
const uint8_t kInstrumentBank[16][11] = {
    {0x21, 0x21, 0xD1, 0x07, 0xA3, 0xA4, 0x46, 0x25, 0x00, 0x00, 0x0A},
    {0x22, 0x22, 0x0F, 0x0F, 0xF6, 0xF6, 0x95, 0x36, 0x00, 0x00, 0x0A},
    {0xE1, 0xE1, 0x00, 0x00, 0x44, 0x54, 0x24, 0x34, 0x02, 0x02, 0x07},
    {0xA5, 0xB1, 0xD2, 0x80, 0x81, 0xF1, 0x03, 0x05, 0x00, 0x00, 0x02},
    {0x71, 0x22, 0xC5, 0x05, 0x6E, 0x8B, 0x17, 0x0E, 0x00, 0x00, 0x02},
    {0x32, 0x21, 0x16, 0x80, 0x73, 0x75, 0x24, 0x57, 0x00, 0x00, 0x0E},
    {0x01, 0x11, 0x4F, 0x00, 0xF1, 0xD2, 0x53, 0x74, 0x00, 0x00, 0x06},
    {0x07, 0x12, 0x4F, 0x00, 0xF2, 0xF2, 0x60, 0x72, 0x00, 0x00, 0x08},
    {0x31, 0xA1, 0x1C, 0x80, 0x51, 0x54, 0x03, 0x67, 0x00, 0x00, 0x0E},
    {0x31, 0xA1, 0x1C, 0x80, 0x41, 0x92, 0x0B, 0x3B, 0x00, 0x00, 0x0E},
    {0x31, 0x16, 0x87, 0x80, 0xA1, 0x7D, 0x11, 0x43, 0x00, 0x00, 0x08},
    {0x30, 0xB1, 0xC8, 0x80, 0xD5, 0x61, 0x19, 0x1B, 0x00, 0x00, 0x0C},
    {0xF1, 0x21, 0x01, 0x0D, 0x97, 0xF1, 0x17, 0x18, 0x00, 0x00, 0x08},
    {0x32, 0x16, 0x87, 0x80, 0xA1, 0x7D, 0x10, 0x33, 0x00, 0x00, 0x08},
    {0x01, 0x12, 0x4F, 0x00, 0x71, 0x52, 0x53, 0x7C, 0x00, 0x00, 0x0A},
    {0x02, 0x03, 0x8D, 0x03, 0xD7, 0xF5, 0x37, 0x18, 0x00, 0x00, 0x04},
};

// Indexed by note % 12 in notePitch; the octave goes into the block instead.
const uint16_t kFNumbers[12] = {0x157, 0x16B, 0x181, 0x198, 0x1B0, 0x1CA, 0x1E5, 0x202, 0x220, 0x241, 0x263, 0x287};

// Indexed by voice number; for voice 4 the modulator is at offset 0x09 and the carrier at 0x0C.
const uint8_t kModulatorOffset[9] = {0x00, 0x01, 0x02, 0x08, 0x09, 0x0A, 0x10, 0x11, 0x12};

namespace {

constexpr int kVoices = 9;
constexpr int kChannels = 16;
// The emulated chip takes every write at once; the waits are kept short,
// the data wait seven times the index wait.
constexpr int kIndexWait = 64;
constexpr int kDataWait = 7 * kIndexWait;

// Mirrors what was last written for one chip voice, so notes can be matched and instruments reused
// without reading the chip.
struct Voice {
    VoiceState state = VoiceState::Unused;
    int channel = -1;    // whose instrument is loaded; -1 none
    uint8_t note = 0;
    uint8_t keyByte = 0;  // register 0xB0 bits without key-on: F-number high bits and block
};

// Used until FM_INIT copies the configured base port.
uint16_t gBasePort = 0x220;
// Set for the whole of each entry call; a call made while it is set is refused rather than
// interleaving register writes and voice changes.
bool gBusy = false;
// The bank row for each MIDI channel, kept to 0..15 by programChange.
uint8_t gProgram[kChannels] = {};
Voice gVoices[kVoices];
OplWriter gWriter = nullptr;

void ioWait(int iterations) {
    // The empty volatile asm keeps the loop from being removed, so the delay lasts at least this
    // many iterations.
    for (int i = 0; i < iterations; ++i) __asm__ __volatile__("");
}

// With a writer installed, the write goes only to it and no port is touched.
void writeRegister(uint8_t reg, uint8_t value) {
    if (gWriter != nullptr) {
        gWriter(reg, value);
        return;
    }
    pc::outPort(static_cast<uint16_t>(gBasePort + 8), reg);
    ioWait(kIndexWait);
    pc::outPort(static_cast<uint16_t>(gBasePort + 9), value);
    ioWait(kDataWait);
}

// Writes the stored pitch bits without the key-on bit, so the note releases at its own pitch; a
// voice already Released or Unused keeps its state.
void keyOff(int v) {
    writeRegister(static_cast<uint8_t>(0xB0 + v), gVoices[v].keyByte);
    if (gVoices[v].state == VoiceState::Sounding) gVoices[v].state = VoiceState::Released;
}

// Writes five register groups for both operators of voice v, e.g. for voice 4 registers 0x29 and
// 0x2C first and 0xE9 and 0xEC last, then feedback/connection, and records the channel so later
// notes can skip the reload.
void loadInstrument(int v, int channel) {
    const uint8_t* ins = kInstrumentBank[gProgram[channel]];
    const uint8_t mod = kModulatorOffset[v];
    const uint8_t car = static_cast<uint8_t>(mod + 3);
    for (int i = 0; i < 5; ++i) {
        static constexpr uint8_t kBase[5] = {0x20, 0x40, 0x60, 0x80, 0xE0};
        writeRegister(static_cast<uint8_t>(kBase[i] + mod), ins[2 * i]);
        writeRegister(static_cast<uint8_t>(kBase[i] + car), ins[2 * i + 1]);
    }
    writeRegister(static_cast<uint8_t>(0xC0 + v), ins[10]);
    gVoices[v].channel = channel;
}

void allNotesOff() {
    for (int v = 0; v < kVoices; ++v) keyOff(v);
}

void reset() {
    // Keys are released on the chip before the table is cleared, because a cleared voice no longer
    // holds the pitch bits keyOff writes.
    allNotesOff();
    writeRegister(0xBD, 0xC0);  // melodic mode: nine voices, no rhythm section
    for (uint8_t& p : gProgram) p = 0;
    // Channel -1 in every voice makes the next note on any channel reload its instrument.
    for (Voice& v : gVoices) v = Voice{};
    writeRegister(0x08, 0x00);
}

// Prefers a released voice that already holds this channel's instrument, then an unused one, then
// any released one.
int chooseVoice(int channel) {
    for (int v = 0; v < kVoices; ++v)
        if (gVoices[v].state == VoiceState::Released && gVoices[v].channel == channel) return v;
    for (int v = 0; v < kVoices; ++v)
        if (gVoices[v].state == VoiceState::Unused) return v;
    for (int v = 0; v < kVoices; ++v)
        if (gVoices[v].state == VoiceState::Released) return v;
    // With all nine voices sounding, voice 0 is taken from its note.
    keyOff(0);
    return 0;
}

// Keys off only the first sounding voice with this channel and note, so two identical notes need
// two note-offs.
void noteOff(int channel, uint8_t note) {
    for (int v = 0; v < kVoices; ++v) {
        if (gVoices[v].state == VoiceState::Sounding && gVoices[v].channel == channel && gVoices[v].note == note) {
            keyOff(v);
            return;
        }
    }
}

void noteOn(int channel, uint8_t note, uint8_t velocity) {
    // A note-on with velocity 0 acts as a note-off.
    if (velocity == 0) {
        noteOff(channel, note);
        return;
    }
    const int v = chooseVoice(channel);
    // A voice already holding this channel keeps its registers; program changes reload or free
    // such voices, so its instrument is current.
    if (gVoices[v].channel != channel) loadInstrument(v, channel);
    const uint8_t car = static_cast<uint8_t>(kModulatorOffset[v] + 3);
    // Byte 3 is the carrier's scaling/level byte of the channel's instrument.
    writeRegister(static_cast<uint8_t>(0x40 + car), carrierLevel(kInstrumentBank[gProgram[channel]][3], velocity));
    uint8_t block = 0;
    uint16_t fnum = 0;
    notePitch(note, block, fnum);
    Voice& voice = gVoices[v];
    // For block 4 and F-number 0x157 this is 0x10 | 0x01 = 0x11, and the key-on write below sends
    // 0x31.
    voice.keyByte = static_cast<uint8_t>(block << 2 | fnum >> 8);
    voice.note = note;
    voice.state = VoiceState::Sounding;
    writeRegister(static_cast<uint8_t>(0xA0 + v), static_cast<uint8_t>(fnum & 0xFF));
    // Setting 0x20 keys the voice on; the F-number low byte is written first so the key starts at
    // the new pitch.
    writeRegister(static_cast<uint8_t>(0xB0 + v), static_cast<uint8_t>(0x20 | voice.keyByte));
}

void programChange(int channel, uint8_t program) {
    // Sounding voices of the channel get the new instrument at once, and released ones are freed
    // so the next note reloads it.
    gProgram[channel] = program & 0x0F;  // the bank has 16 instruments
    for (int v = 0; v < kVoices; ++v) {
        if (gVoices[v].channel != channel) continue;
        if (gVoices[v].state == VoiceState::Sounding) {
            loadInstrument(v, channel);
        } else if (gVoices[v].state == VoiceState::Released) {
            gVoices[v].state = VoiceState::Unused;
            gVoices[v].channel = -1;
        }
    }
}

}  // namespace

uint8_t carrierLevel(uint8_t scalingLevel, uint8_t velocity) {
    const int tl = scalingLevel & 0x3F;
    // Velocity is forced into 128..255, so the level falls between tl and 63; for 0x47 (tl 7),
    // velocity 127 gives 63 - 56*255/256 = 8 and returns 0x48, velocity 1 gives 63 - 28 = 35,
    // returned as 0x63.
    const int level = 63 - (63 - tl) * (velocity | 0x80) / 256;
    return static_cast<uint8_t>((scalingLevel & 0xC0) | level);
}

void notePitch(uint8_t note, uint8_t& block, uint16_t& fnumber) {
    if (note >= 120) {  // above the chip's range: the top note of block 7
        block = 7;
        fnumber = kFNumbers[11];
        return;
    }
    // Note 60 gives block 4 and kFNumbers[0]; notes 0..23 all get block 0 and notes 108..119 get
    // block 7, because the block is clamped.
    block = static_cast<uint8_t>(std::clamp(note / 12 - 1, 0, 7));
    fnumber = kFNumbers[note % 12];
}

uint16_t fmControl(int operation) {
    // A refused call changes nothing and leaves the flag as it was.
    if (gBusy) return kFmRefused;
    gBusy = true;
    uint16_t result = 0;
    switch (operation) {
        case FM_INIT:
            // The base port has to be in soundCardSettings before FM_INIT; the other operations
            // keep the port already set.
            gBasePort = soundCardSettings.basePort;
            writeRegister(0x01, 0x20);  // waveform select enabled
            writeRegister(0x08, 0x40);
            writeRegister(0xBD, 0xC0);
            reset();
            break;
        case FM_ALL_NOTES_OFF:
            allNotesOff();
            break;
        case FM_RESET:
            reset();
            break;
        default:
            result = kFmRefused;
    }
    gBusy = false;
    return result;
}

// Returns 0 for any status that is not refused, including those it ignores.
uint16_t fmMessage(uint8_t status, uint8_t data1, uint8_t data2) {
    if (gBusy) return kFmRefused;
    gBusy = true;
    // The low nibble of the status byte selects one of the 16 channels.
    const int channel = status & 0x0F;
    switch (status & 0xF0) {
        case 0x80:
            noteOff(channel, data1);
            break;
        case 0x90:
            noteOn(channel, data1, data2);
            break;
        case 0xC0:
            programChange(channel, data1);
            break;
        default:
            break;
    }
    gBusy = false;
    return 0;
}

// Passing nullptr sends writes to the card's ports again.
void setOplWriter(OplWriter writer) { gWriter = writer; }

// Gives the voice's state, channel and note as they were last recorded, not read from the chip.
VoiceInfo fmVoice(int voice) {
    const Voice& v = gVoices[voice];
    return {v.state, v.channel, v.note};
}

}  // namespace music
