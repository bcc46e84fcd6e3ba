// The BIOS keyboard: a ring buffer of key words (scan code in the high byte,
// character in the low byte) and the names of keys used by input scripts.
#pragma once

#include <cstdint>
#include <string_view>

#include "pc/machine.h"

namespace pc {

/// Appends a key word; false when the buffer is full (the key is lost, as the BIOS would beep).
/// Any number of writers, in any processes of the machine, may append at once.
bool pushKey(Machine& m, uint16_t word);
/// True when a key waits (head differs from tail). Does not read it.
bool keyWaiting(Machine& m);
/// Removes and returns the next key word; 0 when none waits. One reader only.
uint16_t popKey(Machine& m);
/// Empties the buffer by setting the tail to the head. Called by the reader.
void flushKeys(Machine& m);

/// The key word for a script key name: a single character, or Enter, Esc,
/// Backspace, Tab, Space, F1-F12, Up, Down, Left, Right, Home, End, PgUp,
/// PgDn, Ins, Del, Ctrl+A .. Ctrl+Z (names compared without case).
/// Returns false for an unknown name.
bool keyWordForName(std::string_view name, uint16_t& word);
/// The key word a US keyboard gives for a printable character (32..126).
uint16_t keyWordForChar(char c);

}  // namespace pc
