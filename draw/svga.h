// The SV_ drawing kit: the single 256-colour page of the graphic programs.
//
// Environment checks, mode setting, geometry, pixels, lines with mode, width
// and style, rectangles, circles, ellipses, fills, screen images, byte and
// bit patterns, the millisecond delay, the DAC with its fades, and the choice
// of BIOS font used by the text operations (text.h).
//
// The state (colour, position, line settings, font, saved palette) belongs
// to the program; mode, video memory and DAC belong to the machine.
//
// Coordinates are signed 16-bit pixel positions and colours are palette
// indices (the low byte of the argument is used). Every operation clips at
// the screen edges: pixels outside the screen are left unwritten and every
// drawing rule holds for the pixels that are on it. Reads of pixels outside
// the screen give 0.
#pragma once

#include <cstdint>

// --- Environment and modes ---------------------------------------------------

/// Processor class: 0 8088, 1 8086, 2 NEC V20, 3 NEC V30, 4 80188, 5 80186,
/// 6 80286, 7 80386 or later.
int SV_getprocessor();
/// 1 when a VGA answers (video BIOS 12h/10h and 1A00h), else 0.
int SV_vgacard();
/// 1 when VBE 4F00h answers with the "VESA" signature, else 0.
int SV_vesabiosexists();

/// Sets a mode: below 0x14 through the video BIOS (0x13 is 320x200, 3 is
/// text), otherwise through VBE. Returns 0 when set or already current; 1 no
/// VESA BIOS; 2 the mode is not offered or not usable; 3 window granularity
/// is not 64 KB; 4 the read and write windows lie at different segments.
/// A VESA mode that is already current keeps the screen and the palette.
int SV_setgmode(uint16_t mode);
/// The current mode (VBE 4F03h when a VESA BIOS exists, else the BIOS mode).
int SV_getgmode();
/// 64 KB pages of video memory counted at the last actual switch to a VESA
/// mode (16 when the memory did not wrap within 249 pages); 0 before any.
int SV_videopages();

int SV_xres();
int SV_yres();
int SV_xmax();
int SV_ymax();

/// Waits ms milliseconds through the BIOS wait service.
void SV_msecdelay(uint16_t ms);

// --- Drawing state -------------------------------------------------------------

/// Colour of SV_lineto, SV_linerel and SV_drawpoly.
void SV_setcolor(uint16_t c);
/// 0 replace, 1 XOR (the argument's low bit).
void SV_setlinemode(int16_t mode);
/// The line width becomes w | 1.
void SV_setlinewidth(uint16_t w);
int SV_getlinewidth();
/// Styles 0..7 (bit 31 of the pattern is the first step of a line):
/// 0 solid, 1 0xC0C0C0C0, 2 0xFF00FF00, 3 0xFFF0FFF0, 4 0xF000F000,
/// 5 0xFFFF0000, 6 0xFFFFF0F0, 7 0xFFF0F0F0. A value whose low 15 bits are
/// 8 or more keeps the style.
void SV_setlinestyle(uint16_t style);
/// The current position, shared by SV_lineto, SV_linerel and SV_clearstring.
void SV_movetoxy(int16_t x, int16_t y);

// --- Pixels and lines ------------------------------------------------------------

/// Stores c at (x, y); always replaces.
void SV_writepixel(int16_t x, int16_t y, uint16_t c);
int SV_readpixel(int16_t x, int16_t y);

/// A line from the end with the smaller y (the first end when both y are
/// equal), both ends included, pixels by Bresenham's rule. Width and style
/// plot a run of width pixels across the line at each step whose style bit
/// is set; XOR mode XORs instead of storing.
void SV_line(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint16_t c);
/// SV_line from the current position in the current colour; the position
/// becomes the end point.
void SV_lineto(int16_t x, int16_t y);
void SV_linerel(int16_t dx, int16_t dy);
/// n - 1 lines through n points (x, y pairs) in the current colour; open.
void SV_drawpoly(int16_t n, const int16_t* points);

// --- Rectangles and fills ----------------------------------------------------------

/// Outline by four lines that never touch a pixel twice (XOR-safe), with
/// the line mode, width and style.
void SV_rectangle(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint16_t c);
/// Fills the rectangle, then draws the outline inset by half the line width
/// when it still has an inside.
void SV_framedrect(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint16_t frame, uint16_t fill);
/// SV_rectangle around the screen, inset by half the line width.
void SV_screenborder(uint16_t c);
/// Row y from the smaller to the larger x, both included; always replaces.
void SV_scanline(int16_t x1, int16_t x2, int16_t y, uint16_t c);
/// Both corners included, in any order; always replaces.
void SV_fillrect(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint16_t c);
void SV_clearscreen(uint16_t c);

// --- Circles and ellipses (always replace, no style) ------------------------------

/// Midpoint circle; width w draws w outlines with radii rising by 1.
void SV_circle(int16_t xc, int16_t yc, int16_t r, uint16_t c);
/// Vertical radius r, horizontal radius r / aspect; width as SV_circle.
void SV_ellipse(int16_t xc, int16_t yc, int16_t r, uint16_t c, float aspect);
/// Filled by scan lines.
void SV_fillellipse(int16_t xc, int16_t yc, int16_t r, uint16_t c, float aspect);
void SV_fillcircle(int16_t xc, int16_t yc, int16_t r, uint16_t c);

// --- Images and patterns -------------------------------------------------------------

/// Copies the width x height block at (x, y) into buffer, row after row.
void SV_getimage(uint8_t* buffer, int16_t x, int16_t y, int16_t width, int16_t height);
/// Copies buffer to the screen, opaque. With magnify m above 1 (at most 10)
/// every source pixel becomes an m x m block.
void SV_putimage(const uint8_t* buffer, int16_t x, int16_t y, int16_t width, int16_t height, int16_t magnify);
/// Copies a screen block elsewhere as if through a buffer, so overlapping
/// moves are exact. Source pixels off the screen arrive as 0.
void SV_moveimage(int16_t sx, int16_t sy, int16_t dx, int16_t dy, int16_t width, int16_t height);
/// Byte pattern: palette indices row after row, 0 transparent; mode 0
/// stores, any other mode XORs.
void SV_putbytepattern(const uint8_t* pattern, int16_t x, int16_t y, int16_t width, int16_t height, int16_t mode);
/// Bit pattern: a packed bit stream, most significant bit first, width bits
/// per row without padding. colours: low byte for 1 bits, high byte for 0
/// bits (0 = leave the pixel). Mode 0 stores, any other mode XORs.
void SV_putbitpattern(const uint8_t* pattern, int16_t x, int16_t y, int16_t width, int16_t height, int16_t mode,
                      uint16_t colours);

// --- Registries of saved blocks, windows and extended-memory handles --------------

void SV_freeallblocks();
void SV_freeallwinds();
void SV_freeallhimem();

// --- Font selection (the text operations are in text.h) ------------------------------

/// Selects BIOS character set f (above 6 becomes 6, 5 becomes 2): 2 is 8x14,
/// 3 and 4 are 8x8, 6 (and 0, 1) 8x16; re-applies the character size.
/// Returns the font number in force.
int SV_setfont(uint16_t f);
int SV_getfont();

// --- Palette -------------------------------------------------------------------------

/// Reads count entries (1..256) of 3 bytes from index start.
void SV_readDAC(uint16_t start, uint16_t count, uint8_t* buffer);
/// Waits for a vertical retrace, then writes count entries (1..256) from
/// index start.
void SV_writeDAC(uint16_t start, uint16_t count, const uint8_t* buffer);
/// Writes entry index & 0xFF through SV_writeDAC.
void SV_setDAC(uint16_t index, uint16_t red, uint16_t green, uint16_t blue);
/// Saves the palette and fades it to black in steps (outside 1..50: 10),
/// waiting delay ms before each step.
void SV_fadeout(int16_t steps, uint16_t delay);
/// Fades from the current palette to the one saved by the last SV_fadeout;
/// does nothing when no fade-out has happened in this program.
void SV_fadein(int16_t steps, uint16_t delay);

// --- For tests and diagnostics ----------------------------------------------------------

namespace draw {

struct RegistryInfo {
    bool created = false;  // made by the first mode set
    int capacity = 0;
    int entries = 0;
};
enum class Registry { Blocks, Windows, Himem };
RegistryInfo registryInfo(Registry which);

}  // namespace draw
