// MELODRIX, the resident music player: its command line, the sound card
// settings and detection, installation as a resident program and the
// control of a resident copy.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "music/control_block.h"

namespace music {

/// What the command line asked for.
struct MelodrixArgs {
    std::string fileArg;  // the first argument that is not a switch nor set-up text
    bool help = false, repeat = false, quit = false, finish = false, messagesOff = false, application = false;
    bool volumeGiven = false, bufferGiven = false, setupGiven = false;
    int16_t volume = 255;     // low 16 bits of the decimal value
    uint16_t bufferSize = 0;  // low 16 bits, above 60000 made 60000
    std::string setupText;    // at most 32 characters
    int setupState = 0;       // 0 none yet, 1 collecting, 2 closed
};

MelodrixArgs parseMelodrixArgs(int argc, const char* const* argv);
/// The song file of a file-name argument: up to its first ".", upper case, ".SYP".
std::string melodrixSongName(std::string_view arg);
/// The song buffer for `dataLength` bytes of song data under the command
/// line's /B: and /A; false when no buffer fits (more than 60000 bytes).
bool melodrixBufferSize(const MelodrixArgs& args, uint16_t dataLength, uint16_t& size);
/// Free heap of the player's 64 KB data segment, which /A raises /B: to:
/// from the heap's top at 0x2400 (the player's data and start-up heap) to
/// its stack at 0xFFF0, less 0x220 bytes kept for the stack, in paragraphs.
inline constexpr uint16_t kFreeHeapBytes = (0xFFF0 - 0x2400 - 0x220) / 16 * 16;

/// Parses a BLASTER value into `settings`: 0 for a usable card, 2 (A), 3 (I)
/// or 4 (D) for the first bad field; values before it are kept.
int parseBlasterValue(std::string_view value, SoundCardSettings& settings);
/// The same for the machine's BLASTER variable; 1 when it is not set.
int readBlasterVariable();
/// Reads the card's settings when BLASTER gives none: the four words of
/// SOUND.CFG (starting the set-up program when it is missing and the
/// command line allows), a short file setting only its whole words.
void readSoundSettings(const MelodrixArgs& a);
/// Bit 2: the FM chip answers; bit 4: the DSP identifies itself.
int detectCard();
/// 0 on success; 1 already playing, 2 no FM chip, 3 the vector is taken.
int setupSound();

/// The program.
int melodrixMain(int argc, char** argv);

}  // namespace music
