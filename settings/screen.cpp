// The frame, the input loop and the helpers that every settings screen shares.
//
// The setting lines go through the standard output onto the 640x480 screen,
// which the console treats as 80 columns by 30 rows: letter A on row 9, the
// values from column 60, the "?" entry marker at column 68, the choice
// prompt on row 25.
#include "settings/screen.h"

#include "draw/sv.h"
#include "settings/settings.h"

namespace {

// The console reads a line of at most 127 characters, as DOS does.
constexpr size_t kLineMax = 127;

// With letter A on row 9, rows 9 to 24 can hold up to 16 setting lines, A to P, above this prompt
// row.
constexpr int kChoiceRow = 25;
constexpr int kMarkerColumn = 68;

// Prints one row at the current cursor position. The formats end in a line break, so the rows of a
// screen follow one another down from row 9.
void showRow(const SettingRow& row) {
    if (row.show != nullptr) {
        row.show(row);
        return;
    }
    switch (row.entry) {
        case Entry::Number:
            pc::print(row.format, setrec.*row.field);
            break;
        case Entry::YesNo:
            // Any value other than 1 shows as N.
            pc::print(row.format, setrec.*row.field == 1 ? 'Y' : 'N');
            break;
        case Entry::ModeDigit:
            pc::print(row.format, modeDigit(setrec.*row.field));
            break;
        case Entry::PaletteDigit:
            pc::print(row.format, setrec.*row.field);
            break;
        case Entry::LetterChoice: {
            const int code = setrec.*row.field;
            const int letters = static_cast<int>(std::strlen(row.letters));
            // A code outside the letters, whether negative or past the end of the string, prints
            // shownOtherwise.
            pc::print(row.format, code >= 0 && code < letters ? row.letters[code] : row.shownOtherwise);
            break;
        }
        case Entry::Custom:
            break;
    }
}

void enterRow(const SettingRow& row) {
    if (row.entry == Entry::Custom) return;  // custom rows have no field of setrec
    int16_t& field = setrec.*row.field;
    switch (row.entry) {
        case Entry::Number: {
            // checkinteger has already capped the value at max. The rule or the lower bound then
            // sets the bottom: with low 1, an entry of 0 stores 1.
            const int16_t value = checkinteger(row.max, readEntryLine().c_str());
            if (row.rule != nullptr) {
                field = row.rule(value);
            } else {
                field = value < row.low ? row.low : value;
            }
            break;
        }
        case Entry::YesNo: {
            const int c = readCharacter();
            field = (c == 'Y' || c == 'y') ? 1 : 0;
            break;
        }
        case Entry::ModeDigit:
            storeModeDigit(row, readCharacter());
            break;
        case Entry::PaletteDigit: {
            const int c = readCharacter();
            field = static_cast<int16_t>(c >= '1' && c <= '9' ? c - '0' : 1);
            break;
        }
        case Entry::LetterChoice: {
            int c = readCharacter();
            // Lower-case letters become upper-case, so 'r' finds 'R'.
            if (c >= 'a') c -= 32;
            // The c > 0 test keeps 0 away from strchr, which would find the terminator and give an
            // index one past the last letter.
            const char* found = c > 0 && c < 256 ? std::strchr(row.letters, c) : nullptr;
            if (found != nullptr) {
                field = static_cast<int16_t>(found - row.letters);
            } else if (row.other != kLeave) {
                field = static_cast<int16_t>(row.other);
            }
            break;
        }
        case Entry::Custom:
            break;
    }
}

}  // namespace

int readCharacter() {
    const std::string line = pc::readLine(kLineMax);
    // An empty line (Enter alone) gives '\n', which runSettingScreen takes as leaving the screen.
    // The unsigned char cast keeps bytes above 127 positive, from 128 to 255.
    return line.empty() ? '\n' : static_cast<unsigned char>(line[0]);
}

std::string readEntryLine() { return pc::readLine(kLineMax); }

int modeDigit(int16_t mode) {
    switch (mode) {
        case 0x13:
            return 1;
        case 0x100:
            return 2;
        case 0x101:
            return 3;
        case 0x103:
            return 4;
        case 0x105:
            return 5;
        default:
            return 0;
    }
}

void storeModeDigit(const SettingRow& row, int c) {
    static const int16_t kModes[] = {0x13, 0x100, 0x101, 0x103, 0x105};
    int16_t& field = setrec.*row.field;
    // '3' gives kModes[2], which is 0x101. Any other character stores row.other, unless row.other
    // is kLeave.
    if (c >= '1' && c <= '5') {
        field = kModes[c - '1'];
    } else if (row.other != kLeave) {
        field = static_cast<int16_t>(row.other);
    }
}

void setMenuHeader(int type) {
    // Every screen has the one kind of header there is.
    (void)type;
    framedPanel(60, 20, 580, 109, 8, 26);
    shadowedText("Enter the letter next to your choice to change a setting.", 92, 50, 15);
    shadowedText("Please note limits on allowable values for each setting.", 96, 65, 15);
    shadowedText("Press Enter to return to the Main Menu.", 164, 80, 15);
}

// Letter A maps to row 9, where the row list starts; C gives row 11.
int findYSpot(int letter) { return letter - 'A' + 9; }

// Reads at most 5 characters, and any non-digit among them gives 0. For example, "123" gives 123,
// "12a" gives 0, "123456" gives 12345, and "99999" with max 32000 gives 32000. An empty line also
// gives 0.
int16_t checkinteger(int16_t max, const char* text) {
    char digits[6] = {};
    int count = 0;
    for (int i = 0; i < 5; ++i) {
        const char c = text[i];
        if (c == '\0' || c == '\n') break;
        if (c < '0' || c > '9') return 0;
        digits[count++] = c;
    }
    const long value = count == 0 ? 0 : std::strtol(digits, nullptr, 10);
    return value > max ? max : static_cast<int16_t>(value);
}

// Loops until Enter alone, or a letter outside A to the screen's last letter, is typed. Each pass
// reprints every row, so a value changed by the entry or by an after hook shows at once.
int16_t runSettingScreen(const SettingScreen& screen) {
    int16_t result = 0;
    setMenuHeader(1);
    shadowedText(screen.title, screen.titleX, 35, 15);
    pc::print("\n");
    const int lastLetter = 'A' + screen.count - 1;
    for (;;) {
        pc::gotoxy(1, 9);
        for (int i = 0; i < screen.count; ++i) showRow(screen.rows[i]);

        pc::flushInputStream();
        pc::gotoxy(1, kChoiceRow);
        pc::print("\t\t   Choice: ");
        int letter = readCharacter();
        if (letter >= 'a') letter -= 32;
        // With 6 rows the last letter is F, so G, a digit or Enter leaves the screen.
        if (letter == '\n' || letter < 'A' || letter > lastLetter) break;

        // result stays 1 once any letter has been chosen, even if no value changed.
        result = 1;
        const int row = findYSpot(letter);
        const SettingRow& setting = screen.rows[letter - 'A'];
        // The marker blanks the value's 13 columns from column 68 and puts the cursor just after
        // the '?', where the entry is echoed.
        if (setting.marker) {
            pc::gotoxy(kMarkerColumn, row);
            pc::print("?            ");
            pc::gotoxy(kMarkerColumn + 1, row);
            pc::flushInputStream();
        }
        if (setting.enter != nullptr) {
            setting.enter(setting);
        } else {
            enterRow(setting);
        }
        // after runs before the rows are redrawn, so a dependent setting it changes appears on the
        // next pass.
        if (setting.after != nullptr) setting.after();

        // Clears the marker and the choice prompt, so the next pass starts from an empty prompt.
        pc::gotoxy(kMarkerColumn, row);
        pc::print("             ");
        pc::gotoxy(1, kChoiceRow);
        pc::print("\t\t\t\t\t\t\t\n");
        if (setting.afterClear != nullptr) setting.afterClear();
    }
    cleanAndFade();
    return result;
}
