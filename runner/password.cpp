#include "runner/password.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "config/config.h"
#include "draw/sv.h"

namespace {

constexpr int kMaxTyped = 8;
constexpr int16_t kMessageCells = 21;
constexpr const char* kPrompt = "Please Enter Password";
constexpr const char* kWrong = "Incorrect Password!!!";

void showMessage(const PasswordBoxPlace& box, const char* text, uint16_t ink) {
    SV_movetoxy(box.textX, box.textY);
    SV_clearstring(kMessageCells, 0);
    SV_putstringxy(text, box.textX, box.textY, ink);
}

// Reads the entry without echo, key by key: Enter ends it and is not kept;
// the eighth character ends it too. Every other code, Backspace and both
// codes of an extended key included, is kept as typed. Nothing is written
// to the console, so the box stays exactly where it is.
int readEntry(char (&typed)[kMaxTyped + 1]) {
    int count = 0;
    while (count < kMaxTyped) {
        const int c = pc::getch();
        if (c == '\r') break;
        typed[count++] = static_cast<char>(c);
    }
    typed[count] = 0;
    return count;
}

// The stored password is compared by length and bytes, so that a NUL typed
// as the first code of an extended key cannot cut the entry short. Only as
// many characters as the box takes count: a longer password in the file
// (the field holds 10) is opened by its first 8 rather than never.
bool matches(const char* typed, int count) {
    const size_t stored = std::min(strnlen(strrec.password, sizeof strrec.password), static_cast<size_t>(kMaxTyped));
    return stored == static_cast<size_t>(count) && std::memcmp(typed, strrec.password, stored) == 0;
}

// Waits for the key that dismisses "Incorrect Password!!!"; what else was
// typed meanwhile is dropped, so no key of it starts the next entry.
void waitForKey() {
    if (pc::getch() == 0) pc::getch();  // the second code of an extended key
    pc::flushStdin();
}

// Relative luminance of a palette entry (6-bit components), as the sRGB
// standard weighs its channels.
double luminance(const uint8_t* rgb) {
    double sum = 0;
    const double weights[3] = {0.2126, 0.7152, 0.0722};
    for (int i = 0; i < 3; ++i) {
        const double c = (rgb[i] & 63) / 63.0;
        sum += weights[i] * (c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
    }
    return sum;
}

double contrast(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }

// The box's ink: the given colour while it reads on the fill (a contrast of
// 3:1, the least asked of large text), else the palette's brightest entry,
// the one that stands out most from the fill. A box the user cannot read
// would lock the screen for good.
uint16_t readableInk(PasswordBoxColours colours) {
    constexpr double kLeastContrast = 3.0;
    uint8_t dac[768];
    SV_readDAC(0, 256, dac);
    const double fill = luminance(dac + 3 * (colours.fill & 0xFF));
    if (contrast(luminance(dac + 3 * (colours.ink & 0xFF)), fill) >= kLeastContrast) return colours.ink;
    uint16_t best = colours.ink;
    double bestContrast = 0;
    for (uint16_t c = 0; c < 256; ++c) {
        const double k = contrast(luminance(dac + 3 * c), fill);
        if (k > bestContrast) {
            best = c;
            bestContrast = k;
        }
    }
    return best;
}

}  // namespace

PasswordBoxPlace passwordBoxPlace() {
    const bool lowRes = SV_getgmode() <= 0x13;
    PasswordBoxPlace p{};
    p.textX = static_cast<int16_t>(SV_xres() / 2 - 84);
    p.textY = static_cast<int16_t>(SV_yres() / 2 - (lowRes ? 4 : 8));
    p.left = static_cast<int16_t>(p.textX - 10);
    p.top = static_cast<int16_t>(p.textY - 10);
    p.right = static_cast<int16_t>(p.textX + 178);
    p.bottom = static_cast<int16_t>(p.textY + (lowRes ? 18 : 26));
    return p;
}

bool passwordGate(PasswordBoxColours colours, OnWrongPassword onWrong) {
    if (setrec.passwordEnabled != 1) return true;
    while (pc::kbhit()) pc::getch();

    const PasswordBoxPlace box = passwordBoxPlace();
    const uint16_t ink = readableInk(colours);
    SV_setlinewidth(3);
    SV_framedrect(box.left, box.top, box.right, box.bottom, ink, colours.fill);
    SV_putstringxy(kPrompt, box.textX, box.textY, ink);

    bool granted = false;
    for (;;) {
        char typed[kMaxTyped + 1];
        const int count = readEntry(typed);
        // The entry is over: an Enter added after the eighth character, or
        // anything else typed with it, must not reach the caller's screen.
        pc::flushStdin();
        if (matches(typed, count)) {
            granted = true;
            break;
        }
        showMessage(box, kWrong, ink);
        waitForKey();
        if (onWrong == OnWrongPassword::Refuse) break;
        showMessage(box, kPrompt, ink);
    }
    SV_setlinewidth(1);
    return granted;
}
