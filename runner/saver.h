// The show runner as a screensaver's display hack. The host says so in the
// environment (VELMORA_HACK); the runner then runs the one show it was
// given until the screensaver ends it: no main menu, no password box (the
// screensaver's lock is the password), and a show that ends by itself
// leaves its reason on the screen instead of ending the program, which the
// screensaver would only start again.
#pragma once

#include <cstdint>

/// True when the host runs the show runner as a display hack.
bool saverMode();

/// A show's name by its letter (either case); nullptr for other letters.
const char* showNameOf(int16_t letter);

/// What a hack run changes in the loaded settings: password protection off,
/// and the show's screen mode from VELMORA_SHOW_MODE (1 to 5, as the
/// settings screens number them) when it is set, the show has one and the
/// settings program would allow that mode for the show's settings.
void applySaverSettings(int16_t letter);

/// Runs the show with `letter` through `runShow` and then shows why it
/// ended and waits until the host ends the program. Never returns.
[[noreturn]] void runAsSaver(int16_t letter, void (*runShow)(int16_t letter));
