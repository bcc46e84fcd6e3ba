#include "runner/password.h"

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

void waitForKey() {
    if (pc::getch() == 0) pc::getch();  // the second code of an extended key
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
    SV_setlinewidth(3);
    SV_framedrect(box.left, box.top, box.right, box.bottom, colours.ink, colours.fill);
    SV_putstringxy(kPrompt, box.textX, box.textY, colours.ink);

    bool granted = false;
    for (;;) {
        char typed[kMaxTyped + 1];
        const int count = readEntry(typed);
        if (matches(typed, count)) {
            granted = true;
            break;
        }
        showMessage(box, kWrong, colours.ink);
        waitForKey();
        if (onWrong == OnWrongPassword::Refuse) break;
        showMessage(box, kPrompt, colours.ink);
    }
    SV_setlinewidth(1);
    return granted;
}
