// The trigonometric figures that Diziriruz ID and Serenade draw around the
// screen's centre: waves, sine ribbons and rings, plotted as lines from
// the centre, small marks or byte-image stamps.
#pragma once

#include <cstdint>

/// Draws one figure: type 1 waves, 2 sine ribbons, 3 rings, 0 one of the
/// three at random. Stamps come from byte1.bif (source 1) or from one of
/// byte1.bif, planets.bif and weavepat.bif (source 2). After every plot the
/// colour advances and, when delay is above 0, the figure waits that many
/// milliseconds. It does not poll input. Returns 0.
int mathPat1(int16_t type, int16_t source, int16_t delay);
