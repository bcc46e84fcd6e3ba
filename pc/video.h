// The display adapter: a VGA with a VESA BIOS. Video BIOS mode setting,
// VBE controller and mode information, banked window access, the DAC behind
// its ports and the retrace bit of the input status register.
#pragma once

#include <cstdint>

#include "pc/machine.h"

namespace pc {

/// The VGA BIOS's default 256-colour palette: the 16 standard colours, 16
/// greys, the colour wheel of 216 entries and 8 blacks (6-bit components).
void loadDefaultPalette(uint8_t dac[256][3]);

// --- Video BIOS (interrupt 10h) -------------------------------------------

/// Function 00h. Mode 3 (80x25 text) and 0x13 (320x200x256) are provided;
/// bit 7 keeps the screen memory. Other modes are ignored. Every mode set
/// loads the default palette.
void biosSetMode(Machine& m, uint8_t mode);
/// Function 0Fh: the current BIOS mode (3 or 0x13; 0xFF while a VESA mode is set).
uint8_t biosGetMode(Machine& m);
/// Function 1A00h: AL = 0x1A and BL = 8 (VGA with colour display) when a VGA is present.
void biosDisplayCombination(Machine& m, uint8_t& al, uint8_t& bl);
/// Function 12h, BL = 10h: true when the EGA/VGA information answers (BL changed).
bool biosAlternateSelectAnswers(Machine& m);
/// Function 1130h: the character set for BH = 2 (8x14), 3 (8x8, codes 0..127
/// and the rest after it), 4 (8x8 from code 128: only 128 glyphs follow),
/// 6 (8x16); nullptr otherwise.
const uint8_t* biosFontPointer(Machine& m, uint8_t which);

// --- VESA BIOS Extensions (interrupt 10h, AH = 4Fh) -----------------------
// Each returns AX: 0x004F on success, 0x014F on failure; without a VESA BIOS
// the function number comes back unchanged.

struct VbeControllerInfo {
    char signature[4] = {};
    uint16_t version = 0;
    uint16_t totalMemory64K = 0;
    uint16_t modes[33] = {};  // ends with 0xFFFF
};

struct VbeModeInfo {
    uint16_t modeAttributes = 0;   // bit 0 supported, 1 extended information, 3 colour, 4 graphics
    uint8_t winAAttributes = 0;    // bit 0 present, 1 readable, 2 writable
    uint8_t winBAttributes = 0;
    uint16_t winGranularityKB = 0;
    uint16_t winSizeKB = 0;
    uint16_t winASegment = 0;
    uint16_t winBSegment = 0;
    uint16_t bytesPerScanLine = 0;
    uint16_t xResolution = 0;
    uint16_t yResolution = 0;
    uint8_t xCharSize = 0, yCharSize = 0;
    uint8_t numberOfPlanes = 0;
    uint8_t bitsPerPixel = 0;
    uint8_t numberOfBanks = 0;
    uint8_t memoryModel = 0;       // 4 = packed pixel
    uint8_t bankSizeKB = 0;
    uint8_t numberOfImagePages = 0;
};

uint16_t vbeControllerInfo(Machine& m, VbeControllerInfo& info);                  // 4F00h
uint16_t vbeModeInfo(Machine& m, uint16_t mode, VbeModeInfo& info);               // 4F01h
/// 4F02h. Bit 15 keeps the screen memory. Setting the mode that is already
/// current leaves memory and DAC untouched.
uint16_t vbeSetMode(Machine& m, uint16_t mode);
uint16_t vbeGetMode(Machine& m, uint16_t& mode);                                  // 4F03h
uint16_t vbeSetWindow(Machine& m, uint8_t window, uint16_t position);             // 4F05h, BH = 0
uint16_t vbeGetWindow(Machine& m, uint8_t window, uint16_t& position);            // 4F05h, BH = 1

// --- Video memory ---------------------------------------------------------

/// Geometry of the current graphics mode; 0 x 0 in text mode.
int screenWidth(Machine& m);
int screenHeight(Machine& m);
/// The frame buffer as the drawing layer addresses it: pixel (x, y) at
/// y * width + x. At least 1280 x 1024 bytes, whatever the card's memory.
uint8_t* frameBuffer(Machine& m);
uint32_t frameBufferBytes(Machine& m);
/// Reads and writes through the 64 KB window at the current window
/// position; the card's memory wraps at its size.
uint8_t windowRead(Machine& m, uint16_t offset);
void windowWrite(Machine& m, uint16_t offset, uint8_t value);
/// Tells the display that the frame changed; call after drawing.
void frameChanged(Machine& m);

// --- Ports ----------------------------------------------------------------

/// Reads port 3C7h (DAC state), 3C8h (write index), 3C9h (DAC data), 3DAh
/// (input status: bit 3 vertical retrace, bit 0 display disabled) and the
/// sound card's ports (pc/soundcard.h). Other ports read 0xFF.
uint8_t inPort(Machine& m, uint16_t port);
/// Writes 3C7h (read index), 3C8h (write index), 3C9h (DAC data, 6 bits
/// used) and the sound card's ports; other ports are ignored.
void outPort(Machine& m, uint16_t port, uint8_t value);

}  // namespace pc
