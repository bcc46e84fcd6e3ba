// The resident player's work in one process, for tests, benchmarks and the
// song renderer: a machine with the virtual clock and a sound card, the
// player started on song data held in memory as an installing MELODRIX
// starts it, and ticks as the resident program runs them (the card renders
// up to the tick, then the tick handler acts).
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "music/control_block.h"
#include "music/player.h"
#include "pc/machine.h"
#include "pc/resident.h"
#include "pc/soundcard.h"

namespace velmora::test {

/// The song data of a .SYP file (after its 84-byte header); empty when the
/// file is missing or not a song.
inline std::vector<uint8_t> readSongData(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), {});
    if (file.size() <= 84 || file[0] != 'T' || file[1] != 'Q' || file[2] != 'Z') return {};
    return std::vector<uint8_t>(file.begin() + 84, file.end());
}

class OfflinePlayer {
public:
    /// `profileWords` are added to clock=virtual (audio=wav:PATH, say).
    OfflinePlayer(std::vector<uint8_t> songData, const pc::SoundBackends& backends, const std::string& profileWords = "")
        : song_(std::move(songData)), machine_(makeMachine(profileWords)) {
        pc::installMachine(&machine_);
        pc::soundCardDetach();
        pc::setSoundBackends(backends);
        music::resetPlayer();
        music::controlBlock = &block;
        music::songBuffer = song_.data();
        music::songBufferSize = static_cast<uint16_t>(song_.size());
        music::playEnabled = 1;
    }
    ~OfflinePlayer() {
        pc::soundCardDetach();
        pc::installMachine(nullptr);
        music::resetPlayer();
    }
    OfflinePlayer(const OfflinePlayer&) = delete;
    OfflinePlayer& operator=(const OfflinePlayer&) = delete;

    void start(int16_t volume, int16_t repeat) {
        music::startSong(volume, repeat);
        music::volumeDefault = volume;
        music::repeatDefault = static_cast<uint8_t>(repeat);
    }
    void tick() {
        pc::soundCardRenderTo(machine_, pc::timerTickNs(next_++));
        music::timerTick();
    }
    /// Machine time of the last tick.
    uint64_t lastTickNs() const { return next_ > 1 ? pc::timerTickNs(next_ - 1) : 0; }
    bool finished() const { return music::playFinished != 0; }
    std::vector<uint8_t>& song() { return song_; }
    pc::Machine& machine() { return machine_; }

    music::PlayerControlBlock block{};

private:
    static pc::Machine makeMachine(const std::string& words) {
        pc::Profile profile;
        profile.applyWords("clock=virtual " + words);
        return pc::Machine::create(profile);
    }

    std::vector<uint8_t> song_;
    pc::Machine machine_;
    uint64_t next_ = 1;
};

}  // namespace velmora::test
