// The one reader of 256-colour PCX pictures, shared by the main menu's
// pictures, the slide show and the Night and Day frames.
//
// A picture file (ZSoft PCX, version 5, 8 bits per pixel, one plane):
//   0    128 bytes  header: byte 0 manufacturer (10), byte 1 version (5),
//                   words at 4, 6, 8, 10 xmin, ymin, xmax, ymax (signed),
//                   word at 66 the bytes per encoded line
//   128  ...        run-length data: a byte 0xC0..0xFF is a run of its low
//                   6 bits' count of the next byte, any other byte one pixel
//   end - 769       the marker 12, then 256 x 3 palette bytes, 8 bits each
// The picture is xmax + 1 pixels wide and ymax + 1 rows high; xmin and ymin
// only shift it on the screen.
//
// The reader trusts nothing in the file: a run never writes past the end of
// the buffer it fills, and past the end of the file it yields 255 (so a
// truncated picture ends in colour 255, as the menu has always shown it).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

inline constexpr int kPcxHeaderBytes = 128;
inline constexpr int kPcxPaletteMarker = 12;
inline constexpr int kPcxPaletteBytes = 768;
/// The marker and the palette: the last bytes of the file.
inline constexpr long kPcxPaletteTrailer = kPcxPaletteBytes + 1;
/// The largest picture any screen mode shows whole.
inline constexpr int kPcxMaxWidth = 640, kPcxMaxHeight = 480;
/// The free far heap of the machine the shows run on (the DOS far-heap
/// free-space query): 640 KB of conventional memory less the program.
inline constexpr int32_t kFarHeapFree = 480 * 1024;

/// The 128-byte header of a PCX file and the fields the system reads.
struct PcxHeader {
    uint8_t bytes[kPcxHeaderBytes];

    int manufacturer() const { return bytes[0]; }
    int version() const { return bytes[1]; }
    int16_t xmin() const { return word(4); }
    int16_t ymin() const { return word(6); }
    int16_t xmax() const { return word(8); }
    int16_t ymax() const { return word(10); }
    int16_t bytesPerLine() const { return word(66); }
    /// xmax + 1 and ymax + 1, in 32 bits.
    int32_t width() const { return int32_t{xmax()} + 1; }
    int32_t height() const { return int32_t{ymax()} + 1; }

private:
    int16_t word(int at) const { return static_cast<int16_t>(bytes[at] | bytes[at + 1] << 8); }
};

/// The header of the picture file read last.
extern PcxHeader header;
/// The palette read last from a picture file (8-bit components until
/// setVGApalette turns them into 6-bit ones).
extern uint8_t palette[kPcxPaletteBytes];

/// Turns the 8-bit components of `pal` into 6-bit ones in place and writes
/// all 256 DAC entries. Returns 0.
int setVGApalette(uint8_t* pal);

/// True when `header` describes a picture the system shows: 1..640 pixels
/// wide and 1..480 high, fitting in the free far heap, manufacturer 10 and
/// version 5.
bool pcxHeaderAcceptable();
/// 1 when the file can be shown: it opens, its 128-byte header reads (into
/// `header`) and is acceptable, and the byte 769 before the end is the
/// palette marker 12. Otherwise 0. The file is closed.
int checkPCXFile(const char* path);

/// A picture found in the directory: its DOS name and its size in bytes
/// (kept, not used).
struct PcxFileEntry {
    char name[13];
    uint32_t size;
};
/// Fills `entries` with up to `max` files of the current directory that
/// match `pattern` and that checkPCXFile accepts, in directory order (by
/// name); returns how many, or -1 when no file matches at all.
int16_t findPictures(const char* pattern, PcxFileEntry* entries, int16_t max);

/// Reads the 128-byte header into `header` from the start of the file.
bool readPcxHeader(std::FILE* f);
/// True when the byte 769 before the end of the file is the palette marker;
/// the file is then positioned at the palette.
bool atPcxPalette(std::FILE* f);
/// Reads the marker and the palette into `pal` (8-bit components). False,
/// with `pal` unchanged, when the file has no palette marker.
bool readPcxPalette(std::FILE* f, uint8_t* pal);

/// Run-length data from a file's current position, pixel after pixel. A run
/// carries over from one call to the next, so runs may cross line ends.
class PcxRunReader {
public:
    explicit PcxRunReader(std::FILE* f) : f_(f) {}
    /// Fills `out` with the next `count` pixels.
    void read(uint8_t* out, size_t count);
    /// Passes over the next `count` pixels.
    void skip(size_t count);

private:
    uint8_t next();
    int byte();

    std::FILE* f_;
    uint8_t value_ = 0;
    int runLeft_ = 0;
    bool ended_ = false;
};

/// Decodes from the file's position until `out` holds `count` pixels; a run
/// that would cross the end is cut there.
void pcxDecode(std::FILE* f, uint8_t* out, size_t count);
