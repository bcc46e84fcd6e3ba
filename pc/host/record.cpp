/*
 * Captures the machine's picture as colour indices with the DAC as palette, keeps each recording
 * at one canvas size, and hands the frames to an encoder that runs on a worker thread and writes
 * through a buffered RecordFile. Recorder::open checks the name's extension and the file before
 * any program runs. capture holds back screens of one colour until a screen with more colours
 * decides the canvas; start then builds the encoder and thread and replays those screens. finish
 * drains the worker, completes the encoder and closes the file, or removes it when any step
 * failed. RecordFile keeps only the first error it meets.
 */
#include "pc/host/record.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include "pc/host/frame.h"
#include "pc/host/record_file.h"
#include "pc/video.h"

namespace pc::host {
namespace {

// Only a dot after the last slash counts: "a.b/clip" gives "", "CLIP.GIF" gives "gif", and "clip."
// gives "".
std::string lowerExtension(const std::string& path) {
    const auto slash = path.find_last_of('/');
    const auto dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    std::string ext = path.substr(dot + 1);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

}  // namespace

// --- Capture ------------------------------------------------------------------

void captureIndexed(Machine& m, IndexedFrame& out) {
    const FrameGeometry g = frameGeometry(m);
    out.width = g.width;
    out.height = g.height;
    out.pixels.resize(static_cast<size_t>(g.width) * static_cast<size_t>(g.height));
    const auto& dac = m.state().adapter.dac;
    // Each palette entry packs the three expanded DAC components as 0x00RRGGBB, the order
    // IndexedFrame's palette uses.
    for (int i = 0; i < 256; ++i)
        out.palette[static_cast<size_t>(i)] = static_cast<uint32_t>(expandComponent(dac[i][0])) << 16 |
                                              static_cast<uint32_t>(expandComponent(dac[i][1])) << 8 |
                                              expandComponent(dac[i][2]);
    uint8_t* dst = out.pixels.data();
    if (!g.text) {
        const uint8_t* src = frameBuffer(m);
        const size_t memory = m.state().vramBytes;
        const size_t total = out.pixels.size();
        // A mode larger than video memory repeats it: 640x480 pixels (307200) on a 262144-byte
        // card read pixel 300000 from src[37856].
        if (total <= memory) {
            std::memcpy(dst, src, total);
        } else {  // the display wraps at the card's memory
            for (size_t i = 0; i < total; ++i) dst[i] = src[i % memory];
        }
        return;
    }
    // Text mode has no index buffer to copy, so the characters are drawn into `dst` with a row
    // stride of the frame's width.
    renderTextIndices(m, dst, g.width);
}

void fitToCanvas(const IndexedFrame& frame, int width, int height, IndexedFrame& out) {
    out.width = width;
    out.height = height;
    out.palette = frame.palette;
    // The border takes the lowest-luma entry, weighted 2R+5G+B; on a tie the lower index stays.
    int darkest = 0;
    auto luma = [](uint32_t c) { return 2 * (c >> 16 & 0xFF) + 5 * (c >> 8 & 0xFF) + (c & 0xFF); };
    for (int i = 1; i < 256; ++i)
        if (luma(frame.palette[static_cast<size_t>(i)]) < luma(frame.palette[static_cast<size_t>(darkest)]))
            darkest = i;
    out.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), static_cast<uint8_t>(darkest));
    // k rounds each ratio up, so the reduced frame never exceeds the canvas: 640x480 on 320x200
    // gives k = max(2, 3) = 3, a 213x160 picture at x0 = 53, y0 = 20. A smaller frame keeps k = 1
    // and is only centred.
    const int k = std::max({1, (frame.width + width - 1) / width, (frame.height + height - 1) / height});
    const int w = frame.width / k, h = frame.height / k;
    const int x0 = (width - w) / 2, y0 = (height - h) / 2;
    for (int y = 0; y < h; ++y) {
        const uint8_t* src = frame.pixels.data() + static_cast<size_t>(y * k) * static_cast<size_t>(frame.width);
        uint8_t* dst = out.pixels.data() + static_cast<size_t>(y0 + y) * static_cast<size_t>(width) + x0;
        // Every k-th pixel of every k-th row is taken, without averaging, so indices stay valid
        // for the same palette.
        for (int x = 0; x < w; ++x) dst[x] = src[x * k];
    }
}

// --- The file -------------------------------------------------------------------

std::unique_ptr<RecordFile> RecordFile::open(const std::string& path, std::string& error) {
    auto f = std::unique_ptr<RecordFile>(new RecordFile());
    f->path_ = path;
    struct stat st {};
    // A path that exists but is a directory or device is refused before O_TRUNC can touch it; a
    // missing path is created below.
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        error = "cannot record to " + path + ": not a regular file";
        return nullptr;
    }
    f->fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (f->fd_ < 0) {
        error = "cannot record to " + path + ": " + std::strerror(errno);
        return nullptr;
    }
    struct statvfs vfs {};
    // The free-space check is skipped when fstatvfs fails; when space is short, the just-created
    // file is removed.
    if (::fstatvfs(f->fd_, &vfs) == 0 &&
        static_cast<uint64_t>(vfs.f_bavail) * static_cast<uint64_t>(vfs.f_frsize) < kRecordMinFreeBytes) {
        error = "cannot record to " + path + ": " + std::strerror(ENOSPC);
        f->discard();
        return nullptr;
    }
    // A byte written and taken back: a file that cannot grow fails here, before the run.
    const uint8_t probe = 0;
    // After the probe the file is empty again and the offset back at 0, so the encoder starts on a
    // clean file.
    if (::write(f->fd_, &probe, 1) != 1 || ::ftruncate(f->fd_, 0) != 0 || ::lseek(f->fd_, 0, SEEK_SET) != 0) {
        error = "cannot record to " + path + ": " + std::strerror(errno);
        f->discard();
        return nullptr;
    }
    // The reserved capacity is the threshold at which write flushes.
    f->buffer_.reserve(1 << 16);
    return f;
}

RecordFile::~RecordFile() {
    if (fd_ >= 0) ::close(fd_);
}

void RecordFile::fail(int err) {
    if (error_.empty()) error_ = path_ + ": " + std::strerror(err);
}

// Partial writes continue where they stopped and EINTR retries; a write of zero bytes is taken as
// ENOSPC. The buffer is cleared even after a failure, so those bytes are dropped.
bool RecordFile::flush() {
    size_t done = 0;
    while (done < buffer_.size() && fd_ >= 0) {
        const ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            fail(n < 0 ? errno : ENOSPC);
            break;
        }
        done += static_cast<size_t>(n);
    }
    buffer_.clear();
    return ok();
}

// Appends that would overflow the buffer flush it first; a block at least as large as the buffer
// is written out at once.
bool RecordFile::write(const void* data, size_t bytes) {
    if (!ok()) return false;
    const auto* p = static_cast<const uint8_t*>(data);
    if (buffer_.size() + bytes > buffer_.capacity() && !flush()) return false;
    if (bytes >= buffer_.capacity()) {
        buffer_.assign(p, p + bytes);
        return flush();
    }
    buffer_.insert(buffer_.end(), p, p + bytes);
    return true;
}

// Flushing first makes the offset apply after all bytes already handed to write.
int64_t RecordFile::seek(int64_t offset, int whence) {
    if (!flush()) return -1;
    const off_t r = ::lseek(fd_, offset, whence);
    if (r < 0) fail(errno);
    return r;
}

// Flushed first so buffered bytes count in the size.
int64_t RecordFile::size() {
    if (!flush()) return -1;
    struct stat st {};
    return ::fstat(fd_, &st) == 0 ? st.st_size : -1;
}

bool RecordFile::close() {
    flush();
    // EINVAL from fsync is not an error: that file kind cannot be synced, which loses nothing.
    if (fd_ >= 0 && ::fsync(fd_) != 0 && errno != EINVAL) fail(errno);
    if (fd_ >= 0 && ::close(fd_) != 0) fail(errno);
    // fd_ is -1 afterwards, so the destructor does not close it a second time.
    fd_ = -1;
    return ok();
}

// Removes the file by path, so a failed or abandoned recording leaves nothing behind.
void RecordFile::discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    ::unlink(path_.c_str());
}

// --- The recorder ---------------------------------------------------------------

struct Recorder::File {
    std::unique_ptr<RecordFile> file;
    std::string ext;
};

// At most four frames wait; finished frames' buffers go to `spare` and are captured into again
// instead of being allocated anew.
struct Recorder::Worker {
    static constexpr size_t kMaxQueued = 4;  // frames waiting; the capture waits beyond
    std::mutex mu;
    std::condition_variable cv;
    std::deque<std::pair<IndexedFrame, uint64_t>> jobs;
    std::vector<IndexedFrame> spare;  // buffers to capture into again
    bool stop = false, failed = false;
    std::string error;
    std::thread thread;

    // Returns only when stop is set and the queue is empty, so frames queued before stopWorker are
    // still encoded. Encoding runs unlocked; after a failure the rest are skipped but their
    // buffers still return, and notify_all wakes an enqueue waiting for room.
    void run(RecordEncoder& encoder) {
        std::unique_lock lock(mu);
        for (;;) {
            cv.wait(lock, [this] { return !jobs.empty() || stop; });
            if (jobs.empty()) return;
            auto job = std::move(jobs.front());
            jobs.pop_front();
            const bool skip = failed;
            lock.unlock();
            const bool ok = skip || encoder.addFrame(job.first, job.second);
            lock.lock();
            if (!ok) {
                failed = true;
                error = encoder.error();
            }
            spare.push_back(std::move(job.first));
            cv.notify_all();
        }
    }
};

Recorder::Recorder() : worker_(std::make_unique<Worker>()) {}

// The extension is checked before the file is opened, so a wrong name creates no file.
std::unique_ptr<Recorder> Recorder::open(const std::string& path, std::string& error) {
    const std::string ext = lowerExtension(path);
    if (ext != "gif" && ext != "mp4" && ext != "webm") {
        error = "cannot record to " + path + ": the name must end in .gif, .mp4 or .webm";
        return nullptr;
    }
    auto file = RecordFile::open(path, error);
    if (!file) return nullptr;
    auto r = std::unique_ptr<Recorder>(new Recorder());
    r->path_ = path;
    r->file_ = std::make_unique<File>();
    r->file_->file = std::move(file);
    r->file_->ext = ext;
    return r;
}

Recorder::~Recorder() {
    stopWorker();
    // A recording never finished is removed, not left half written.
    if (file_ && file_->file && !finished_) file_->file->discard();
}

void Recorder::stopWorker() {
    Worker& w = *worker_;
    if (!w.thread.joinable()) return;
    {
        std::lock_guard lock(w.mu);
        w.stop = true;
    }
    w.cv.notify_all();
    w.thread.join();
    // A worker failure becomes the recorder's only when no earlier failure set error_.
    if (w.failed && !failed_) {
        failed_ = true;
        error_ = w.error;
    }
}

// Hands the frame to the worker; `frame` gets a spare buffer back.
void Recorder::enqueue(IndexedFrame& frame, uint64_t ns) {
    Worker& w = *worker_;
    std::unique_lock lock(w.mu);
    // Blocks the capturing thread while the queue is full; once the worker failed, the frame is
    // dropped and the caller keeps its buffer.
    w.cv.wait(lock, [&w] { return w.jobs.size() < Worker::kMaxQueued || w.failed; });
    if (w.failed) return;
    IndexedFrame buffer;
    if (!w.spare.empty()) {
        buffer = std::move(w.spare.back());
        w.spare.pop_back();
    }
    // The caller's `frame` receives a spare buffer, or an empty one when none is left;
    // captureIndexed resizes it anyway.
    std::swap(buffer, frame);
    w.jobs.emplace_back(std::move(buffer), ns);
    w.cv.notify_all();
}

void Recorder::setRealTime(bool realTime) {
    // Two lanes make a video 1.5 to 2.2 times sooner on two cores; x264 at
    // these sizes is bound by memory, so more are not assumed to help.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    lanes_ = realTime ? 1 : static_cast<int>(std::min(2u, cores));
}

namespace {

// Palette colours are compared, not indices, so two indices holding the same colour count as one
// colour.
bool oneColour(const IndexedFrame& f) {
    if (f.pixels.empty()) return true;
    const uint32_t colour = f.palette[f.pixels[0]];
    return std::all_of(f.pixels.begin(), f.pixels.end(), [&f, colour](uint8_t p) { return f.palette[p] == colour; });
}

}  // namespace

bool Recorder::start(int width, int height, uint64_t ns) {
    started_ = true;
    // An origin later than the first frame is ignored: the recording cannot start after its first
    // picture.
    startNs_ = hasOrigin_ ? std::min(origin_, ns) : ns;
    canvasW_ = width;
    canvasH_ = height;
    RecordFile& f = *file_->file;
    if (file_->ext == "gif") {
        encoder_ = makeGifEncoder(f, canvasW_, canvasH_);
    } else {
        const VideoKind kind = file_->ext == "mp4" ? VideoKind::Mp4 : VideoKind::WebM;
        encoder_ = makeVideoEncoder(f, kind, canvasW_, canvasH_, sound_, startNs_, lanes_, error_);
    }
    if (!encoder_) {
        failed_ = true;
        return false;
    }
    // The thread starts only once the encoder exists; it holds `this` until stopWorker joins it.
    worker_->thread = std::thread([this] { worker_->run(*encoder_); });
    // The screens of one colour that came first, on the canvas.
    for (const Blank& b : blanks_) {
        IndexedFrame blank;
        blank.width = canvasW_;
        blank.height = canvasH_;
        // A blank is every pixel at index 0, with that index set to the remembered colour.
        blank.pixels.assign(static_cast<size_t>(canvasW_) * static_cast<size_t>(canvasH_), 0);
        blank.palette[0] = b.colour;
        send(blank, b.ns);
    }
    blanks_.clear();
    return true;
}

// The first frame shows from the start of the recording on.
void Recorder::send(IndexedFrame& frame, uint64_t ns) {
    // Times are relative to startNs_, but the first frame goes out at 0 so nothing is empty before
    // it: with origin 0 and frames at 0.5 s and 0.6 s, they are sent at 0 and 0.6 s.
    enqueue(frame, sent_ ? ns - startNs_ : 0);
    sent_ = true;
}

void Recorder::capture(Machine& m, uint64_t ns) {
    if (failed_ || finished_) return;
    // A frame at the same or an earlier time than the last is dropped once anything has been kept.
    if (ns <= lastNs_ && (started_ || !blanks_.empty())) return;
    captureIndexed(m, frame_);
    lastNs_ = ns;
    if (!started_) {
        // A screen of one colour does not decide the recording's size: a
        // run begins on the machine's empty text screen and sets its own
        // mode a moment later.
        if (oneColour(frame_)) {
            if (blanks_.empty()) {
                blankW_ = frame_.width;
                blankH_ = frame_.height;
            }
            // A screen that stays the same is one frame shown longer.
            const uint32_t colour = frame_.pixels.empty() ? 0 : frame_.palette[frame_.pixels[0]];
            // Successive screens of the same colour keep only the first one's time.
            if (blanks_.empty() || blanks_.back().colour != colour) blanks_.push_back({colour, ns});
            return;
        }
        // The recording starts at the first blank's time, so that opening screen is part of it.
        if (!start(frame_.width, frame_.height, blanks_.empty() ? ns : blanks_.front().ns)) return;
    }
    IndexedFrame* f = &frame_;
    if (frame_.width != canvasW_ || frame_.height != canvasH_) {
        // A later mode of another size goes through fitToCanvas, so every frame keeps the canvas
        // size.
        fitToCanvas(frame_, canvasW_, canvasH_, fitted_);
        f = &fitted_;
    }
    send(*f, ns);
}

bool Recorder::finish(uint64_t endNs, std::string& error) {
    // A run that never showed more than one colour is recorded at its first screen's size.
    if (!started_ && !failed_ && !blanks_.empty()) start(blankW_, blankH_, blanks_.front().ns);
    stopWorker();
    finished_ = true;
    RecordFile& f = *file_->file;
    bool ok = !failed_ && started_;
    if (!started_) error_ = "no frame was recorded";
    // The end is made relative like the frame times; an end before the start gives 0.
    if (ok) ok = encoder_->finish(endNs > startNs_ ? endNs - startNs_ : 0);
    if (ok) ok = f.close();
    if (!ok) {
        // The message comes from the first source that has one: the recorder, then the encoder,
        // then the file.
        if (error_.empty()) error_ = encoder_ ? encoder_->error() : std::string();
        if (error_.empty()) error_ = f.error();
        error = "recording " + path_ + " failed: " + error_ + "; nothing was kept";
        f.discard();
        return false;
    }
    return true;
}

std::string nextRecordingName(const char* ext) {
    // Names run VELM0001 to VELM9999; the first that access reports missing is taken, and when
    // every one exists the last name is returned.
    for (int n = 1; n < 10000; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "VELM%04d.%s", n, ext);
        if (::access(name, F_OK) != 0) return name;
    }
    return std::string("VELM9999.") + ext;
}

}  // namespace pc::host
