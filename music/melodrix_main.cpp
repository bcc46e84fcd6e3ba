// MELODRIX: the resident music player (music/melodrix.h).
#include "music/melodrix.h"
#include "pc/host/host.h"

// It never sets a graphics mode: no window, even where a display is at hand.
int main(int argc, char** argv) { return pc::host::start(argc, argv, music::melodrixMain, pc::host::Screen::TextOnly); }
