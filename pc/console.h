// The console: the keyboard as the language library reads it (getch, kbhit,
// line input, password input) and the standard output, which goes to the
// 80x25 text screen in text mode and is drawn with the BIOS teletype in the
// graphics modes (8x16 cells; 8x8 in 320x200), scrolling at the bottom.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <string>
#include <string_view>

#include "pc/machine.h"

namespace pc {

/// Ink of the teletype in the graphics modes; background pixels become 0.
inline constexpr uint8_t kTeletypeColour = 7;

/// One key without echo. An extended key gives 0, and its scan code on the next call.
int consoleGetch(Machine& m);
/// True when a key (or the second code of an extended key) is waiting.
bool consoleKbhit(Machine& m);
/// Line input with echo: printable characters up to `maxChars`, Backspace
/// erases, Esc clears the line, Enter ends it (echoed as CR LF).
std::string consoleReadLine(Machine& m, size_t maxChars);
/// Writes `prompt`, then reads up to 8 characters without echo until Enter.
std::string consoleGetpass(Machine& m, std::string_view prompt);

/// The standard output (and error output): CR, LF, BS, BEL and TAB act as on DOS.
void consoleWrite(Machine& m, std::string_view bytes);
int consolePrintf(Machine& m, const char* format, ...) __attribute__((format(printf, 2, 3)));
int consoleVprintf(Machine& m, const char* format, va_list args);
/// Direct-video output to the text screen with the current text attribute.
void consoleDirectWrite(Machine& m, std::string_view bytes);

/// 1-based column and row, as gotoxy takes them.
void consoleGotoxy(Machine& m, int column, int row);
int consoleWhereX(Machine& m);
int consoleWhereY(Machine& m);
/// Clears the text screen with the current attribute and homes the cursor.
void consoleClrscr(Machine& m);
void consoleTextColor(Machine& m, int colour);
void consoleTextBackground(Machine& m, int colour);
/// Columns and rows of the console in the current mode.
int consoleColumns(Machine& m);
int consoleRows(Machine& m);

/// The text screen as UTF-8 lines, trailing blanks and blank lines dropped.
std::string textScreenUtf8(const Machine& m);
/// What the terminal gets when the run ends: the rows that scrolled off the
/// text screen since it was last cleared (the latest kTextHistoryRows),
/// then the screen, as textScreenUtf8 writes it.
std::string terminalTextUtf8(const Machine& m);
/// The Unicode code point of a code page 437 character.
uint32_t cp437ToUnicode(uint8_t c);

}  // namespace pc
