/*
 * Holds at most one Recorder at a time and drives it for the host. prepare opens a file named for
 * the whole run, and begin sets that file's origin, clock mode and sound source once the machine
 * exists. toggle opens or closes a recording in the middle of a run. Frames arrive in one of two
 * ways: with the virtual clock, the program's frame requests are waited for, captured and
 * answered; with the real clock, presentNow captures once per new frame period. stop turns off
 * requests and sound writing before completing the file, and the destructor removes the sound
 * directory.
 */
#include "pc/host/record_session.h"

#include <cstdio>

#include "pc/clock.h"
#include "pc/host/record_sound.h"
#include "pc/record_sync.h"

namespace pc::host {

bool RecordSession::prepare(const std::string& path, bool window, std::string& error) {
    if (!path.empty()) {
        recorder_ = Recorder::open(path, error);
        if (!recorder_) return false;
        // Marks the file named on the command line, so stop does not print a "recorded" line for
        // it.
        fromStart_ = true;
    }
    // The directory is made even without a path when a window is open, because a Ctrl+Alt+R
    // recording may start later and processes started from now on inherit the variable.
    if (!path.empty() || window) soundDir_ = startSoundCollection();
    return true;
}

void RecordSession::begin(Machine& m) {
    virtual_ = m.profile().clock == ClockKind::Virtual;
    if (!recorder_) return;
    recorder_->setOrigin(0);
    recorder_->setRealTime(!virtual_);
    recorder_->setSound(soundSource(soundDir_));
    setRecordSound(m, true);
    if (virtual_) setRecordRequests(m, true);
}

void RecordSession::serveRequests(Machine& m, int timeoutMs) {
    uint64_t frameNs = 0;
    if (!recorder_ || !virtual_) return;
    while (waitFrameRequest(m, timeoutMs, frameNs)) {
        recorder_->capture(m, frameNs);
        answerFrame(m);
        // Only the first wait may block; after a frame is answered, the loop only takes requests
        // that are already pending.
        timeoutMs = 0;
    }
}

void RecordSession::presentNow(Machine& m) {
    if (!recorder_) return;
    if (virtual_) {
        serveRequests(m, 0);
        return;
    }
    const uint64_t period = framePeriodNs(m);
    const uint64_t frame = nowNs(m) / period * period;
    if (frame == lastFrameNs_) return;
    lastFrameNs_ = frame;
    recorder_->capture(m, frame);
}

void RecordSession::toggle(Machine& m, bool video) {
    if (recorder_) {
        stop(m, nowNs(m));
        return;
    }
    const std::string name = nextRecordingName(video ? "mp4" : "gif");
    std::string error;
    recorder_ = Recorder::open(name, error);
    if (!recorder_) {
        std::fprintf(stderr, "velmora: %s\n", error.c_str());
        return;
    }
    recorder_->setRealTime(!virtual_);
    recorder_->setSound(soundSource(soundDir_));
    setRecordSound(m, true);
    if (virtual_) setRecordRequests(m, true);
    // No real frame time equals UINT64_MAX, so the new recording always captures its first frame.
    lastFrameNs_ = UINT64_MAX;
    presentNow(m);
}

bool RecordSession::stop(Machine& m, uint64_t endNs) {
    setRecordRequests(m, false);
    setRecordSound(m, false);
    std::string error;
    const bool ok = recorder_->finish(endNs, error);
    if (!ok)
        std::fprintf(stderr, "velmora: %s\n", error.c_str());
    else if (!fromStart_)
        std::fprintf(stderr, "velmora: recorded %s\n", recorder_->path().c_str());
    recorder_.reset();
    return ok;
}

bool RecordSession::finish(Machine& m, uint64_t endNs) {
    if (!recorder_) return true;
    return stop(m, endNs);
}

RecordSession::~RecordSession() {
    recorder_.reset();
    endSoundCollection(soundDir_);
}

}  // namespace pc::host
