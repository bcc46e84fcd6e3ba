// .SYP songs in the resident player: the file taken as an installing
// MELODRIX takes it (magic, data length, the buffer it chooses), the song
// started and played for 4000 timer ticks, with commands of a client
// written into the control block between ticks: loads of the same song as
// TQLIBX makes them, restarts, stops, finishes, repeats and volumes.
// Input: a part of client commands (4 bytes each: ticks to wait, command,
// value), then the .SYP file.
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/harness.h"
#include "music/control_block.h"
#include "music/fmsynth.h"
#include "music/melodrix.h"
#include "music/player.h"

namespace {

void ignoreRegister(uint8_t, uint8_t) {}

constexpr int kTicks = 4000;

// The client's command bytes, by index; the last loads the song anew.
constexpr uint8_t kCommands[] = {music::CMD_RESTART, music::CMD_STOP,    music::CMD_FINISH, music::CMD_REPEAT,
                                 music::CMD_VOLUME,  music::CMD_LOADING, music::CMD_NONE};
constexpr size_t kLoadAgain = sizeof kCommands;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::init();
    const auto parts = fuzz::splitParts(data, size, 2);
    const std::string_view commands = parts[0], file = parts[1];
    // MELODRIX: the magic, and the data length as a 16-bit count.
    if (file.size() < 3 || std::memcmp(file.data(), music::kSongMagic, 3) != 0) return 0;
    const auto length = static_cast<uint16_t>((file.size() - music::kSongHeaderBytes) & 0xFFFF);
    music::MelodrixArgs args;
    uint16_t bufferSize = 0;
    if (!music::melodrixBufferSize(args, length, bufferSize)) return 0;
    std::vector<uint8_t> buffer(bufferSize, 0);
    const std::string_view songData =
        file.size() > size_t{music::kSongHeaderBytes} ? file.substr(music::kSongHeaderBytes) : std::string_view();
    const auto load = [&] {
        const size_t n = std::min<size_t>({songData.size(), length, buffer.size()});
        if (n > 0) std::memcpy(buffer.data(), songData.data(), n);
    };
    load();

    fuzz::freshMachine();
    music::resetPlayer();
    music::setOplWriter(ignoreRegister);
    music::synthSetup();
    music::PlayerControlBlock block{};
    std::memcpy(block.signature, music::kSignature, music::kSignatureBytes);
    block.bufferOffset = music::kBufferOffset;
    block.bufferSize = bufferSize;
    music::controlBlock = &block;
    music::songBuffer = buffer.data();
    music::songBufferSize = bufferSize;
    music::playEnabled = 1;
    music::startSong(args.volume, 0);
    music::volumeDefault = args.volume;

    size_t next = 0;
    int due = 0;
    for (int tick = 0; tick < kTicks; ++tick) {
        while (next + 4 <= commands.size() && tick >= due) {
            const auto* c = reinterpret_cast<const uint8_t*>(commands.data() + next);
            next += 4;
            due = tick + c[0];
            const auto value = static_cast<int16_t>(c[2] | c[3] << 8);
            const size_t which = c[1] % (kLoadAgain + 1);
            if (which == kLoadAgain) {
                // TQLIBX: the song's length must fit the player's buffer.
                if (length > block.bufferSize) continue;
                music::storeVolume(&block, value);
                music::storeRepeat(&block, static_cast<int16_t>(value & 1));
                music::storeCommand(&block, music::CMD_LOADING);
                load();
                music::storeCommand(&block, music::CMD_RESTART);
            } else {
                if (kCommands[which] == music::CMD_VOLUME || kCommands[which] == music::CMD_RESTART)
                    music::storeVolume(&block, value);
                if (kCommands[which] == music::CMD_RESTART)
                    music::storeRepeat(&block, static_cast<int16_t>(value >> 8));
                music::storeCommand(&block, kCommands[which]);
            }
        }
        music::timerTick();
        music::dosIdle();
    }
    music::silenceSounding();
    music::setOplWriter(nullptr);
    music::resetPlayer();
    return 0;
}
