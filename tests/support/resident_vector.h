// What a test reads of a resident player's vector object.
#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace velmora::test {

/// The process id the live player keeps in its vector object's prologue,
/// or 0 when there is no object (or it is too short).
inline int residentPlayerPid(const std::filesystem::path& vector) {
    std::ifstream in(vector, std::ios::binary);
    char bytes[68] = {};
    if (!in.read(bytes, sizeof bytes)) return 0;
    uint32_t pid = 0;
    std::memcpy(&pid, bytes + 64, 4);
    return static_cast<int>(pid);
}

}  // namespace velmora::test
