// MELODRIX: the resident music player (music/melodrix.h).
#include "music/melodrix.h"
#include "pc/host/host.h"

int main(int argc, char** argv) { return pc::host::start(argc, argv, music::melodrixMain); }
