// The eleven settings screens: one table of letters, lines, fields, limits
// and rules per screen, run by the common loop of screen.cpp; and the few
// entries that work their own way (song list, message text and its mode
// check, clock type, password).
#include "draw/sv.h"
#include "settings/screen.h"
#include "settings/settings.h"

namespace {

// Eighty spaces, one full console row. It is printed whole, or cut by a precision to clear part of
// a row.
constexpr const char* kBlanks80 = "                                                                                ";

// A text field of strrec as a string, whether or not the file ended it.
template <size_t N>
std::string text(const char (&field)[N]) {
    // At most N - 1 characters are taken, so a char[81] field gives a string of at most 80.
    return std::string(field, strnlen(field, N - 1));
}

// --- Night and Day ----------------------------------------------------------------

const SettingRow kNightAndDay[] = {
    {.format = "\t\t   A) Animation Delay (1 to 20):.......... %-5d\r\n",
     .entry = Entry::Number,
     .field = &SetRecord::nightDayDelay,
     .max = 20,
     .low = 1},
    {.format = "\t\t   B) Animation Frequency (1 to 19):...... %-5d\r\n",
     .entry = Entry::Number,
     .field = &SetRecord::nightDayFrequency,
     .max = 19,
     .low = 1},
    {.format = "\t\t   C) Show Flying Objects (Y/N):.......... %c\r\n",
     .entry = Entry::YesNo,
     .field = &SetRecord::nightDayFlying},
    {.format = "\t\t   D) Show Street Objects (Y/N):.......... %c\r\n",
     .entry = Entry::YesNo,
     .field = &SetRecord::nightDayStreet},
    {.format = "\t\t   E) Show Building Light Changes (Y/N):.. %c\r\n",
     .entry = Entry::YesNo,
     .field = &SetRecord::nightDayLights},
    {.format = "\t\t   F) Show Star Changes (Y/N):............ %c\r\n",
     .entry = Entry::YesNo,
     .field = &SetRecord::nightDayStars},
};

// --- Serenade -----------------------------------------------------------------------

void showSong(const SettingRow& row) { pc::print(row.format, text(strrec.musicFileName).c_str()); }

// Lists the songs in a box of up to 6 columns of 8 and takes the number of one.
void chooseSong(const SettingRow&) {
    pc::flushInputStream();
    // getMusicFileNames fills sypFiles and returns how many names there are. With none, a line on
    // row 29 says so and the setting stays as it was.
    const int count = getMusicFileNames();
    if (count == 0) {
        pc::gotoxy(17, 29);
        pc::print("No music files found.\n");
        return;
    }
    // The box frame is drawn 2 pixels wide; the width goes back to 1 once the choice is made.
    SV_setlinewidth(2);
    // The box spans the full width from y 210 to 343, room for 8 entries 16 pixels apart starting
    // at y 213.
    SV_framedrect(0, 210, 639, 343, 8, 26);
    for (int i = 0; i < count; ++i) {
        const std::string name(sypFiles[i].name);
        char entry[24];
        // Each entry is its index and the name up to its first dot. A name without a dot is shown
        // whole, since find then gives npos. The 24-byte buffer cuts longer entries.
        std::snprintf(entry, sizeof entry, "%d) %s", i, name.substr(0, name.find('.')).c_str());
        // Eight entries per column, 106 pixels between columns: entry 9 goes to column 1, row 1,
        // at x 111, y 229.
        SV_putstringxy(entry, static_cast<int16_t>(5 + 106 * (i / 8)), static_cast<int16_t>(213 + 16 * (i % 8)), 15);
    }
    // The prompt sits on row 23, below the box.
    pc::gotoxy(20, 23);
    pc::print("Enter the number next to your selection: ");
    // checkinteger caps the number at count, and the range check below then rejects that value
    // too, leaving the song unchanged.
    const int16_t n = checkinteger(static_cast<int16_t>(count), readEntryLine().c_str());
    if (n >= 0 && n < count) {
        const std::string name(sypFiles[n].name);
        std::memset(strrec.musicFileName, 0, sizeof strrec.musicFileName);
        // The stored name is the stem plus .SYP, whatever extension the listed file had. The
        // memset clears whatever a longer old name left behind.
        std::snprintf(strrec.musicFileName, sizeof strrec.musicFileName, "%s.SYP",
                      name.substr(0, name.find('.')).c_str());
    }
    SV_setlinewidth(1);
    pc::gotoxy(20, 23);
    // %.44s prints 44 of the blanks, wiping the prompt line from column 20.
    pc::print("%.44s\n", kBlanks80);
}

// The delay and clearing rate run from 0 to 32000 and the volume to 255. Row E has no field,
// because showSong and chooseSong work on strrec.musicFileName, and no marker, because chooseSong
// draws its own list and prompt.
const SettingRow kSerenade[] = {
    {.format = "\t\t   A) Display Delay (0 to 32000):......... %-5d\r\n",
     .entry = Entry::Number,
     .field = &SetRecord::serenadeDelay,
     .max = 32000},
    {.format = "\t\t   B) Play Volume (0 to 255):............. %-5d\r\n",
     .entry = Entry::Number,
     .field = &SetRecord::serenadeVolume,
     .max = 255},
    {.format = "\t\t   C) Screen Clearing Rate (0 to 32000):.. %-5d\r\n",
     .entry = Entry::Number,
     .field = &SetRecord::serenadeClearRate,
     .max = 32000},
    {.format = "\t\t   D) Choose Random Music (Y/N):.......... %c\r\n",
     .entry = Entry::YesNo,
     .field = &SetRecord::serenadeRandomMusic},
    {.format = "\t\t   E) Specify Music File to Play:......... %s\r\n",
     .entry = Entry::Custom,
     .show = showSong,
     .enter = chooseSong,
     .marker = false},
};

// --- Doodle -------------------------------------------------------------------------

const SettingRow kDoodle[] = {
    {.format = "\t\t   A) Initial Drawing Palette (0 to 9):... %-5d\r\n",
     .entry = Entry::Number,
     .field = &SetRecord::doodleDrawPalette,
     .max = 9},
    {.format = "\t\t   B) Display Palette (0 to 9):........... %-5d\r\n",
     .entry = Entry::Number,
     .field = &SetRecord::doodleDisplayPalette,
     .max = 9},
    {.format = "\t\t   C) Default Drawing Size (1 to 99):..... %-5d\r\n",
     .entry = Entry::Number,
     .field = &SetRecord::doodleDrawSize,
     .max = 99,
     .low = 1},
    {.format = "\t\t   D) Display Palette Delay (0 to 32000):. %-5d\r\n",
     .entry = Entry::Number,
     .field = &SetRecord::doodlePaletteDelay,
     .max = 32000},
    {.format = "\t\t   E) Byte Image File (R/B/P/W):.......... %c\r\n",
     .entry = Entry::LetterChoice,
     .field = &SetRecord::doodleByteImage,
     .letters = "RBPW",
     .other = 3},
    {.format = "\t\t   F) Initial Drawing Color (0 to 255):... %-5d\r\n",
     .entry = Entry::Number,
     .field = &SetRecord::doodleDrawColor,
     .max = 255},
};

// --- Duva raz Uzida -------------------------------------------------------------------

void showClockType(const SettingRow& row) {
    // Any nonzero value shows as 12 Hour.
    pc::print(row.format, setrec.timeSpace12Hour != 0 ? "12 Hour" : "24 Hour");
}

// "12" or "24": only the first character counts; anything else changes nothing.
void enterClockType(const SettingRow&) {
    // A whole line is read because the answer has two digits; "1" alone is already enough for 12
    // Hour.
    const std::string line = readEntryLine();
    if (line.empty()) return;
    if (line[0] == '1') setrec.timeSpace12Hour = 1;
    if (line[0] == '2') setrec.timeSpace12Hour = 0;
}

// The delay runs from 10 to 32000, and smaller entries are raised to 10. The clock size runs from
// 1 to 4. The screen mode changes only for a digit 1 to 5. Row B keeps its value in
// timeSpace12Hour through its own functions.
const SettingRow kTimeAndSpace[] = {
    {.format = "\t\t   A) Delay Value (10 to 32000):.......... %-5d\r\n",
     .entry = Entry::Number,
     .field = &SetRecord::timeSpaceDelay,
     .max = 32000,
     .low = 10},
    {.format = "\t\t   B) Digital Clock Type (Enter 12 or 24): %s\r\n",
     .entry = Entry::Custom,
     .show = showClockType,
     .enter = enterClockType},
    {.format = "\t\t   C) Display Time (Y/N):................. %c\r\n",
     .entry = Entry::YesNo,
     .field = &SetRecord::timeSpaceShowTime},
    {.format = "\t\t   D) Display Planets (Y/N):.............. %c\r\n",
     .entry = Entry::YesNo,
     .field = &SetRecord::timeSpacePlanets},
    {.format = "\t\t   E) Digital Clock Size (1 to 4):........ %-5d\r\n",
     .entry = Entry::Number,
     .field = &SetRecord::timeSpaceClockSize,
     .max = 4,
     .low = 1},
    {.format = "\t\t   F) Screen Mode (1, 2, 3, 4, 5):........ %d\r\n",
     .entry = Entry::ModeDigit,
     .field = &SetRecord::timeSpaceScreenMode,
     .other = kLeave},
};

// --- Diziriruz ID (Menagerie) ----------------------------------------------------------

// Only the three largest modes: 3, 4 or 5.
void showMenagerieMode(const SettingRow& row) {
    // Any mode other than 0x101 or 0x103 shows as 5.
    const int16_t mode = setrec.menagerieScreenMode;
    pc::print(row.format, mode == 0x101 ? 3 : mode == 0x103 ? 4 : 5);
}

void enterMenagerieMode(const SettingRow&) {
    // One character is read, so "45" counts as 4.
    const int c = readCharacter();
    // '4' gives 0x103 and '5' gives 0x105. '3', Enter and any other character give 0x101.
    setrec.menagerieScreenMode = c == '4' ? 0x103 : c == '5' ? 0x105 : 0x101;
}

// The counts and the delay run from 0 to 32000 and the palette from 0 to 9. Row F stores
// menagerieScreenMode through its own functions, so it needs no field.
const SettingRow kMenagerie[] = {
    {.format = "\t\t   A) Delay Value (0 to 32000):........... %-5d\r\n",
     .entry = Entry::Number,
     .field = &SetRecord::menagerieDelay,
     .max = 32000},
    {.format = "\t\t   B) Background Patterns (0 to 32000):... %-5d\r\n",
     .entry = Entry::Number,
     .field = &SetRecord::menagerieBackPatterns,
     .max = 32000},
    {.format = "\t\t   C) Foreground A Patterns (0 to 32000):. %-5d\r\n",
     .entry = Entry::Number,
     .field = &SetRecord::menagerieForeAPatterns,
     .max = 32000},
    {.format = "\t\t   D) Foreground B Patterns (0 to 32000):. %-5d\r\n",
     .entry = Entry::Number,
     .field = &SetRecord::menagerieForeBPatterns,
     .max = 32000},
    {.format = "\t\t   E) Centerpiece Patterns (0 to 32000):.. %-5d\r\n",
     .entry = Entry::Number,
     .field = &SetRecord::menagerieCenterPatterns,
     .max = 32000},
    {.format = "\t\t   F) Screen Mode (3, 4, 5):.............. %-5d\r\n",
     .entry = Entry::Custom,
     .show = showMenagerieMode,
     .enter = enterMenagerieMode},
    {.format = "\t\t   G) Palette (0 to 9):................... %-5d\r\n",
     .entry = Entry::Number,
     .field = &SetRecord::menageriePalette,
     .max = 9},
    {.format = "\t\t   H) Palette Shift Qty (0 to 32000):..... %-5d\r\n",
     .entry = Entry::Number,
     .field = &SetRecord::menagerieShiftQty,
     .max = 32000},
    {.format = "\t\t   I) Screen Clear Rate (0 to 32000):..... %-5d\r\n",
     .entry = Entry::Number,
     .field = &SetRecord::menagerieClearRate,
     .max = 32000},
};

// --- PCX Slide Show ----------------------------------------------------------------------

const SettingRow kPcxShow[] = {
    {.format = "\t\t   A) Picture Display Time (Seconds):..... %-5d\r\n",
     .entry = Entry::Number,
     .field = &SetRecord::pcxDisplayTime,
     .max = 32000,
     .low = 1},
    {.format = "\t\t   B) Screen Clear Type (Fade/Palette):... %c\r\n",
     .entry = Entry::LetterChoice,
     .field = &SetRecord::pcxClearType,
     .letters = "FP",
     .other = 0,
     .shownOtherwise = 'F'},
    {.format = "\t\t   C) Fading Steps (0 to 32000):.......... %-5d\r\n",
     .entry = Entry::Number,
     .field = &SetRecord::pcxFadeSteps,
     .max = 32000},
    {.format = "\t\t   D) Fading Delay (0 to 32000):.......... %-5d\r\n",
     .entry = Entry::Number,
     .field = &SetRecord::pcxFadeDelay,
     .max = 32000},
    {.format = "\t\t   E) Number of Pictures to Display:...... %-5d\r\n",
     .entry = Entry::Number,
     .field = &SetRecord::pcxPictureCount,
     .max = 5,
     .low = 1},
    {.format = "\t\t   F) Display Order (Random/Sequential):.. %c\r\n",
     .entry = Entry::LetterChoice,
     .field = &SetRecord::pcxRandomOrder,
     .letters = "SR",
     .other = 0,
     .shownOtherwise = 'S'},
};

// --- Control Functions -----------------------------------------------------------------

// The password gate reads at most 8 characters, so a longer password could
// never be typed back: the new one is taken up to 8 characters.
constexpr size_t kPasswordTyped = 8;

// The password is never shown: a set one appears as eight stars, whatever
// its length, so a look at the screen gives nothing away.
void showPassword(const SettingRow& row) { pc::print(row.format, strrec.password[0] != 0 ? "********" : ""); }

// Typed without echo, a star for each character; Enter alone keeps the
// password as it is.
void enterPassword(const SettingRow&) {
    // Raw keys are read with getch rather than a line, so nothing typed shows on screen but a
    // star.
    std::string typed;
    for (;;) {
        const int c = pc::getch();
        if (c == '\r') break;
        // A 0 byte starts a two-byte key. Its second byte is read here so that it is not taken as
        // a character.
        if (c == 0) {
            (void)pc::getch();  // extended keys are no part of a password
        } else if (c == '\b') {
            // "\b \b" steps back, blanks the star and steps back again. Backspace on an empty
            // entry does nothing.
            if (!typed.empty()) {
                typed.pop_back();
                pc::print("\b \b");
            }
        } else if (c >= 32 && typed.size() < kPasswordTyped) {
            typed.push_back(static_cast<char>(c));
            pc::print("*");
        }
    }
    pc::print("\r\n");
    if (typed.empty()) return;
    // The whole field is zeroed first, so a shorter new password leaves no tail of the old one.
    std::memset(strrec.password, 0, sizeof strrec.password);
    std::memcpy(strrec.password, typed.data(), typed.size());
}

// Fade delay, fade steps and palette delay take 0 to 32000. D is the Y/N switch, and E is the
// password itself, which is kept in strrec rather than setrec.
const SettingRow kControlFunct[] = {
    {.format = "\t\t   A) Menu Screen Fading Delay:........... %-5d\r\n",
     .entry = Entry::Number,
     .field = &SetRecord::menuFadeDelay,
     .max = 32000},
    {.format = "\t\t   B) Menu Screen Fadeout Steps:.......... %-5d\r\n",
     .entry = Entry::Number,
     .field = &SetRecord::menuFadeSteps,
     .max = 32000},
    {.format = "\t\t   C) Palette Switching & Clearing Delay:. %-5d\r\n",
     .entry = Entry::Number,
     .field = &SetRecord::paletteClearDelay,
     .max = 32000},
    {.format = "\t\t   D) Enable Password Protection (Y/N):... %c\r\n",
     .entry = Entry::YesNo,
     .field = &SetRecord::passwordEnabled},
    {.format = "\t\t   E) Change Password (8 chars):.......... %s\r\n",
     .entry = Entry::Custom,
     .show = showPassword,
     .enter = enterPassword},
};

// --- Rad Azare (New Prism) ----------------------------------------------------------------

// The maximum step stays above the minimum, and the minimum below the maximum.
int16_t maxStepRule(int16_t value) {
    // With minimum 5, an entry of 3 stores 6. With minimum 1, an entry of 1 stores 2, the floor.
    const int16_t stored = value > setrec.prismMinStep ? value : static_cast<int16_t>(setrec.prismMinStep + 1);
    return stored < 2 ? int16_t{2} : stored;
}

int16_t minStepRule(int16_t value) {
    // With maximum 6, an entry of 8 stores 5. An entry of 0 is below the maximum but is raised to
    // the floor of 1.
    const int16_t stored = value < setrec.prismMaxStep ? value : static_cast<int16_t>(setrec.prismMaxStep - 1);
    return stored < 1 ? int16_t{1} : stored;
}

// Thirteen rows, A to M. Each step size goes through its rule above instead of a lower bound, and
// each rule reads the other field, so the order in which G and H are entered changes what is
// stored. The repeat limit and shift rate start at 1, and a mode key other than 1 to 5 keeps the
// mode.
const SettingRow kNewPrism[] = {
    {.format = "\t\t   A) Delay Value (0 to 32000):........... %-5d\r\n",
     .entry = Entry::Number,
     .field = &SetRecord::prismDelay,
     .max = 32000},
    {.format = "\t\t   B) Draw with Pattern 1 (Y/N):.......... %c\r\n",
     .entry = Entry::YesNo,
     .field = &SetRecord::prismPattern1},
    {.format = "\t\t   C) Draw with Pattern 2 (Y/N):.......... %c\r\n",
     .entry = Entry::YesNo,
     .field = &SetRecord::prismPattern2},
    {.format = "\t\t   D) Draw with Pattern 3 (Y/N):.......... %c\r\n",
     .entry = Entry::YesNo,
     .field = &SetRecord::prismPattern3},
    {.format = "\t\t   E) Draw with Pattern 4 (Y/N):.......... %c\r\n",
     .entry = Entry::YesNo,
     .field = &SetRecord::prismPattern4},
    {.format = "\t\t   F) Draw with Pattern 5 (Y/N):.......... %c\r\n",
     .entry = Entry::YesNo,
     .field = &SetRecord::prismPattern5},
    {.format = "\t\t   G) Maximum Step Size (2 to 30):........ %-2d\r\n",
     .entry = Entry::Number,
     .field = &SetRecord::prismMaxStep,
     .max = 30,
     .rule = maxStepRule},
    {.format = "\t\t   H) Minimum Step Size (1 to 10):........ %-2d\r\n",
     .entry = Entry::Number,
     .field = &SetRecord::prismMinStep,
     .max = 10,
     .rule = minStepRule},
    {.format = "\t\t   I) Max Repetition Limit (1 to 32000):.. %-5d\r\n",
     .entry = Entry::Number,
     .field = &SetRecord::prismRepeatLimit,
     .max = 32000,
     .low = 1},
    {.format = "\t\t   J) Screen Mode (1,2,3,4,5)............. %d\r\n",
     .entry = Entry::ModeDigit,
     .field = &SetRecord::prismScreenMode,
     .other = kLeave},
    {.format = "\t\t   K) Palette Shift Rate (1 to 32000):.... %-5d\r\n",
     .entry = Entry::Number,
     .field = &SetRecord::prismShiftRate,
     .max = 32000,
     .low = 1},
    {.format = "\t\t   L) Clear Screen After (0 to 32000):.... %-5d\r\n",
     .entry = Entry::Number,
     .field = &SetRecord::prismClearAfter,
     .max = 32000},
    {.format = "\t\t   M) Random Pattern Display (Y/N):....... %c\r\n",
     .entry = Entry::YesNo,
     .field = &SetRecord::prismRandom},
};

// --- Weaver -----------------------------------------------------------------------------

// Plot types are typed and shown as 1 to 3 and stored as 0 to 2.
int16_t plotTypeRule(int16_t value) { return value > 0 ? static_cast<int16_t>(value - 1) : int16_t{0}; }

// Adds back the 1 that plotTypeRule took off, so a stored 0 shows as 1.
void showPlotType(const SettingRow& row) { pc::print(row.format, setrec.weaverPattern3Type + 1); }

// Fourteen rows, A to N. The plot type H is capped at 3 before plotTypeRule, so entries 0 to 3
// store 0, 0, 1 and 2. B stores P for any key but C. A mode key other than 1 to 5 gives 0x13, and
// the palette digit J falls back to 1.
const SettingRow kWeaver[] = {
    {.format = "\t\t   A) Delay Value (0 to 32000):........... %-5d\r\n",
     .entry = Entry::Number,
     .field = &SetRecord::weaverDelay,
     .max = 32000},
    {.format = "\t\t   B) Plot with Character/Pattern (C/P):.. %c\r\n",
     .entry = Entry::LetterChoice,
     .field = &SetRecord::weaverPlotPattern,
     .letters = "CP",
     .other = 1,
     .shownOtherwise = 'P'},
    {.format = "\t\t   C) Duration (Screen width times X):.... %-5d\r\n",
     .entry = Entry::Number,
     .field = &SetRecord::weaverDuration,
     .max = 32000,
     .low = 1},
    {.format = "\t\t   D) Draw with Pattern 1 (Y/N):.......... %c\r\n",
     .entry = Entry::YesNo,
     .field = &SetRecord::weaverPattern1},
    {.format = "\t\t   E) Draw with Pattern 2 (Y/N):.......... %c\r\n",
     .entry = Entry::YesNo,
     .field = &SetRecord::weaverPattern2},
    {.format = "\t\t   F) Draw with Pattern 3 (Y/N):.......... %c\r\n",
     .entry = Entry::YesNo,
     .field = &SetRecord::weaverPattern3},
    {.format = "\t\t   G) Draw with Pattern 4 (Y/N):.......... %c\r\n",
     .entry = Entry::YesNo,
     .field = &SetRecord::weaverPattern4},
    {.format = "\t\t   H) Pattern 3 Plot Type (1/2/3):........ %-5d\r\n",
     .entry = Entry::Number,
     .field = &SetRecord::weaverPattern3Type,
     .max = 3,
     .rule = plotTypeRule,
     .show = showPlotType},
    {.format = "\t\t   I) Screen Mode (1,2,3,4,5)............. %d\r\n",
     .entry = Entry::ModeDigit,
     .field = &SetRecord::weaverScreenMode,
     .other = 0x13},
    {.format = "\t\t   J) Palette to Use (1 to 9)............. %d\r\n",
     .entry = Entry::PaletteDigit,
     .field = &SetRecord::weaverPalette},
    {.format = "\t\t   K) Random Palette Shift (Y/N):......... %c\r\n",
     .entry = Entry::YesNo,
     .field = &SetRecord::weaverPaletteShift},
    {.format = "\t\t   L) Shift After (1 to 32000) Durations:. %-5d\r\n",
     .entry = Entry::Number,
     .field = &SetRecord::weaverShiftAfter,
     .max = 32000,
     .low = 1},
    {.format = "\t\t   M) Clear Screen (0 to 32000) Durations: %-5d\r\n",
     .entry = Entry::Number,
     .field = &SetRecord::weaverClearAfter,
     .max = 32000},
    {.format = "\t\t   N) Random Weaves (Y/N):................ %c\r\n",
     .entry = Entry::YesNo,
     .field = &SetRecord::weaverRandom},
};

// --- Doverovi VUD (Mirror III) --------------------------------------------------------------

// 320x200 has room for a depth of 50 at most.
void depthForMode() {
    // Runs after a depth entry: depth 80 in mode 0x13 becomes 50.
    if (setrec.mirrorDepth > 50 && setrec.mirrorScreenMode == 0x13) setrec.mirrorDepth = 50;
}

void modeForDepth() {
    // Runs after a mode entry, so choosing mode 1 while the depth is 80 lowers the depth to 50 as
    // well.
    if (setrec.mirrorScreenMode == 0x13 && setrec.mirrorDepth >= 50) setrec.mirrorDepth = 50;
}

// Sixteen rows, A to P, the most of any screen: P sits on row 24, just above the choice prompt.
// The depth is typed as 10 to 80 and then checked against the mode. The mode falls back to 0x13
// for keys other than 1 to 5, and a shape key other than L, B, C or R keeps the shape.
const SettingRow kMirror3[] = {
    {.format = "\t\t   A) Delay Value (0 to 32000):........... %-5d\r\n",
     .entry = Entry::Number,
     .field = &SetRecord::mirrorDelay,
     .max = 32000},
    {.format = "\t\t   B) Line/Box/Circle/Random (L/B/C/R):... %c\r\n",
     .entry = Entry::LetterChoice,
     .field = &SetRecord::mirrorShape,
     .letters = "LBCR",
     .other = kLeave},
    {.format = "\t\t   C) Depth of Pattern (10 to 80):........ %-3d\r\n",
     .entry = Entry::Number,
     .field = &SetRecord::mirrorDepth,
     .max = 80,
     .low = 10,
     .after = depthForMode},
    {.format = "\t\t   D) Draw with Pattern 1 (Y/N):.......... %c\r\n",
     .entry = Entry::YesNo,
     .field = &SetRecord::mirrorPattern1},
    {.format = "\t\t   E) Draw with Pattern 2 (Y/N):.......... %c\r\n",
     .entry = Entry::YesNo,
     .field = &SetRecord::mirrorPattern2},
    {.format = "\t\t   F) Draw with Pattern 3 (Y/N):.......... %c\r\n",
     .entry = Entry::YesNo,
     .field = &SetRecord::mirrorPattern3},
    {.format = "\t\t   G) Draw with Pattern 4 (Y/N):.......... %c\r\n",
     .entry = Entry::YesNo,
     .field = &SetRecord::mirrorPattern4},
    {.format = "\t\t   H) Use First Mirror (Y/N):............. %c\r\n",
     .entry = Entry::YesNo,
     .field = &SetRecord::mirrorUseFirst},
    {.format = "\t\t   I) Use Second Mirror (Y/N):............ %c\r\n",
     .entry = Entry::YesNo,
     .field = &SetRecord::mirrorUseSecond},
    {.format = "\t\t   J) Use Third Mirror (Y/N):............. %c\r\n",
     .entry = Entry::YesNo,
     .field = &SetRecord::mirrorUseThird},
    {.format = "\t\t   K) Screen Mode (1,2,3,4,5)............. %d\r\n",
     .entry = Entry::ModeDigit,
     .field = &SetRecord::mirrorScreenMode,
     .other = 0x13,
     .after = modeForDepth},
    {.format = "\t\t   L) Palette to Use (1 to 9)............. %d\r\n",
     .entry = Entry::PaletteDigit,
     .field = &SetRecord::mirrorPalette},
    {.format = "\t\t   M) Random Palette Shift (Y/N):......... %c\r\n",
     .entry = Entry::YesNo,
     .field = &SetRecord::mirrorPaletteShift},
    {.format = "\t\t   N) Shift After (1 to 32000) Patterns:.. %-5d\r\n",
     .entry = Entry::Number,
     .field = &SetRecord::mirrorShiftAfter,
     .max = 32000,
     .low = 1},
    {.format = "\t\t   O) Clear Screen After (0 to 32000):.... %-5d\r\n",
     .entry = Entry::Number,
     .field = &SetRecord::mirrorClearAfter,
     .max = 32000},
    {.format = "\t\t   P) Random Patterns & Mirrors (Y/N):.... %c\r\n",
     .entry = Entry::YesNo,
     .field = &SetRecord::mirrorRandom},
};

// --- Screen Message -----------------------------------------------------------------------

// Mode 1 (320x200) has room for 40 characters of message.
void enterMessageMode(const SettingRow& row) {
    int c = readCharacter();
    // Row 24 holds either the warning or the blanks that clear an earlier one.
    pc::gotoxy(8, 24);
    // A 45-character message with '1' prints the warning and stores mode 3, 0x101, instead. With
    // 40 characters or fewer, the '1' stands as typed.
    if (text(strrec.screenMessageText).size() > 40 && c == '1') {
        pc::print("To use screen mode 1, message text length must be less than 40!\n");
        c = '3';
    } else {
        pc::print("%s\n", kBlanks80);
    }
    // Keys other than 1 to 5 give row.other, which is 0x101 for this row.
    storeModeDigit(row, c);
}

// The M line, then the message itself centred on row 23.
void showMessage(const SettingRow& row) {
    // The format has no value to fill in.
    pc::print("%s", row.format);
    const std::string message = text(strrec.screenMessageText);
    // A message of 79 or 80 characters starts in the first column.
    pc::gotoxy(std::max(1, (80 - static_cast<int>(message.size())) / 2), 23);
    pc::print("%s\n", message.c_str());
}

// A line of up to 80 characters: the line editor takes no more.
void enterMessage(const SettingRow&) {
    // Rows 22 and 23 lie between the last row, M on row 21, and the choice prompt on row 25. They
    // hold the prompt and the typed text.
    pc::gotoxy(1, 22);
    pc::print("Enter up to 80 characters:\n");
    pc::print("%s", kBlanks80);
    pc::gotoxy(1, 23);
    pc::flushInputStream();
    // The limit is one less than the field size, which leaves room for the terminator.
    const std::string line = pc::readLine(sizeof strrec.screenMessageText - 1);
    // Zeroing first ends the text and removes what remains of a longer old message.
    std::memset(strrec.screenMessageText, 0, sizeof strrec.screenMessageText);
    std::memcpy(strrec.screenMessageText, line.data(), std::min(line.size(), sizeof strrec.screenMessageText - 1));
}

// Runs after the loop's own clearing and removes the prompt and the typed line from rows 22 and
// 23.
void clearMessageEntry() {
    pc::gotoxy(1, 22);
    pc::print("%s", kBlanks80);
    pc::gotoxy(1, 23);
    pc::print("%s", kBlanks80);
}

const SettingRow kScreenMessage[] = {
    {.format = "\t\t   A) Delay Value (0 to 32000):........... %-5d\r\n",
     .entry = Entry::Number,
     .field = &SetRecord::messageDelay,
     .max = 32000},
    {.format = "\t\t   B) Floating Message (Y/N):............. %c\r\n",
     .entry = Entry::YesNo,
     .field = &SetRecord::messageFloat},
    {.format = "\t\t   C) Float Duration (Screen width = 1):.. %-5d\r\n",
     .entry = Entry::Number,
     .field = &SetRecord::messageFloatDuration,
     .max = 32000,
     .low = 1},
    {.format = "\t\t   D) Zoom Message (Y/N):................. %c\r\n",
     .entry = Entry::YesNo,
     .field = &SetRecord::messageZoom},
    {.format = "\t\t   E) Zoom In, Out, or Both (I/O/B):...... %c\r\n",
     .entry = Entry::LetterChoice,
     .field = &SetRecord::messageZoomType,
     .letters = "IOB",
     .other = 2},
    {.format = "\t\t   F) Single Character Message (Y/N):..... %c\r\n",
     .entry = Entry::YesNo,
     .field = &SetRecord::messageSingleChar},
    {.format = "\t\t   G) Faded Message (Y/N):................ %c\r\n",
     .entry = Entry::YesNo,
     .field = &SetRecord::messageFade},
    {.format = "\t\t   H) Scatter Message (Y/N):.............. %c\r\n",
     .entry = Entry::YesNo,
     .field = &SetRecord::messageScatter},
    {.format = "\t\t   I) Screen Mode (1,2,3,4,5)............. %d\r\n",
     .entry = Entry::ModeDigit,
     .field = &SetRecord::messageScreenMode,
     .other = 0x101,
     .enter = enterMessageMode},
    {.format = "\t\t   J) Palette to Use (1 to 9)............. %d\r\n",
     .entry = Entry::PaletteDigit,
     .field = &SetRecord::messagePalette},
    {.format = "\t\t   K) Random Palette Shift (Y/N):......... %c\r\n",
     .entry = Entry::YesNo,
     .field = &SetRecord::messagePaletteShift},
    {.format = "\t\t   L) Random Message Patterns (Y/N):...... %c\r\n",
     .entry = Entry::YesNo,
     .field = &SetRecord::messageRandom},
    {.format = "\t\t   M) Change Screen Message (80 Chars Max)\n",
     .entry = Entry::Custom,
     .show = showMessage,
     .enter = enterMessage,
     .marker = false,
     .afterClear = clearMessageEntry},
};

// The table's size comes from the array type, so the screen's last letter always matches the
// number of rows.
template <size_t N>
int16_t run(const char* title, int16_t x, const SettingRow (&rows)[N]) {
    return runSettingScreen(SettingScreen{title, x, rows, static_cast<int>(N)});
}

}  // namespace

// Each titleX is the pixel x of the title, drawn at y 35 inside the header frame. Night and Day
// has a delay of 1 to 20, a frequency of 1 to 19 and four Y/N switches, A to F.
int16_t nightAndDaySettings() { return run("* Velmora * Night & Day Settings Menu *", 156, kNightAndDay); }
// Serenade has five rows, A to E, with the song list on E.
int16_t serenadeSettings() { return run("* Velmora * Serenade Settings Menu *", 176, kSerenade); }
// Doodle has palettes 0 to 9, a size of 1 to 99 and a colour of 0 to 255. The byte image letters
// R, B, P and W store 0 to 3, and any other key stores 3.
int16_t doodleSettings() { return run("* Velmora * Doodle Settings Menu *", 176, kDoodle); }
// Duva Raz Uzida has six rows, A to F.
int16_t timeAndSpaceSettings() { return run("* Velmora * Duva Raz Uzida Settings Menu *", 144, kTimeAndSpace); }
// Menagerie has nine rows, A to I.
int16_t menagerieSettings() { return run("* Velmora * Menagerie Settings Menu *", 164, kMenagerie); }
// For the PCX show, the display time starts at 1 second and the picture count runs from 1 to 5. F
// stores 0 and P 1 for the clear type, S 0 and R 1 for the order, and any other key stores 0.
int16_t pcxShowSettings() { return run("* Velmora * PCX Slide Show Settings Menu *", 144, kPcxShow); }
int16_t controlFunctSettings() { return run("* Velmora * Control Functions Settings Menu *", 132, kControlFunct); }
// Rad Azare has thirteen rows, A to M.
int16_t newPrismSettings() { return run("* Velmora * Rad Azare Settings Menu *", 164, kNewPrism); }
int16_t weaverSettings() { return run("* Velmora * Weaver Settings Menu *", 176, kWeaver); }
int16_t mirror3Settings() { return run("* Velmora * Mirror III Settings Menu *", 160, kMirror3); }
// Screen Message has thirteen rows; its last row, M on row 21, shows the message itself on row 23.
int16_t screenMessageSettings() { return run("* Velmora * Screen Message Settings Menu *", 144, kScreenMessage); }
