// VM4MENUS run as VELMORA4 or a user runs it: headless, virtual clock, an
// input script; afterwards the configuration files are read back, and the
// teletype lines of a screenshot can be read as text.
#pragma once

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "config/config.h"
#include "pc/bios_fonts.h"
#include "tests/support/png_read.h"
#include "tests/support/program_run.h"

namespace velmora::test {

/// A setting and its value.
struct FieldValue {
    int16_t SetRecord::*field;
    int16_t value;
};

/// The keys of an input script: every line typed and ended with Enter, all
/// at one machine time (the keyboard buffer keeps them in order).
inline std::string typedLines(const std::vector<std::string>& lines, int at = 500) {
    std::string script;
    for (const std::string& line : lines) {
        if (!line.empty()) script += std::to_string(at) + " type " + line + "\n";
        script += std::to_string(at) + " key Enter\n";
    }
    return script;
}

/// Text drawn in the BIOS 8x16 font from pixel (x, y), `cells` characters:
/// each cell matched against the font, where a pixel of colour `ink` is ink
/// (with ink 0, any pixel that is not black). Trailing blanks dropped; '~'
/// for a cell that is no printable character.
inline std::string textAt(const Picture& p, int x0, int y0, int cells, uint32_t ink = 0) {
    const unsigned char* font = pc::biosFont(16);
    std::string line;
    for (int col = 0; col < cells; ++col) {
        unsigned char cell[16] = {};
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 8; ++x) {
                const uint32_t c = p.at(x0 + col * 8 + x, y0 + y);
                if (ink == 0 ? c != 0 : c == ink) cell[y] |= static_cast<unsigned char>(0x80 >> x);
            }
        char found = '~';
        for (int c = 32; c < 127 && found == '~'; ++c)
            if (std::memcmp(font + c * 16, cell, 16) == 0) found = static_cast<char>(c);
        line += found;
    }
    return line.substr(0, line.find_last_not_of(' ') + 1);
}

/// The text of one console row (1-based) of a 640x480 screenshot, as the
/// teletype drew it.
inline std::string screenRow(const Picture& p, int row) { return textAt(p, 0, (row - 1) * 16, 80); }

/// A setting line as the console shows it: the two tabs of its format as
/// the blanks they print.
inline std::string shownLine(const std::string& afterTabs) { return std::string(16, ' ') + afterTabs; }

class SettingsProgram : public ProgramDir {
protected:
    void SetUp() override {
        ProgramDir::SetUp();
        copyFromDist(VELMORA_DIST_DIR, "VM4A.CFG");
        copyFromDist(VELMORA_DIST_DIR, "VM4B.CFG");
        shipped_ = config();
        shippedText_ = textConfig();
    }

    ProgramRun vm4menus(const std::string& args, const std::string& script = "", const std::string& env = kHeadless) {
        return run(std::string(VELMORA_DIST_DIR) + "/VM4MENUS", env, script, args);
    }

    SetRecord config() const {
        const std::string bytes = readFile(dir_ / "VM4A.CFG");
        SetRecord rec{};
        decodeSetRecord(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), rec);
        return rec;
    }
    StrRecord textConfig() const {
        const std::string bytes = readFile(dir_ / "VM4B.CFG");
        StrRecord rec{};
        std::memcpy(&rec, bytes.data(), std::min(bytes.size(), sizeof rec));
        return rec;
    }
    void writeConfig(const SetRecord& rec) {
        unsigned char bytes[kSetRecordBytes];
        encodeSetRecord(rec, bytes);
        std::ofstream(dir_ / "VM4A.CFG", std::ios::binary).write(reinterpret_cast<const char*>(bytes), sizeof bytes);
    }
    void writeConfig(const StrRecord& rec) {
        std::ofstream(dir_ / "VM4B.CFG", std::ios::binary).write(reinterpret_cast<const char*>(&rec), sizeof rec);
    }
    /// The shipped configuration with some settings changed.
    void startFrom(const std::vector<FieldValue>& values) {
        SetRecord rec = shipped_;
        for (const FieldValue& v : values) rec.*v.field = v.value;
        writeConfig(rec);
        writeConfig(shippedText_);
    }

    Picture shot(const std::string& name) const {
        Picture p;
        EXPECT_TRUE(readPng((dir_ / name).string(), p)) << name;
        return p;
    }

    ino_t inode(const char* name) const {
        struct stat st {};
        stat((dir_ / name).c_str(), &st);
        return st.st_ino;
    }

    SetRecord shipped_{};
    StrRecord shippedText_{};
};

}  // namespace velmora::test
