// Serenade (letter R): Diziriruz ID's trigonometric figures in 640x480 with
// shifting palettes while a .SYP song plays through the resident player,
// started at the show's start and stopped at its end.
#pragma once

#include <cstdint>

#include "config/songfiles.h"

/// Runs the show until a key; returns 0.
int serenade();
