// Diziriruz ID (letter E): screens composed in four layers, a background,
// two foregrounds and a centrepiece, each of elements drawn at random from
// the layer's own list (pattern primitives, stripes, borders, character
// walls, stamps, exclusive-or fans, trigonometric figures). Between screens
// the palette shifts; every so many screens the screen is cleared.
#pragma once

#include <cstdint>

/// Runs the show until a key or the left button; returns 0.
int menagerie2();

namespace menagerie {

/// The layers and how many elements each list holds.
enum class Layer { Background, ForeA, ForeB, Centre };
int elementCount(Layer layer);

/// The centre the show works with: xmax / 2 - 1 and ymax / 2 - 1.
extern int16_t hx, hy;
/// Screens drawn since the start or the last clear; 0 again after 32000.
extern int16_t screenCounter;
/// The palette generator installed last by a switch (0 before the first).
extern int16_t currentPalette;

/// The colour step before each element: 1 again from 244 up (also after
/// the fans have run the colour far past 255), else up by random(10).
void elementColourStep();
/// Draws element `number` (1..elementCount) of a layer with the show's
/// settings, in the current mode; hx and hy must be set. Element 11 of the
/// background goes on into element 12.
void drawElement(Layer layer, int16_t number);

}  // namespace menagerie
