// The host's recordings: --record=FILE for the whole run, and Ctrl+Alt+R in
// the window, which starts and stops one into VELMnnnn.gif beside the
// screenshots (with Shift, VELMnnnn.mp4 with the sound).
#pragma once

#include <memory>
#include <string>

#include "pc/host/record.h"
#include "pc/machine.h"

namespace pc::host {

class RecordSession {
public:
    /// Before the run: opens `path` when one is given and gets the sound
    /// collection ready when a recording may happen (`path` given or a
    /// window open). False with `error` when the file cannot be written.
    bool prepare(const std::string& path, bool window, std::string& error);
    /// Once the machine exists, before the program starts.
    void begin(Machine& m);

    /// True while frames are to be taken at the program's requests (virtual clock).
    bool takesRequests() const { return recorder_ != nullptr && virtual_; }
    /// Virtual clock: waits up to `timeoutMs` for a frame the program asks
    /// for and takes it.
    void serveRequests(Machine& m, int timeoutMs);
    /// Real clock: takes the frame the display shows now, when a new one started.
    void presentNow(Machine& m);
    /// Ctrl+Alt+R: starts a recording, or stops the one running.
    void toggle(Machine& m, bool video);

    /// After the run, which ended at machine time `endNs`: completes the
    /// file. False with a message on stderr when it could not be written.
    bool finish(Machine& m, uint64_t endNs);
    ~RecordSession();

private:
    bool stop(Machine& m, uint64_t endNs);
    std::unique_ptr<Recorder> recorder_;
    bool virtual_ = false;
    bool fromStart_ = false;
    uint64_t lastFrameNs_ = UINT64_MAX;
    std::string soundDir_;
};

}  // namespace pc::host
