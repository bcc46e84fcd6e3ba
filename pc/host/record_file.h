// The file a recording goes to, and the encoders that write it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pc/host/record.h"

namespace pc::host {

/// A file written through a buffer, remembering its first error.
class RecordFile {
public:
    /// Creates (or empties) `path`, a regular file, and checks that it can
    /// be written and that its disk has room.
    static std::unique_ptr<RecordFile> open(const std::string& path, std::string& error);
    ~RecordFile();

    bool write(const void* data, size_t bytes);
    /// lseek on the file after writing out the buffer; -1 on failure.
    int64_t seek(int64_t offset, int whence);
    int64_t size();
    /// Writes out the buffer and closes the file. False on any error so far.
    bool close();
    /// Closes and deletes the file.
    void discard();
    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    const std::string& path() const { return path_; }

private:
    bool flush();
    void fail(int err);
    int fd_ = -1;
    std::string path_, error_;
    std::vector<uint8_t> buffer_;
};

/// Minimum free space on the recording's disk when it starts.
inline constexpr uint64_t kRecordMinFreeBytes = 1 << 20;

std::unique_ptr<RecordEncoder> makeGifEncoder(RecordFile& file, int width, int height);

enum class VideoKind { Mp4, WebM };
/// Null with `error` when the codec is missing. An MP4's picture is encoded
/// on `lanes` cores (see H264Stream).
std::unique_ptr<RecordEncoder> makeVideoEncoder(RecordFile& file, VideoKind kind, int width, int height,
                                                SoundSource sound, uint64_t startNs, int lanes, std::string& error);

}  // namespace pc::host
