/*
 * Reads 256-colour PCX pictures through the shared `header` and `palette`. readPcxHeader fills
 * `header` from offset 0 and pcxHeaderAcceptable judges it. atPcxPalette checks the marker 769
 * bytes before the end and leaves the file at the palette, which readPcxPalette then copies.
 * checkPCXFile combines these for one path, and findPictures runs it over the files of a directory
 * search. PcxRunReader turns run-length data at the file's position into pixels, keeping an
 * unfinished run between calls. pcxDecode is a single use of it.
 */
#include "toolkit/pcx.h"

#include "draw/sv.h"

PcxHeader header;
uint8_t palette[kPcxPaletteBytes];

int setVGApalette(uint8_t* pal) {
    // Each shift by 2 maps 0..255 onto 0..63, so 200 becomes 50; a second call on the same buffer
    // shifts again.
    for (int i = 0; i < kPcxPaletteBytes; ++i) pal[i] = static_cast<uint8_t>(pal[i] >> 2);
    SV_writeDAC(0, 256, pal);
    return 0;
}

bool readPcxHeader(std::FILE* f) {
    // Seeking first makes the read independent of where the file was left; a file shorter than 128
    // bytes gives false.
    return std::fseek(f, 0, SEEK_SET) == 0 && std::fread(header.bytes, 1, kPcxHeaderBytes, f) == kPcxHeaderBytes;
}

bool atPcxPalette(std::FILE* f) {
    // After the marker byte is read, the position is the first of the 768 palette bytes.
    return std::fseek(f, -kPcxPaletteTrailer, SEEK_END) == 0 && std::fgetc(f) == kPcxPaletteMarker;
}

bool readPcxPalette(std::FILE* f, uint8_t* pal) {
    uint8_t read[kPcxPaletteBytes];
    // The palette goes to a local buffer first, so a short read leaves `pal` as it was.
    if (!atPcxPalette(f) || std::fread(read, 1, sizeof read, f) != sizeof read) return false;
    std::memcpy(pal, read, sizeof read);
    return true;
}

bool pcxHeaderAcceptable() {
    // Sizes of 0 or less would make no picture (and a negative product
    // could pass the memory test), and one pixel more than the largest mode
    // would be cut off; both are refused.
    return header.width() >= 1 && header.width() <= kPcxMaxWidth && header.height() >= 1 &&
           header.height() <= kPcxMaxHeight && header.width() * header.height() < kFarHeapFree &&
           header.manufacturer() == 10 && header.version() == 5;
}

int checkPCXFile(const char* path) {
    std::FILE* f = pc::fileOpen(path, "rb");
    if (f == nullptr) return 0;
    // The checks short-circuit, and `header` keeps what was read even when the file is refused.
    const bool ok = readPcxHeader(f) && pcxHeaderAcceptable() && atPcxPalette(f);
    pc::fileClose(f);
    return ok ? 1 : 0;
}

int16_t findPictures(const char* pattern, PcxFileEntry* entries, int16_t max) {
    pc::DosFind found;
    // Only a failed first search gives -1; matches that all fail checkPCXFile give 0.
    if (pc::dosFindFirst(pc::machine(), pattern, found) != 0) return -1;
    int16_t n = 0;
    do {
        if (checkPCXFile(found.name.c_str()) == 1) {
            // Names longer than 12 characters are cut to fit the 13-byte field.
            std::snprintf(entries[n].name, sizeof entries[n].name, "%s", found.name.c_str());
            entries[n].size = found.size;
            ++n;
        }
    } while (n < max && pc::dosFindNext(pc::machine(), found) == 0);
    return n;
}

int PcxRunReader::byte() {
    if (ended_) return EOF;
    const int c = std::fgetc(f_);
    // ended_ latches, so once EOF is seen the file is not read again.
    ended_ = c == EOF;
    return c;
}

uint8_t PcxRunReader::next() {
    if (runLeft_ > 0) {
        --runLeft_;
        return value_;
    }
    for (;;) {
        const int b = byte();
        if (b == EOF) return 255;
        // Bytes below 0xC0 are single pixels.
        if ((b & 0xC0) != 0xC0) return static_cast<uint8_t>(b);
        const int v = byte();
        value_ = static_cast<uint8_t>(v == EOF ? 255 : v);
        // For example 0xC3 followed by 7 gives three pixels of 7: one now, with runLeft_ left at
        // 2.
        runLeft_ = b & 0x3F;
        if (runLeft_ > 0) {  // a run of 0 gives nothing
            --runLeft_;
            return value_;
        }
    }
}

void PcxRunReader::read(uint8_t* out, size_t count) {
    for (size_t i = 0; i < count; ++i) out[i] = next();
}

void PcxRunReader::skip(size_t count) {
    for (size_t i = 0; i < count; ++i) (void)next();
}

// The reader is a temporary, so a run left unfinished after `count` pixels is dropped.
void pcxDecode(std::FILE* f, uint8_t* out, size_t count) { PcxRunReader(f).read(out, count); }
