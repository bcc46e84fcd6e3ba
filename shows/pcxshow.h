// PCX Slide Show (letter P): the user's own 256-colour PCX pictures from the
// current directory, each centred in the smallest mode that holds it, faded
// in in its own palette, held for a number of seconds and cleared with a
// fade or a screen-clearing effect; in directory order or at random.
#pragma once

#include <cstdint>
#include <cstdio>

#include "toolkit/pcx.h"

inline constexpr int kMaxPcxFiles = 5;
extern PcxFileEntry pcxFiles[kMaxPcxFiles];
/// Bytes of the picture buffer: (xmax + 1) x (ymax + 1), or (xmax + 2) x
/// (ymax + 1) when the encoded lines carry padding.
extern int32_t memAllocSize;

/// Runs the show until a key or the left button; returns 0.
int pcxDisplay();
/// Collects up to pcxPictureCount acceptable "*.PCX" files of the current
/// directory in directory (name) order; returns how many. No file at all
/// is reported ("Cant find any PCX files!").
int16_t getFileNames();
/// Opens a picture, reads its header, sets the mode that holds it and loads
/// its palette; returns the file positioned at the picture data, or null
/// when it cannot be opened or is no longer an acceptable picture.
std::FILE* open_pic(const char* path);
/// The buffer size for the header read last.
int32_t pictureBufferSize();
/// Decodes the picture into `buffer` (memAllocSize bytes) and draws it
/// centred, fading in from black.
void ReadBuffer_A(std::FILE* file, uint8_t* buffer);
