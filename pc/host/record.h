// Recordings: every frame the host presents, timed by the machine clock,
// written as an animated GIF (exact colours: each frame carries the DAC as
// its palette) or as an H.264 MP4 / VP9 WebM video with the sound card's
// samples. The file kind follows the name's extension.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pc/machine.h"

namespace pc::host {

/// A picture as the card holds it: colour indices and the palette (0x00RRGGBB)
/// they go through.
struct IndexedFrame {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
    std::array<uint32_t, 256> palette{};
    bool operator==(const IndexedFrame&) const = default;
};

/// The current picture: the graphics mode's frame buffer (wrapped at the
/// card's memory as the display shows it), or the text screen drawn with
/// the 8x16 font in the attribute colours (the first 16 DAC entries).
void captureIndexed(Machine& m, IndexedFrame& out);

/// `frame` placed on a canvas of width x height: centred, reduced by the
/// smallest whole factor that makes it fit, the border in the palette's
/// darkest colour. For a mode change in the middle of a recording.
void fitToCanvas(const IndexedFrame& frame, int width, int height, IndexedFrame& out);

/// What one kind of file does with the frames. Frames come in order of
/// machine time; each is shown from its time until the next one's.
class RecordEncoder {
public:
    virtual ~RecordEncoder() = default;
    /// False when writing failed; error() says why.
    virtual bool addFrame(const IndexedFrame& frame, uint64_t ns) = 0;
    /// Completes the file; the last frame lasts until `endNs`.
    virtual bool finish(uint64_t endNs) = 0;
    virtual std::string error() const = 0;
};

/// The recording's sound: the card's samples at kSoundSampleRate, mono,
/// from machine time `startNs` on. Empty when nothing played.
struct RecordedSound {
    uint64_t startNs = 0;
    std::vector<int16_t> samples;
};

/// The sound of the run from one machine time to another, for encoders that carry it.
using SoundSource = std::function<RecordedSound(uint64_t fromNs, uint64_t endNs)>;

class Recorder {
public:
    /// Opens `path` for writing and checks that it can be written (space
    /// left, a regular file), before any program runs. Null and `error` when not.
    static std::unique_ptr<Recorder> open(const std::string& path, std::string& error);
    ~Recorder();
    /// Where the sound comes from (for a video; a GIF has none).
    void setSound(SoundSource sound) { sound_ = std::move(sound); }
    /// Whether frames come at the display's pace (the real clock): then a
    /// video costs as little CPU as it can; otherwise (the virtual clock) it
    /// is encoded on as many cores as help to finish sooner. Before the first frame.
    void setRealTime(bool realTime);

    /// Makes the recording start at machine time `ns` (the first frame is
    /// shown from then on); by default it starts with the first frame.
    void setOrigin(uint64_t ns) {
        origin_ = ns;
        hasOrigin_ = true;
    }
    /// The picture now, shown from machine time `ns` on. The first picture
    /// that shows more than one colour decides the recording's size; screens
    /// of one colour before it (a run starts on the machine's empty text
    /// screen) are drawn on that size.
    void capture(Machine& m, uint64_t ns);
    /// Ends the recording at machine time `endNs`. False with a message when
    /// the file could not be completed; it is then removed, never left half written.
    bool finish(uint64_t endNs, std::string& error);
    const std::string& path() const { return path_; }
    bool failed() const { return failed_; }
    /// Machine time of the first frame, a screen of one colour included.
    uint64_t startNs() const { return startNs_; }

    struct File;
    struct Worker;

private:
    Recorder();
    bool start(int width, int height, uint64_t ns);
    void send(IndexedFrame& frame, uint64_t ns);
    void enqueue(IndexedFrame& frame, uint64_t ns);
    void stopWorker();
    std::string path_;
    std::unique_ptr<File> file_;
    std::unique_ptr<RecordEncoder> encoder_;
    IndexedFrame frame_, fitted_;
    int canvasW_ = 0, canvasH_ = 0;
    bool started_ = false, failed_ = false, finished_ = false, sent_ = false;
    // Screens of one colour before the first that showed more: their colour and time.
    struct Blank {
        uint32_t colour;
        uint64_t ns;
    };
    std::vector<Blank> blanks_;
    int blankW_ = 0, blankH_ = 0;
    SoundSource sound_;
    int lanes_ = 1;
    uint64_t origin_ = 0;
    bool hasOrigin_ = false;
    uint64_t startNs_ = 0, lastNs_ = 0;
    std::string error_;
    // Frames are encoded on a thread of their own, so that the program
    // goes on while the last one is compressed.
    std::unique_ptr<Worker> worker_;
};

/// The first free name VELMnnnn.EXT in the current directory.
std::string nextRecordingName(const char* ext);

}  // namespace pc::host
