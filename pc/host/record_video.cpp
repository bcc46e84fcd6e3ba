#include "pc/host/record_file.h"

namespace pc::host {

int videoScale(int height) { return height >= 640 ? 1 : (640 + height - 1) / height; }

std::unique_ptr<RecordEncoder> makeVideoEncoder(RecordFile&, VideoKind, int, int, SoundSource, uint64_t,
                                                std::string& error) {
    error = "video is not built yet";
    return nullptr;
}

}  // namespace pc::host
