// The password gate: a small framed box drawn over whatever is on the screen
// that asks for the configured password (strrec.password) when protection is
// on (setrec.passwordEnabled is exactly 1). The show runner and the settings
// program share it; they differ in the box's colours and in what a wrong
// password leads to.
#pragma once

#include <cstdint>

/// Colours of the box: frame and text, and the fill behind the text.
struct PasswordBoxColours {
    uint16_t ink;
    uint16_t fill;
};

/// The settings program's box.
inline constexpr PasswordBoxColours kSettingsPasswordBox{244, 243};

/// What follows a wrong password. Either way the box shows
/// "Incorrect Password!!!" and waits for a key first.
enum class OnWrongPassword {
    AskAgain,  // the same box asks again, until the right password is typed
    Refuse,    // the gate answers false: the caller opens nothing
};

/// Asks for the password when protection is on: keys typed before the box
/// appears are discarded, up to 8 characters are read without echo (Enter
/// ends the entry early) and compared exactly, case included. Whatever is
/// typed beyond the entry, and beyond the key that dismisses a wrong
/// password's message, is discarded too. The box is drawn in `colours.ink`
/// unless that is too dark to read on the fill; then in the palette's
/// brightest entry. True when the caller may go on: protection is off or
/// the password was right. Nothing is drawn or read when protection is off.
/// Leaves the line width at 1 when it has drawn the box.
bool passwordGate(PasswordBoxColours colours, OnWrongPassword onWrong);

/// Where the box lies in the current mode: the text origin and the frame's
/// corners (in 320x200 the box is 8 pixels lower, for the 8x8 font).
struct PasswordBoxPlace {
    int16_t textX, textY;
    int16_t left, top, right, bottom;
};
PasswordBoxPlace passwordBoxPlace();
