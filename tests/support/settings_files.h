// Changes the configuration files of a program directory before a run, as
// a user would with the settings program.
#pragma once

#include <filesystem>
#include <fstream>
#include <functional>

#include "config/config.h"

namespace velmora::test {

inline void changeSettings(const std::filesystem::path& dir,
                           const std::function<void(SetRecord&, StrRecord&)>& change) {
    std::ifstream a(dir / "VM4A.CFG", std::ios::binary), b(dir / "VM4B.CFG", std::ios::binary);
    unsigned char bytes[kSetRecordBytes];
    a.read(reinterpret_cast<char*>(bytes), sizeof bytes);
    SetRecord s{};
    decodeSetRecord(bytes, sizeof bytes, s);
    StrRecord t{};
    b.read(reinterpret_cast<char*>(&t), sizeof t);
    change(s, t);
    encodeSetRecord(s, bytes);
    std::ofstream(dir / "VM4A.CFG", std::ios::binary).write(reinterpret_cast<const char*>(bytes), sizeof bytes);
    std::ofstream(dir / "VM4B.CFG", std::ios::binary).write(reinterpret_cast<const char*>(&t), sizeof t);
}

}  // namespace velmora::test
