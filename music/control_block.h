// What the resident player and its clients share: the control block beside
// the signature in the player's timer handler, its command bytes, the song
// file's fixed header, and the four words of the sound card settings.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace music {

inline constexpr char kSignature[] = "PLOVRIKA->";  // 10 characters, no terminator in the block
inline constexpr size_t kSignatureBytes = 10;
/// The block lies this far from the handler entry the vector points to.
inline constexpr size_t kBlockOffset = 18;
inline constexpr size_t kBlockBytes = 25;
/// Where the installing player puts the song buffer, from the handler entry.
inline constexpr uint16_t kBufferOffset = 64;
/// In the handler image past the block, from the handler entry: the length
/// of the song data last loaded into the buffer, a little-endian word. Whoever
/// loads a song writes it, and zeroes the buffer past the song, while
/// CMD_LOADING stands; the player reads no further than that length.
inline constexpr size_t kSongLengthOffset = 44;
static_assert(kSongLengthOffset >= kBlockOffset + kBlockBytes && kSongLengthOffset + 2 <= kBufferOffset);
/// Also past the block: who is loading a song, three 32-bit words (process
/// id, start time low and high), written before CMD_LOADING. A loader killed
/// while CMD_LOADING stands is found gone by the player, which then drops
/// the load instead of holding its song for good.
inline constexpr size_t kLoaderOffset = 48;
static_assert(kLoaderOffset >= kSongLengthOffset + 2 && kLoaderOffset + 12 <= kBufferOffset && kLoaderOffset % 4 == 0);

inline constexpr uint8_t CMD_NONE = 0x00;
inline constexpr uint8_t CMD_LOADING = 0x58;  // 'X'
inline constexpr uint8_t CMD_RESTART = 0x78;  // 'x'
inline constexpr uint8_t CMD_STOP = 0x57;     // 'W'
inline constexpr uint8_t CMD_FINISH = 0x5A;   // 'Z'
inline constexpr uint8_t CMD_REPEAT = 0x52;   // 'R'
inline constexpr uint8_t CMD_VOLUME = 0x56;   // 'V'
/// Left in the command byte by a finished player that has begun to remove
/// itself: a song change that comes later must not load into it.
inline constexpr uint8_t kPlayerLeaving = 0xFF;

/// The 25-byte control block (words little-endian, as on the PC). Fields
/// that the player and a client may touch at the same moment are read and
/// written through the accessors below.
struct PlayerControlBlock {
    char signature[10];
    uint8_t zero;
    uint8_t command;
    uint16_t bufferOffset;   // from the handler entry
    uint16_t bufferSegment;  // 0: the handler's own image
    uint16_t bufferSize;
    int16_t volume;  // 0..255, -1 keeps the present volume
    int16_t repeat;  // 1 on, 0 off, -1 keeps the present setting
    uint8_t unused[3];
};
static_assert(offsetof(PlayerControlBlock, command) == 11 && offsetof(PlayerControlBlock, bufferOffset) == 12 &&
              offsetof(PlayerControlBlock, bufferSize) == 16 && offsetof(PlayerControlBlock, volume) == 18 &&
              offsetof(PlayerControlBlock, repeat) == 20 && offsetof(PlayerControlBlock, unused) == 22);

inline uint8_t loadCommand(PlayerControlBlock* b) { return std::atomic_ref<uint8_t>(b->command).load(); }
inline void storeCommand(PlayerControlBlock* b, uint8_t c) { std::atomic_ref<uint8_t>(b->command).store(c); }
/// Clears the command byte if it still holds `handled`; false when a client
/// has written another command since, which then stays for the player.
inline bool clearCommandIf(PlayerControlBlock* b, uint8_t handled) {
    return std::atomic_ref<uint8_t>(b->command).compare_exchange_strong(handled, CMD_NONE);
}
/// A client's command, written unless the player has begun to leave (false:
/// nothing was written, and the player is gone shortly). A command written
/// before the player acted on the last one replaces it.
inline bool postCommand(PlayerControlBlock* b, uint8_t c) {
    std::atomic_ref<uint8_t> command(b->command);
    uint8_t seen = command.load();
    do {
        if (seen == kPlayerLeaving) return false;
    } while (!command.compare_exchange_weak(seen, c));
    return true;
}
/// A finished player's claim to leave: false while a song change is being
/// loaded (CMD_LOADING) or waits to be played (CMD_RESTART), which keep it.
inline bool claimLeaving(PlayerControlBlock* b) {
    std::atomic_ref<uint8_t> command(b->command);
    uint8_t seen = command.load();
    do {
        if (seen == CMD_LOADING || seen == CMD_RESTART) return false;
    } while (!command.compare_exchange_weak(seen, kPlayerLeaving));
    return true;
}
inline int16_t loadVolume(PlayerControlBlock* b) { return std::atomic_ref<int16_t>(b->volume).load(); }
inline void storeVolume(PlayerControlBlock* b, int16_t v) { std::atomic_ref<int16_t>(b->volume).store(v); }
inline int16_t loadRepeat(PlayerControlBlock* b) { return std::atomic_ref<int16_t>(b->repeat).load(); }
inline void storeRepeat(PlayerControlBlock* b, int16_t v) { std::atomic_ref<int16_t>(b->repeat).store(v); }

/// .SYP files: the magic, then song data from this offset on.
inline constexpr char kSongMagic[] = "TQZ";
inline constexpr long kSongHeaderBytes = 84;
inline constexpr uint16_t kMaxSongBytes = 60000;
inline constexpr int kTrackEntries = 6;
inline constexpr int kTrackEntryBytes = 6;

/// SOUND.CFG: four 16-bit words.
struct SoundCardSettings {
    uint16_t basePort = 0x220;
    uint16_t irq = 0;
    uint16_t dma = 1;
    uint16_t cardType = 1;
    uint16_t mixerPort = 0x220;
};

}  // namespace music
