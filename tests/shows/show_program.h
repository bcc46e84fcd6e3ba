// VELMORA4 run as a user runs it, for the tests of one show: a directory of
// its own with the shipped files the show needs, settings changed before
// the run, screenshots read back.
#pragma once

#include <fstream>
#include <functional>
#include <string>

#include "config/config.h"
#include "tests/support/png_read.h"
#include "tests/support/program_run.h"

namespace velmora::test {

/// The closing banner's words: the program ended normally.
inline const std::string kFarewell = "Thanks for watching!";

class ShowProgram : public ProgramDir {
protected:
    /// Copies the configuration and `files` from the program directory.
    void setUpWith(std::initializer_list<const char*> files) {
        for (const char* name : {"VM4A.CFG", "VM4B.CFG"}) copyFromDist(VELMORA_DIST_DIR, name);
        for (const char* name : files) copyFromDist(VELMORA_DIST_DIR, name);
    }
    /// Changes the settings files before a run.
    void settings(const std::function<void(SetRecord&, StrRecord&)>& change) {
        std::ifstream a(dir_ / "VM4A.CFG", std::ios::binary), b(dir_ / "VM4B.CFG", std::ios::binary);
        unsigned char bytes[kSetRecordBytes];
        a.read(reinterpret_cast<char*>(bytes), sizeof bytes);
        SetRecord s{};
        decodeSetRecord(bytes, sizeof bytes, s);
        StrRecord t{};
        b.read(reinterpret_cast<char*>(&t), sizeof t);
        a.close(), b.close();
        change(s, t);
        encodeSetRecord(s, bytes);
        std::ofstream(dir_ / "VM4A.CFG", std::ios::binary).write(reinterpret_cast<const char*>(bytes), sizeof bytes);
        std::ofstream(dir_ / "VM4B.CFG", std::ios::binary).write(reinterpret_cast<const char*>(&t), sizeof t);
    }
    ProgramRun velmora4(const std::string& args, const std::string& script, const std::string& env = kHeadless) {
        return run(std::string(VELMORA_DIST_DIR) + "/VELMORA4", env, script, args);
    }
    Picture shot(const std::string& name) {
        Picture p;
        EXPECT_TRUE(readPng((dir_ / name).string(), p)) << name;
        return p;
    }
    /// Pixels that differ between two screenshots of the same size.
    static int differing(const Picture& a, const Picture& b) {
        if (a.width != b.width || a.height != b.height) return -1;
        int n = 0;
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x) n += a.at(x, y) != b.at(x, y);
        return n;
    }
};

}  // namespace velmora::test
