// What every settings screen shares: a screen is a title and a table of
// setting rows, one per letter from A; the loop in screen.cpp prints the rows
// with their values, reads a letter and then the entry of that row's kind.
#pragma once

#include <cstdint>
#include <string>

#include "config/config.h"

/// How a row's value is typed and stored.
enum class Entry {
    Number,        // one line through checkinteger(max), then the lower bound or the row's rule
    YesNo,         // one character: 'Y' or 'y' stores 1, anything else 0
    ModeDigit,     // one character: '1' to '5' select 0x13, 0x100, 0x101, 0x103, 0x105
    PaletteDigit,  // one character: '1' to '9', anything else 1
    LetterChoice,  // one character, upper-cased: the code of its letter
    Custom,        // none of these: the row's own show and enter functions
};

/// For ModeDigit and LetterChoice rows: any other character leaves the field.
inline constexpr int kLeave = -1;

struct SettingRow {
    /// The line as printed, its value included (a printf format).
    const char* format;
    Entry entry;
    int16_t SetRecord::*field = nullptr;
    /// Number: the largest value stored, and the smallest (a smaller one is raised to it).
    int16_t max = 0;
    int16_t low = 0;
    /// Number: replaces the lower bound when set; gets the checked value, gives the stored one.
    int16_t (*rule)(int16_t value) = nullptr;
    /// LetterChoice: the letter of each stored code, from 0.
    const char* letters = nullptr;
    /// ModeDigit and LetterChoice: the code stored for any other character, or kLeave.
    int other = kLeave;
    /// LetterChoice: shown for a stored code that has no letter.
    char shownOtherwise = '?';
    /// Runs after the value is stored (a setting that depends on another).
    void (*after)() = nullptr;
    /// How the line is printed and how the entry is read, when the kind's
    /// own way does not fit (always set for Custom rows).
    void (*show)(const SettingRow& row) = nullptr;
    void (*enter)(const SettingRow& row) = nullptr;
    /// Whether the "?" entry marker is printed and the value typed after it.
    bool marker = true;
    /// Runs after the entry's line has been cleared.
    void (*afterClear)() = nullptr;
};

struct SettingScreen {
    const char* title;
    int16_t titleX;
    const SettingRow* rows;
    int count;
};

/// The screen loop; returns 1 when a setting letter was chosen, else 0.
int16_t runSettingScreen(const SettingScreen& screen);

/// The first character of the next line typed (10 for an empty line).
int readCharacter();
/// A whole line typed with echo.
std::string readEntryLine();

/// Stores a mode digit's mode in a row's field by the row's rule.
void storeModeDigit(const SettingRow& row, int c);
/// 1 to 5 for the modes 0x13, 0x100, 0x101, 0x103, 0x105; 0 for any other.
int modeDigit(int16_t mode);
