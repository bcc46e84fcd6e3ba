#include "music/tqlibx.h"

#include "music/player_image.h"
#include "pc/resident.h"

using namespace music;

namespace {

// The player behind the timer-tick vector, found by its signature.
pc::HandlerImage findPlayer() {
    const pc::HandlerImage image = pc::readVector(pc::machine(), pc::kTimerTickInterrupt);
    return hasSignature(image) ? image : pc::HandlerImage{};
}

// A player that has begun to leave refuses commands: it counts as none.
int16_t sendCommand(uint8_t command) {
    PlayerControlBlock* block = tq_in_mem();
    return block != nullptr && postCommand(block, command) ? 0 : 1;
}

}  // namespace

PlayerControlBlock* tq_in_mem() {
    const pc::HandlerImage image = findPlayer();
    return image ? blockOf(image) : nullptr;
}

int16_t tq_play(const char* name, int16_t volume, int16_t repeat) {
    std::string file;
    for (const char* p = name; *p != 0 && *p != '.' && file.size() < 8; ++p) file.push_back(*p);
    file += ".SYP";

    const pc::HandlerImage image = findPlayer();
    if (image) {
        PlayerControlBlock* block = blockOf(image);
        const uint16_t offset = block->bufferOffset;
        const uint16_t size = block->bufferSize;
        storeVolume(block, volume);
        storeRepeat(block, repeat);
        std::FILE* f = pc::fileOpen(file, "rb");
        if (f == nullptr) return 1;
        std::fseek(f, 0, SEEK_END);
        const uint16_t length = static_cast<uint16_t>((std::ftell(f) - kSongHeaderBytes) & 0xFFFF);
        std::fseek(f, 0, SEEK_SET);
        char magic[3] = {};
        const bool isSong = std::fread(magic, 1, 3, f) == 3 && std::memcmp(magic, kSongMagic, 3) == 0;
        // The buffer must also lie inside the player's image, whatever the block says.
        if (!isSong || length > size || offset + size_t{length} > image.bytes) {
            pc::fileClose(f);
            return 1;
        }
        std::fseek(f, kSongHeaderBytes, SEEK_SET);
        const bool loaded = loadSong(image, f, length);
        pc::fileClose(f);
        if (loaded) return 0;
        // The player was leaving: MELODRIX waits until it has gone and installs anew.
    }
    const std::vector<std::string> args = {file, "/V:" + std::to_string(volume), repeat != 0 ? "/R" : " ", "/M", "/A"};
    return pc::spawnProgram("MELODRIX.EXE", args) < 0 ? 1 : 0;
}

int16_t tq_off() {
    PlayerControlBlock* block = tq_in_mem();
    if (block == nullptr) return 1;
    postCommand(block, CMD_STOP);  // refused only by a player already leaving
    // The player removes itself at its next idle call once stopped.
    while (tq_in_mem() != nullptr) {
        while (pc::kbhit()) {
            if (pc::getch() == 0) pc::getch();
        }
    }
    return 0;
}

int16_t tq_finish() { return sendCommand(CMD_FINISH); }

int16_t tq_repeat() { return sendCommand(CMD_REPEAT); }

int16_t tq_volume(int16_t volume) {
    PlayerControlBlock* block = tq_in_mem();
    if (block == nullptr) return 1;
    storeVolume(block, volume);
    return postCommand(block, CMD_VOLUME) ? 0 : 1;
}

int16_t tq_setup(const char* text, int16_t force) {
    std::FILE* f = force == 0 ? pc::fileOpen("SOUND.CFG", "rb") : nullptr;
    if (f == nullptr) {
        if (pc::spawnProgram("SETUP.EXE", {text}) < 0) return 1;
        f = pc::fileOpen("SOUND.CFG", "rb");
        if (f == nullptr) return 1;
    }
    uint8_t words[8] = {};
    const size_t items = std::fread(words, 4, 2, f);
    (void)items;
    pc::fileClose(f);
    const bool noCard = (words[0] | words[1] | words[2] | words[3]) == 0;
    return noCard ? 2 : 0;
}
