/*
 * Supplies the host's half of the sound card: FM cores that wrap AdPlug's OPL emulators behind
 * OplChip, and audio sinks behind AudioSink that write a WAV file or queue samples on an SDL
 * device. installSoundBackends hands the card two factories, one for the chosen core and
 * makeProfileSink for the output. makeProfileSink builds the sink the profile's audio kind asks
 * for and passes it through withRecording. Every chip here renders mono 16-bit samples at
 * kSoundSampleRate, the same format both sinks take.
 */
#include "pc/host/sound.h"

#include "pc/host/record_sound.h"

#include <SDL.h>
#include <adplug/emuopl.h>
#include <adplug/nemuopl.h>
#include <fcntl.h>
#include <unistd.h>

#include <bit>
#include <cstring>
#include <vector>

namespace pc::host {
namespace {

// WAV stores its header fields and samples little-endian, and both are copied straight from
// memory, so the build stops on any other byte order.
static_assert(std::endian::native == std::endian::little, "WAV samples are written as they lie in memory");

class MameChip final : public OplChip {
public:
    // AdPlug's CEmuopl takes the rate, 16-bit output and stereo, so this asks for 16-bit mono,
    // which is what render's int16_t buffer holds; init resets the chip before the first register
    // write.
    MameChip() : opl_(kSoundSampleRate, true, false) { opl_.init(); }
    void write(uint8_t reg, uint8_t value) override { opl_.write(reg, value); }
    void render(int16_t* out, size_t count) override { opl_.update(out, static_cast<int>(count)); }

private:
    CEmuopl opl_;
};

// Nuked OPL3 makes stereo; in OPL2 mode both sides carry every voice, so
// the two are averaged.
class NukedChip final : public OplChip {
public:
    NukedChip() : opl_(kSoundSampleRate) { opl_.init(); }
    void write(uint8_t reg, uint8_t value) override { opl_.write(reg, value); }
    // The scratch buffer only grows and is reused between calls; it needs two shorts per frame
    // because the core writes interleaved left and right.
    void render(int16_t* out, size_t count) override {
        if (stereo_.size() < count * 2) stereo_.resize(count * 2);
        opl_.update(stereo_.data(), static_cast<int>(count));
        // The sum is taken in int, so two full-scale sides cannot wrap; left 1000 and right 998
        // give 999.
        for (size_t i = 0; i < count; ++i) out[i] = static_cast<int16_t>((stereo_[2 * i] + stereo_[2 * i + 1]) / 2);
    }

private:
    CNemuopl opl_;
    std::vector<short> stereo_;
};

class WavSink final : public AudioSink {
public:
    // The header goes out first with zero sizes, so even a file that never gets a sample is a
    // valid empty WAV.
    explicit WavSink(int fd) : fd_(fd) { writeHeader(); }
    ~WavSink() override { ::close(fd_); }

    void write(const int16_t* samples, size_t count) override {
        const size_t bytes = count * sizeof(int16_t);
        // The sizes advance only after the whole block was written.
        if (::write(fd_, samples, bytes) != static_cast<ssize_t>(bytes)) return;
        dataBytes_ += static_cast<uint32_t>(bytes);
        // The RIFF size is the file length minus its first 8 bytes: the 44-byte header leaves 36,
        // so 2000 samples (4000 bytes) give 4036 at offset 4 and 4000 at offset 40. pwrite leaves
        // the file position at the end, so the next write still appends.
        const uint32_t riff = 36 + dataBytes_;
        (void)!pwrite(fd_, &riff, 4, 4);
        (void)!pwrite(fd_, &dataBytes_, 4, 40);
    }

private:
    void writeHeader() {
        uint8_t h[44];
        auto put16 = [&](int at, uint16_t v) { std::memcpy(h + at, &v, 2); };
        auto put32 = [&](int at, uint32_t v) { std::memcpy(h + at, &v, 4); };
        std::memcpy(h, "RIFF", 4);
        put32(4, 36);
        std::memcpy(h + 8, "WAVEfmt ", 8);
        put32(16, 16);
        put16(20, 1);  // PCM
        put16(22, 1);  // mono
        put32(24, kSoundSampleRate);
        // Byte rate and block alignment follow from one channel of 2-byte samples.
        put32(28, kSoundSampleRate * 2);
        put16(32, 2);
        put16(34, 16);
        std::memcpy(h + 36, "data", 4);
        put32(40, 0);
        (void)!::write(fd_, h, sizeof h);
    }

    int fd_;
    uint32_t dataBytes_ = 0;
};

// Queued SDL audio. The tick that makes the samples runs on the machine
// clock, the device on its own crystal: a small lead of silence absorbs
// the jitter, and a queue grown past half a second is not fed further.
class SdlSink final : public AudioSink {
public:
    explicit SdlSink(SDL_AudioDeviceID dev) : dev_(dev) {
        // A tenth of a second of silence is queued before playback starts, since the device opens
        // paused.
        std::vector<int16_t> lead(kSoundSampleRate / 10, 0);
        SDL_QueueAudio(dev_, lead.data(), static_cast<Uint32>(lead.size() * sizeof(int16_t)));
        SDL_PauseAudioDevice(dev_, 0);
    }
    ~SdlSink() override {
        SDL_CloseAudioDevice(dev_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    void write(const int16_t* samples, size_t count) override {
        // Half a second is kSoundSampleRate × 2 bytes / 2; past that the block is dropped, not
        // queued, which bounds the delay.
        if (SDL_GetQueuedAudioSize(dev_) > kSoundSampleRate * sizeof(int16_t) / 2) return;
        SDL_QueueAudio(dev_, samples, static_cast<Uint32>(count * sizeof(int16_t)));
    }
    void drain() override {
        // Waits at most 200 × 10 ms, two seconds, for the queue to play out.
        for (int i = 0; i < 200 && SDL_GetQueuedAudioSize(dev_) > 0; ++i) SDL_Delay(10);
    }

private:
    SDL_AudioDeviceID dev_;
};

std::unique_ptr<OplChip> makeChosenChip() { return makeOplChip(kChosenOplCore); }

}  // namespace

std::unique_ptr<OplChip> makeOplChip(OplCore core) {
    if (core == OplCore::Nuked) return std::make_unique<NukedChip>();
    return std::make_unique<MameChip>();
}

std::unique_ptr<AudioSink> makeWavSink(const std::string& path) {
    // An existing file is truncated and overwritten.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return nullptr;
    return std::make_unique<WavSink>(fd);
}

std::unique_ptr<AudioSink> makeSdlSink() {
    // Every path out of here either keeps the audio subsystem for SdlSink, whose destructor quits
    // it, or quits it before returning null, so init and quit stay balanced.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
    SDL_AudioSpec want{}, have{};
    want.freq = kSoundSampleRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 1024;
    const SDL_AudioDeviceID dev = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (dev == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    return std::make_unique<SdlSink>(dev);
}

std::unique_ptr<AudioSink> makeProfileSink(const Profile& profile) {
    return withRecording(makeDeviceSink(profile));
}

std::unique_ptr<AudioSink> makeDeviceSink(const Profile& profile) {
    // AudioKind::None falls out of the switch and yields no sink.
    switch (profile.audio) {
        case AudioKind::Wav:
            return makeWavSink(profile.wavPath);
        case AudioKind::Sdl:
            return makeSdlSink();
        case AudioKind::None:
            break;
    }
    return nullptr;
}

void installSoundBackends() { setSoundBackends(SoundBackends{makeChosenChip, makeProfileSink}); }

}  // namespace pc::host
