// The window back end: shows the machine's display in an SDL2 window and
// turns the user's keys and mouse into keyboard-buffer entries and
// mouse-driver state.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "pc/machine.h"

namespace pc::host {

/// Where a picture of frameW x frameH pixels goes in a window of winW x winH:
/// shown at 4:3 (so 320x200 and 640x400 get taller pixels), scaled by the
/// largest whole factor that fits (smaller than 1 only when the window is),
/// centred; with `stretch` it fills the whole window.
struct Placement {
    int x = 0, y = 0, w = 0, h = 0;
};
Placement placeFrame(int frameW, int frameH, int winW, int winH, bool stretch);

/// The BIOS key word for an SDL key with its modifiers and the text it
/// typed, or 0 when the key gives none.
uint16_t biosKeyWord(int sdlKeycode, uint16_t sdlMod, uint32_t typedChar);

class Window {
public:
    /// Opens the window; nullptr and a reason when no display can be had.
    static std::unique_ptr<Window> open(bool stretch, int refreshHz, std::string& error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    /// Handles the window's events. False when the user closed it.
    bool pumpEvents(Machine& m);
    /// Draws the machine's picture when VRAM, DAC or mode changed (or the window needs it).
    void presentIfChanged(Machine& m);
    /// True once after the user pressed Ctrl+Alt+R (`video`: with Shift).
    bool takeRecordToggle(bool& video);
    /// Sleeps until the next display refresh, waking early for input.
    void waitForNextFrame();

    struct Impl;

private:
    explicit Window(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace pc::host
