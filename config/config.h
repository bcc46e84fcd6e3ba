// The two configuration records and their files: setrec (104 little-endian
// 16-bit words, VM4A.CFG) and strrec (269 bytes of NUL-terminated text,
// VM4B.CFG). A file is nothing but its record's bytes.
#pragma once

#include <cstddef>
#include <cstdint>

struct SetRecord {
    int16_t mirrorDelay;  // 0: plot delay of Doverovi VUD
    int16_t mirrorDepth;  // 2: depth of pattern (plots per pattern)
    int16_t mirrorPattern1;  // 4: draw with pattern 1
    int16_t mirrorPattern2;  // 6: draw with pattern 2
    int16_t mirrorPattern3;  // 8: draw with pattern 3
    int16_t mirrorScreenMode;  // 10: video mode of Doverovi VUD
    int16_t mirrorPaletteShift;  // 12: random palette shift on/off
    int16_t mirrorShiftAfter;  // 14: patterns between palette shifts
    int16_t mirrorPattern4;  // 16: draw with pattern 4
    int16_t mirrorShape;  // 18: figure drawn: line, box, circle or random
    int16_t mirrorPalette;  // 20: palette generator number
    int16_t mirrorRandom;  // 22: random patterns and mirrors
    int16_t mirrorClearAfter;  // 24: patterns between screen clears; 0 = never clear
    int16_t reservedWord1;  // 26: reserved; no program acts on it
    int16_t mirrorUseFirst;  // 28: use first mirror
    int16_t mirrorUseSecond;  // 30: use second mirror
    int16_t mirrorUseThird;  // 32: use third mirror
    int16_t weaverDelay;  // 34: plot delay of Weaver
    int16_t weaverPalette;  // 36: palette generator number
    int16_t weaverPaletteShift;  // 38: random palette shift on/off
    int16_t weaverPattern3Type;  // 40: plot type of pattern 3
    int16_t weaverPlotPattern;  // 42: plot with character or pattern
    int16_t weaverShiftAfter;  // 44: durations between palette shifts
    int16_t weaverScreenMode;  // 46: video mode of Weaver
    int16_t weaverPattern1;  // 48: draw with pattern 1
    int16_t weaverPattern2;  // 50: draw with pattern 2
    int16_t weaverPattern3;  // 52: draw with pattern 3
    int16_t weaverPattern4;  // 54: draw with pattern 4
    int16_t weaverClearAfter;  // 56: durations between screen clears; 0 = never clear
    int16_t weaverRandom;  // 58: random weaves
    int16_t weaverDuration;  // 60: duration, in screen widths
    int16_t messageFloat;  // 62: floating message effect
    int16_t messageZoomType;  // 64: zoom direction
    int16_t messageZoom;  // 66: zoom message effect
    int16_t messageSingleChar;  // 68: single character message effect
    int16_t messageRise;  // 70: rising-words effect; has no settings letter, only the show's random pattern choice sets it
    int16_t messageScatter;  // 72: scatter message effect
    int16_t messagePalette;  // 74: palette generator number
    int16_t messagePaletteShift;  // 76: random palette shift on/off
    int16_t messageScreenMode;  // 78: video mode of Screen Message
    int16_t messageRandom;  // 80: random choice of message patterns
    int16_t messageFloatDuration;  // 82: float duration in screen widths
    int16_t messageFade;  // 84: faded message effect
    int16_t prismDelay;  // 86: plot delay of Rad Azare
    int16_t prismShiftRate;  // 88: palette shift rate
    int16_t prismMaxStep;  // 90: maximum step size
    int16_t prismMinStep;  // 92: minimum step size
    int16_t prismRepeatLimit;  // 94: maximum repetition limit
    int16_t prismRandom;  // 96: random pattern display
    int16_t prismClearAfter;  // 98: clear screen after; 0 = never clear
    int16_t prismPattern1;  // 100: draw with pattern 1
    int16_t prismPattern2;  // 102: draw with pattern 2
    int16_t prismPattern3;  // 104: draw with pattern 3
    int16_t prismPattern4;  // 106: draw with pattern 4
    int16_t prismPattern5;  // 108: draw with pattern 5
    int16_t prismScreenMode;  // 110: video mode of Rad Azare
    int16_t menuFadeSteps;  // 112: number of steps of the whole-screen fade-outs
    int16_t menuFadeDelay;  // 114: delay of each step of those fade-outs
    int16_t paletteClearDelay;  // 116: delay used when switching palettes and clearing
    int16_t pcxPictureCount;  // 118: number of pictures to display
    int16_t pcxDisplayTime;  // 120: picture display time in seconds
    int16_t pcxFadeSteps;  // 122: fading steps
    int16_t pcxFadeDelay;  // 124: fading delay
    int16_t pcxClearType;  // 126: screen clear type
    int16_t pcxRandomOrder;  // 128: display order
    int16_t timeSpaceClockSize;  // 130: digital clock character size
    int16_t timeSpaceScreenMode;  // 132: video mode of Duva raz Uzida
    int16_t timeSpacePlanets;  // 134: display planets
    int16_t timeSpaceShowTime;  // 136: display time
    int16_t timeSpaceDelay;  // 138: delay value
    int16_t timeSpace12Hour;  // 140: digital clock type
    int16_t doodleDrawPalette;  // 142: initial drawing palette
    int16_t doodleDisplayPalette;  // 144: display palette
    int16_t doodleDrawSize;  // 146: default drawing size
    int16_t doodlePaletteDelay;  // 148: display palette delay
    int16_t doodleByteImage;  // 150: byte image file chosen by letter
    int16_t doodleDrawColor;  // 152: initial drawing colour
    int16_t reservedWord2;  // 154: reserved; no program acts on it
    int16_t reservedWord3;  // 156: reserved; no program acts on it
    int16_t menagerieDelay;  // 158: plot delay of Diziriruz ID and of the shared pattern primitives
    int16_t messageDelay;  // 160: plot delay of Screen Message
    int16_t passwordEnabled;  // 162: password protection on/off
    int16_t reservedWord4;  // 164: reserved; no program acts on it
    int16_t reservedWord5;  // 166: reserved; no program acts on it
    int16_t reservedWord6;  // 168: reserved; no program acts on it
    int16_t reservedWord7;  // 170: reserved; no program acts on it
    int16_t serenadeVolume;  // 172: music play volume
    int16_t serenadeDelay;  // 174: display delay
    int16_t serenadeClearRate;  // 176: screen clearing rate
    int16_t serenadeRandomMusic;  // 178: choose random music
    int16_t menagerieBackPatterns;  // 180: background patterns
    int16_t menagerieForeAPatterns;  // 182: foreground A patterns
    int16_t menagerieForeBPatterns;  // 184: foreground B patterns
    int16_t menagerieCenterPatterns;  // 186: centerpiece patterns
    int16_t menageriePalette;  // 188: palette
    int16_t menagerieClearRate;  // 190: screen clear rate
    int16_t menagerieShiftQty;  // 192: palette shift quantity
    int16_t menagerieScreenMode;  // 194: video mode of Diziriruz ID
    int16_t nightDayDelay;  // 196: animation delay
    int16_t nightDayStars;  // 198: show star changes
    int16_t nightDayLights;  // 200: show building light changes
    int16_t nightDayFlying;  // 202: show flying objects
    int16_t nightDayStreet;  // 204: show street objects
    int16_t nightDayFrequency;  // 206: animation frequency
};
static_assert(sizeof(SetRecord) == 208, "setrec is 104 words");

struct StrRecord {
    char reservedBytes1[11];      // 0: carried through unchanged
    char screenMessageText[81];   // 11: message text, up to 80 characters
    char password[11];            // 92: up to 10 characters, compared exactly
    char reservedBytes2[153];     // 103: carried through unchanged
    char musicFileName[13];       // 256: song file name (8.3 with ".SYP")
};
static_assert(sizeof(StrRecord) == 269, "strrec is 269 bytes");

inline constexpr size_t kSetRecordBytes = 208;
inline constexpr size_t kStrRecordBytes = 269;

/// The process-wide records; all zero before the first load.
extern SetRecord setrec;
extern StrRecord strrec;

/// The step count and step delay of the whole-screen fades as the programs
/// take them: a hand-edited file's value outside 0..32000 is brought into
/// that range (a negative delay would otherwise wait 65 s a step).
int16_t menuFadeStepsInRange();
uint16_t menuFadeDelayInRange();

/// Loads VM4A.CFG into setrec, then VM4B.CFG into strrec. Only the opens are
/// checked: a short file fills the front of its record, extra bytes are
/// ignored. A file that cannot be opened is reported through the program's
/// errorMsg, then abortprogram. Returns 0.
int getConfigSettings();

/// Writes both records to their files. Each is written to a temporary file
/// of a unique name beside it (beside a symbolic link's target) with its
/// mode and owner, and renamed over the old one once both are complete, so
/// each file is always either the old one or the new one whole; only a
/// crash in the instant between the two renames can pair a new VM4A.CFG
/// with the old VM4B.CFG. Where the directory takes no new file (or the
/// owner could not be kept) the file is rewritten in place, flushed and
/// synced, without that guarantee. A file that cannot be written (read-only,
/// not a regular file) is reported as on loading, and neither file changes.
/// Returns 0.
int saveConfigSettings();

/// The record's bytes as stored in its file, and back.
void encodeSetRecord(const SetRecord& rec, unsigned char out[kSetRecordBytes]);
void decodeSetRecord(const unsigned char* bytes, size_t count, SetRecord& rec);

// Provided by each program: its own failure report and fatal stop.
int errorMsg(const char* msg);
[[noreturn]] void abortprogram();
