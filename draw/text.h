// Text of the SV_ kit: strings and characters drawn from the BIOS character
// sets (chosen with SV_setfont, svga.h) straight into the 256-colour page,
// magnified by a whole-number size, with a character origin and a 20-entry
// stack of text states.
//
// Colour words: ink in the low byte, background in the high byte, where a
// background of 0 leaves the pixels behind the glyph unchanged. A glyph cell
// is 8 x H pixels (H = 8, 14 or 16 by the font), n x n screen pixels per
// glyph pixel at size n.
#pragma once

#include <cstdint>

#include "draw/svga.h"

/// Sets the size n (a size of 0 counts as 1).
void SV_setcharsize(uint16_t n);
int SV_getcharsize();
/// 8 * n and H * n.
int SV_charwidth();
int SV_charht();

/// Draws every byte of the NUL-terminated string (all 256 codes are glyphs)
/// from (x, y), the top left of the first cell. A character that would end
/// beyond the screen width stops the string; the first is always drawn.
/// At size 1 a set bit writes the ink, even ink 0; at larger sizes a pixel
/// whose colour would be 0 is left alone when the background is not 0.
/// The current position is not changed.
void SV_putstringxy(const char* s, int16_t x, int16_t y, uint16_t colour);
/// One character, only when x + 8 * n <= screen width; a pixel whose colour
/// would be 0 is never written.
void SV_putchar(uint16_t c, int16_t x, int16_t y, uint16_t colour);
/// strlen(s) * 8 * n.
int SV_stringwidth(const char* s);
/// Fills count cells from the current position (SV_movetoxy) with the
/// background byte if it is not 0, else with the ink byte; nothing when
/// count <= 0.
void SV_clearstring(int16_t count, uint16_t colour);

/// Sets the character origin, keeping the old one as the previous origin.
/// Returns -1 (origin unchanged) when x0 or y0 lies off the screen, else 0.
int SV_setcharorigin(int16_t x0, int16_t y0);
int SV_charx0();
int SV_chary0();
int SV_lastcharx0();
int SV_lastchary0();

/// Pushes origin, font and size; ignored when 20 states are already saved.
void SV_savecharstate();
/// Pops the last saved state and puts it in force; nothing when none is saved.
void SV_restorecharstate();
