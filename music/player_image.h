// The control block of a player as MELODRIX and TQLIBX find it: beside the
// handler entry that the timer-tick vector points to, behind its signature;
// and the song change that both make through it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "music/control_block.h"
#include "pc/resident.h"

namespace music {

inline PlayerControlBlock* blockOf(const pc::HandlerImage& image) {
    return reinterpret_cast<PlayerControlBlock*>(image.entry + kBlockOffset);
}

/// The signature beside the handler entry, compared from its last byte down.
inline bool hasSignature(const pc::HandlerImage& image) {
    if (!image || image.bytes < kBlockOffset + kBlockBytes) return false;
    const uint8_t* sig = image.entry + kBlockOffset;
    for (int i = static_cast<int>(kSignatureBytes) - 1; i >= 0; --i)
        if (sig[i] != static_cast<uint8_t>(kSignature[i])) return false;
    return true;
}

/// Records the length of the song data in the buffer, beside the block.
inline void setSongLength(const pc::HandlerImage& image, uint16_t length) {
    image.entry[kSongLengthOffset] = static_cast<uint8_t>(length);
    image.entry[kSongLengthOffset + 1] = static_cast<uint8_t>(length >> 8);
}

/// Marks this process as the one loading a song into the image.
inline void markLoader(const pc::HandlerImage& image) {
    pc::storeProcessMark(image.entry + kLoaderOffset, pc::thisProcess());
}

/// Loads `length` bytes of song data from `f` (at the song data) into a
/// resident player's buffer, which the caller has checked lies inside the
/// image: CMD_LOADING, one read, the rest of the buffer zeroed and the length
/// recorded, CMD_RESTART. False, with nothing written, when the player has
/// begun to leave.
inline bool loadSong(const pc::HandlerImage& image, std::FILE* f, uint16_t length) {
    PlayerControlBlock* block = blockOf(image);
    const size_t offset = block->bufferOffset;
    const size_t end = std::min(offset + block->bufferSize, image.bytes);
    markLoader(image);
    if (!postCommand(block, CMD_LOADING)) return false;
    const size_t got = std::fread(image.entry + offset, 1, length, f);  // a short read: the song is what arrived
    if (offset + got < end) std::memset(image.entry + offset + got, 0, end - offset - got);
    setSongLength(image, static_cast<uint16_t>(got));
    storeCommand(block, CMD_RESTART);
    return true;
}

}  // namespace music
