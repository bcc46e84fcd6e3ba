// The control block of a player as MELODRIX and TQLIBX find it: beside the
// handler entry that the timer-tick vector points to, behind its signature.
#pragma once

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

}  // namespace music
