// What the show runner and the settings program share at start and at the
// end: the checks of the machine with their messages, the explanation of a
// failed mode set, and the way back to the text screen.
#pragma once

/// The processor, VGA and VESA checks, in this order; on the first that
/// fails its "Sorry" message is printed and the program's abortprogram runs.
void checkMachine();
/// The line that explains SV_setgmode's failure codes 1 to 4; nullptr for others.
const char* modeFailureLine(int code);
/// Releases the kit's registries, fades out with the configured fade,
/// returns to 80x25 text, waits 500 ms and clears the text screen.
void fadeToTextMode();
