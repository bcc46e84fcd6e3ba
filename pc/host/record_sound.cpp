/*
 * Collects the sound of recordings across processes through a temporary directory named by an
 * environment variable. startSoundCollection makes the directory and sets the variable.
 * withRecording wraps each audio sink in a tee that, while the machine's record-sound flag is set,
 * appends time-stamped stretches to a file of its own. The function soundSource returns reads
 * every file back, mixes them onto one track and clips the result to 16 bits. Each stretch is a
 * StretchHeader followed by `count` 16-bit samples. The files are only appended to, so a reader
 * stops at an incomplete last stretch.
 */
#include "pc/host/record_sound.h"

#include <dirent.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace pc::host {
namespace {

// A stretch of samples in a sound file: its machine time and length, then the samples.
struct StretchHeader {
    uint64_t ns;
    uint32_t count;
    uint32_t reserved;
};

class RecordingTee final : public AudioSink {
public:
    RecordingTee(std::unique_ptr<AudioSink> inner, std::string dir) : inner_(std::move(inner)), dir_(std::move(dir)) {}
    ~RecordingTee() override {
        if (fd_ >= 0) ::close(fd_);
    }
    void begin(uint64_t originNs) override {
        originNs_ = originNs;
        if (inner_) inner_->begin(originNs);
    }
    void write(const int16_t* samples, size_t count) override {
        if (inner_) inner_->write(samples, count);
        // The stretch's time comes from the samples played before it, so it is taken before
        // written_ grows; after kSoundSampleRate samples, `at` is originNs_ plus one second.
        const uint64_t at = originNs_ + written_ * 1000000000ULL / kSoundSampleRate;
        written_ += count;
        // Samples are counted even while nothing is recorded, so times stay right when a recording
        // starts later.
        if (!hasMachine() || machine().state().record.sound.load(std::memory_order_relaxed) == 0) return;
        if (fd_ < 0) {
            // One counter for all tees in the process; together with the pid, it gives each tee a
            // file name of its own.
            static int opened = 0;
            const std::string name = dir_ + "/" + std::to_string(getpid()) + "-" + std::to_string(++opened) + ".snd";
            // O_APPEND keeps each stretch at the end of the file; on failure nothing is written,
            // and the next write tries again.
            fd_ = ::open(name.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
            if (fd_ < 0) return;
        }
        const StretchHeader h{at, static_cast<uint32_t>(count), 0};
        (void)!::write(fd_, &h, sizeof h);
        (void)!::write(fd_, samples, count * sizeof(int16_t));
    }
    void drain() override {
        if (inner_) inner_->drain();
    }

private:
    std::unique_ptr<AudioSink> inner_;
    std::string dir_;
    int fd_ = -1;
    uint64_t originNs_ = 0, written_ = 0;
};

// Takes every entry whose name contains ".snd" anywhere, not only at the end.
std::vector<std::string> soundFiles(const std::string& dir) {
    std::vector<std::string> files;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (dirent* e = ::readdir(d))
            if (std::strstr(e->d_name, ".snd") != nullptr) files.push_back(dir + "/" + e->d_name);
        ::closedir(d);
    }
    return files;
}

// Mixes every stretch in the files onto [fromNs, endNs); returns the latest
// machine time any file reaches.
uint64_t mix(const std::string& dir, uint64_t fromNs, std::vector<int32_t>& track) {
    // mix is called again on each pass of soundSource's wait, so the track is rebuilt from zero
    // every time.
    std::fill(track.begin(), track.end(), 0);
    uint64_t reached = 0;
    std::vector<int16_t> samples;
    for (const std::string& name : soundFiles(dir)) {
        const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        StretchHeader h{};
        // A short read of the header or of the samples ends that file, which covers a stretch
        // still being written.
        while (::read(fd, &h, sizeof h) == static_cast<ssize_t>(sizeof h)) {
            samples.resize(h.count);
            const ssize_t bytes = static_cast<ssize_t>(h.count * sizeof(int16_t));
            if (::read(fd, samples.data(), static_cast<size_t>(bytes)) != bytes) break;
            // The end time of the stretch: its start plus its length in nanoseconds.
            reached = std::max<uint64_t>(reached, h.ns + uint64_t{h.count} * 1000000000ULL / kSoundSampleRate);
            // Sample positions on the recording's time line, rounded as the card counts them.
            const int64_t at =
                (static_cast<int64_t>(h.ns) - static_cast<int64_t>(fromNs)) * kSoundSampleRate / 1000000000LL;
            for (uint32_t i = 0; i < h.count; ++i) {
                const int64_t p = at + i;
                // Samples before fromNs or past the track's end are dropped; sums go into int32_t
                // and are clipped only at the end.
                if (p >= 0 && p < static_cast<int64_t>(track.size())) track[static_cast<size_t>(p)] += samples[i];
            }
        }
        ::close(fd);
    }
    return reached;
}

}  // namespace

std::string startSoundCollection() {
    char dir[] = "/tmp/velmora-sound-XXXXXX";
    // On failure the directory is empty, and soundSource then gives no samples.
    if (::mkdtemp(dir) == nullptr) return {};
    ::setenv(kRecordSoundVariable, dir, 1);
    return dir;
}

void endSoundCollection(const std::string& dir) {
    if (dir.empty()) return;
    for (const std::string& name : soundFiles(dir)) ::unlink(name.c_str());
    ::rmdir(dir.c_str());
}

void setRecordSound(Machine& m, bool on) { m.state().record.sound.store(on ? 1 : 0); }

SoundSource soundSource(const std::string& dir) {
    return [dir](uint64_t fromNs, uint64_t endNs) {
        RecordedSound out;
        out.startNs = fromNs;
        if (dir.empty() || endNs <= fromNs) return out;
        // One slot per sample of the span; for example, a span of 2 s gives 2 x kSoundSampleRate
        // slots.
        std::vector<int32_t> track(static_cast<size_t>((endNs - fromNs) * kSoundSampleRate / 1000000000ULL));
        // A player lags a little behind the clock: wait while its files still grow.
        uint64_t reached = 0, before = 0;
        // At most 40 passes 50 ms apart, about 2 s. The loop stops when no file has any stretch,
        // when the files reach endNs, or when a pass got no further than the one before.
        for (int i = 0; i < 40; ++i) {
            reached = mix(dir, fromNs, track);
            if (reached == 0 || reached >= endNs || (i > 0 && reached == before)) break;
            before = reached;
            timespec ts{0, 50000000};
            nanosleep(&ts, nullptr);
        }
        // Without any stretch, samples stays empty and only startNs is set.
        if (reached == 0) return out;
        out.samples.resize(track.size());
        for (size_t i = 0; i < track.size(); ++i)
            out.samples[i] = static_cast<int16_t>(std::clamp<int32_t>(track[i], -32768, 32767));
        return out;
    };
}

std::unique_ptr<AudioSink> withRecording(std::unique_ptr<AudioSink> sink) {
    const char* dir = std::getenv(kRecordSoundVariable);
    // When the variable is unset or empty, the sink is returned unchanged, without a tee.
    if (dir == nullptr || *dir == 0) return sink;
    return std::make_unique<RecordingTee>(std::move(sink), dir);
}

}  // namespace pc::host
