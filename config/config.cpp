/*
 * Keeps the two process-wide configuration records and moves them between memory and their files:
 * loading decodes VM4A.CFG word by word into setrec and copies VM4B.CFG as raw bytes into strrec,
 * while saving encodes setrec and commits the two files only once both replacements are prepared.
 * Any open, prepare or commit failure ends in fail, which reports and stops the program.
 */
#include "config/config.h"

#include <algorithm>

SetRecord setrec{};
StrRecord strrec{};

namespace {

constexpr const char* kSetFile = "VM4A.CFG";
constexpr const char* kStrFile = "VM4B.CFG";
constexpr const char* kSetMessage = "Configuration file VM4A.CFG missing or corrupt!";
constexpr const char* kStrMessage = "Configuration file VM4B.CFG missing or corrupt!";

[[noreturn]] void fail(const char* message) {
    errorMsg(message);
    abortprogram();
}

// Reads up to `size` bytes of a file into `out`; false when it cannot be opened.
bool loadFile(const char* name, unsigned char* out, size_t size, size_t& got) {
    std::FILE* f = pc::fileOpen(name, "rb");
    if (f == nullptr) return false;
    std::fseek(f, 0, SEEK_SET);
    got = std::fread(out, 1, size, f);
    pc::fileClose(f);
    return true;
}

}  // namespace

// Each word is written low byte first whatever the host's byte order, so a word of 0x1234 is
// stored as 0x34, 0x12.
void encodeSetRecord(const SetRecord& rec, unsigned char out[kSetRecordBytes]) {
    for (size_t i = 0; i < kSetRecordBytes / 2; ++i) {
        int16_t v = 0;
        std::memcpy(&v, reinterpret_cast<const unsigned char*>(&rec) + 2 * i, 2);
        const auto u = static_cast<uint16_t>(v);
        out[2 * i] = static_cast<unsigned char>(u & 0xFF);
        out[2 * i + 1] = static_cast<unsigned char>(u >> 8);
    }
}

void decodeSetRecord(const unsigned char* bytes, size_t count, SetRecord& rec) {
    // Whole words only change; an odd last byte replaces the low half of its word.
    for (size_t i = 0; i < kSetRecordBytes && i < count; ++i) {
        const size_t word = i / 2;
        int16_t v = 0;
        unsigned char* field = reinterpret_cast<unsigned char*>(&rec) + 2 * word;
        std::memcpy(&v, field, 2);
        auto u = static_cast<uint16_t>(v);
        u = (i % 2 == 0) ? static_cast<uint16_t>((u & 0xFF00) | bytes[i])
                         : static_cast<uint16_t>((u & 0x00FF) | (bytes[i] << 8));
        v = static_cast<int16_t>(u);
        std::memcpy(field, &v, 2);
    }
}

int getConfigSettings() {
    // Sized for the larger record, so the one buffer serves both files.
    unsigned char buf[kStrRecordBytes];
    size_t got = 0;
    if (!loadFile(kSetFile, buf, kSetRecordBytes, got)) fail(kSetMessage);
    decodeSetRecord(buf, got, setrec);
    if (!loadFile(kStrFile, buf, kStrRecordBytes, got)) fail(kStrMessage);
    // Only the bytes read are copied; the rest of strrec keeps its earlier contents.
    std::memcpy(&strrec, buf, got);
    return 0;
}

int saveConfigSettings() {
    unsigned char setBytes[kSetRecordBytes];
    encodeSetRecord(setrec, setBytes);
    pc::DosReplacement set, str;
    if (pc::fileReplacePrepare(kSetFile, setBytes, kSetRecordBytes, set) != 0) fail(kSetMessage);
    if (pc::fileReplacePrepare(kStrFile, &strrec, kStrRecordBytes, str) != 0) {
        pc::fileReplaceAbandon(set);
        fail(kStrMessage);
    }
    // A file rewritten in place goes first: a failure there then leaves the
    // other file as it was.
    const bool strFirst = str.temp.empty() && !set.temp.empty();
    pc::DosReplacement& first = strFirst ? str : set;
    pc::DosReplacement& second = strFirst ? set : str;
    if (pc::fileReplaceCommit(first) != 0) {
        pc::fileReplaceAbandon(second);
        fail(strFirst ? kStrMessage : kSetMessage);
    }
    // A failure here comes after the first file has already been committed.
    if (pc::fileReplaceCommit(second) != 0) fail(strFirst ? kSetMessage : kStrMessage);
    return 0;
}

// A file word of 0xFFFF reads as -1 and is taken as 0.
int16_t menuFadeStepsInRange() { return std::clamp<int16_t>(setrec.menuFadeSteps, 0, 32000); }

uint16_t menuFadeDelayInRange() {
    return static_cast<uint16_t>(std::clamp<int16_t>(setrec.menuFadeDelay, 0, 32000));
}
