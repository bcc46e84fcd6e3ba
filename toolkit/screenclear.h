// The screen-clearing effects: a transition picked at random and played over
// the picture on screen, ending on a screen of colour 0 in replace mode.
#pragma once

#include <cstdint>

/// Plays one of the eight effects: 0 fade, 1 palette blackout, 2 running
/// spark, 3 colour waves, 4 curtain, 5 fans, 6 stamp storm, 7 tile
/// collapse. d is an extra pause in milliseconds (palette effects after each
/// entry, the tile collapse d + 25 after each tile). The caller reinstalls
/// its palette afterwards. Returns 0.
int screenClear(int16_t d);
/// The same with the effect chosen by the caller (0..7).
int screenClearEffect(int16_t d, int effect);
