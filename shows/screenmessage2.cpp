/*
 * Runs the screen-message show from the settings: the message is loaded into the shared message
 * globals (text, len, width, words) and each effect draws from them, cycling the shared colsetting
 * and reading posX, posY and yPositions. Call order matters: screenMessage2 sets the mode, then
 * measureScreen fills xmax, ymax, cx and cy, then loadMessage measures and splits the text. Each
 * loop pass may pick one effect at random, then runPass runs the enabled effects in a fixed order.
 * Every effect polls showInterrupted and returns false on input, which ends the show.
 */
#include "shows/screenmessage2.h"

#include <algorithm>
#include <cstring>

#include "config/config.h"
#include "draw/sv.h"
#include "runner/runner.h"
#include "toolkit/palettes.h"
#include "toolkit/showframe.h"

namespace message {

char text[kMaxLength + 1];
int16_t len, width;
// A word never holds more characters than the message, and there are never more words than
// characters, so kMaxLength rows of kMaxLength plus a terminator always suffice.
char words[kMaxLength][kMaxLength + 1];
int16_t wordCount, longestWord;
int16_t posX, posY, dx, dy, floatDuration;
// After a pass, the main loop may start the next float at xTargets[0] and yPositions[0].
int16_t xTargets[kMaxLength], yPositions[kMaxLength];
char chars[kMaxLength];
// previousPick is 0 before the first random pick.
int16_t palette, previousPick;

namespace {

// The screen's largest coordinates and its centre, taken at the start.
int16_t xmax, ymax, cx, cy;

int16_t inRange(int16_t v, int16_t low, int16_t high) { return std::clamp(v, low, high); }

int16_t messageDelay() { return inRange(setrec.messageDelay, 0, 32000); }
int16_t messagePalette() { return inRange(setrec.messagePalette, 1, 9); }
int16_t screenMode() { return showScreenMode(setrec.messageScreenMode); }

// A zero or negative delay skips pc::delay entirely.
void wait(int ms) {
    if (ms > 0) pc::delay(static_cast<unsigned>(ms));
}

void frameDelay() { wait(messageDelay()); }

// Colour steps: above the limit back to 1, else up by the step.
void advance(int16_t limit, int16_t step) {
    // Starting from 0 with advance(253, 1), colours run 1, 2, … 254, then wrap to 1; once
    // advanced, colour 0 (the background) is never reused.
    colsetting = colsetting > limit ? 1 : static_cast<int16_t>(colsetting + step);
}

// Fills count character cells at (x, y) with colour 0.
void erase(int count, int x, int y) {
    SV_movetoxy(static_cast<int16_t>(x), static_cast<int16_t>(y));
    SV_clearstring(static_cast<int16_t>(count), 0);
}

void shiftPalette() {
    // The palette number returned is kept so the next switch continues from it.
    if (setrec.messagePaletteShift == 1) palette = switchPalettes(palette, 0);
}

// p must be 1..6, in pickEffect's numbering.
int16_t* effectSwitch(int p) {
    int16_t* const switches[6] = {&setrec.messageFloat, &setrec.messageZoom,    &setrec.messageSingleChar,
                                  &setrec.messageRise,  &setrec.messageScatter, &setrec.messageFade};
    return switches[p - 1];
}

}  // namespace

void measureScreen() {
    xmax = static_cast<int16_t>(SV_xmax());
    ymax = static_cast<int16_t>(SV_ymax());
    // For example, with xmax 319 and ymax 199, cx is 158 and cy is 98.
    cx = static_cast<int16_t>(xmax / 2 - 1);
    cy = static_cast<int16_t>(ymax / 2 - 1);
}

void loadMessage() {
    // The field may lack its terminator in a hand-edited file.
    len = static_cast<int16_t>(strnlen(strrec.screenMessageText, kMaxLength));
    std::memcpy(text, strrec.screenMessageText, static_cast<size_t>(len));
    text[len] = '\0';
    // Measured at the current text size; fadeStep re-measures after enlarging and again after
    // restoring.
    width = static_cast<int16_t>(SV_stringwidth(text));
    splitWords();
}

// The first character of each word is taken unconditionally, so a doubled space begins the next
// word: "a  b" gives "a" and " b". A trailing single space adds no word.
void splitWords() {
    wordCount = longestWord = 0;
    for (int i = 0; i < len;) {
        char* word = words[wordCount];
        int n = 0;
        word[n++] = text[i++];
        while (i < len && text[i] != ' ') word[n++] = text[i++];
        word[n] = '\0';
        // The count includes any leading space taken into the word.
        longestWord = std::max<int16_t>(longestWord, static_cast<int16_t>(n));
        ++wordCount;
        if (i < len) ++i;  // the one space that closed the word
    }
}

void newFloatStart() {
    // A message wider than the screen starts at its left edge.
    const int room = xmax - width;
    posX = room > 0 ? static_cast<int16_t>(random(static_cast<int16_t>(room)) + 1) : 0;
    posY = static_cast<int16_t>(random(ymax) + 15);
    // The vertical start is at least 15 and at most ymax - 15.
    if (posY > ymax - 15) posY = static_cast<int16_t>(ymax - 15);
}

int16_t pickEffect() {
    // The effect switches live in setrec itself, so every switch is cleared before only the picked
    // one is set.
    for (int p = 1; p <= 6; ++p) *effectSwitch(p) = 0;
    const int16_t p = previousPick = randomPickOtherThan(6, previousPick);
    *effectSwitch(p) = 1;
    if (p == 1) floatDuration = static_cast<int16_t>(random(inRange(setrec.messageFloatDuration, 1, 32000)) + 2);
    if (p == 2) setrec.messageZoomType = random(3);
    return p;
}

int16_t fadeSize() {
    const int mode = screenMode();
    // With 8-pixel characters on a 320-pixel screen, a 10-character message gives 320 / 80 - 1 =
    // 3, while a 39-character message in mode 0x13 gives 0. The forced size of 1 below does not
    // apply at 39, so the fade is skipped or refused.
    int size = SV_xres() / (SV_charwidth() * std::max<int>(len, 1)) - 1;
    if (SV_charht() * size > SV_yres()) size = SV_yres() / SV_charht() - 1;
    if (size <= 0 && ((len >= 40 && mode >= 0x100) || (len < 37 && mode == 0x13))) size = 1;
    return static_cast<int16_t>(size);
}

bool floatMessage(int16_t duration) {
    // A message as wide as the screen or wider cannot travel sideways.
    const bool fixed = xmax - width <= 0;
    // duration counts horizontal bounces, not frames. When fixed and posX is 0, both edge tests
    // hold on every frame, so bounces grows by 2 per frame.
    for (int bounces = 0; bounces < duration;) {
        SV_putstringxy(text, posX, posY, static_cast<uint16_t>(colsetting));
        advance(253, 1);
        frameDelay();
        erase(len, posX, posY);
        if (posX <= 0) dx = 1, ++bounces;
        if (posY <= 0) dy = 1;
        if (posX >= xmax - width) dx = -1, ++bounces;
        if (posY >= ymax - SV_charht()) dy = -1;
        if (fixed) dx = 0;
        posX = static_cast<int16_t>(posX + dx);
        posY = static_cast<int16_t>(posY + dy);
        if (showInterrupted()) return false;
    }
    return true;
}

bool fadeMessage(int16_t margin) {
    const int dir = random(2);
    // The text drifts down one pixel per frame for up to margin frames, so starting margin / 2
    // above the centred line keeps the smear centred.
    int y = std::max(0, SV_yres() / 2 - SV_charht() / 2 - margin / 2);
    // margin is half the leftover width, so 2 pixels per frame for margin frames carries the text
    // roughly from one edge to the other.
    int x = dir == 0 ? 0 : SV_xres() - width;
    for (int frame = 0; frame < margin; ++frame) {
        SV_putstringxy(text, static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<uint16_t>(colsetting));
        advance(244, 10);
        frameDelay();
        x += dir == 0 ? 2 : -2;
        if (y + SV_charht() < ymax) ++y;
        if (showInterrupted()) return false;
    }
    const int changes = random(5) + 5;
    for (int k = 0; k < changes; ++k) {
        palette = switchPalettes(palette, inRange(setrec.paletteClearDelay, 0, 32000));
        if (showInterrupted()) return false;
    }
    return true;
}

bool zoomMessage() {
    shiftPalette();
    SV_savecharstate();
    // Sized so the longest word fits the screen width. h picks centre, right or left, and v picks
    // centre, bottom or top.
    int size = SV_xres() / (SV_charwidth() * longestWord) - 1;
    const int h = random(3) + 1, v = random(3) + 1;
    advance(253, 2);
    // Very short words are sized as if they had 3 characters, without the minus one.
    if (longestWord < 3) size = SV_xres() / (3 * SV_charwidth());
    const int type = inRange(setrec.messageZoomType, 0, 2);
    auto step = [&](const char* word, int n) {
        SV_setcharsize(static_cast<uint16_t>(n));
        const int room = xmax - static_cast<int>(std::strlen(word)) * SV_charwidth();
        posX = static_cast<int16_t>(h == 1 ? room / 2 - 1 : h == 2 ? room : 1);
        posY = static_cast<int16_t>(v == 1 ? cy - SV_charht() / 2 : v == 2 ? ymax - SV_charht() - 1 : 1);
        SV_putstringxy(word, posX, posY, static_cast<uint16_t>(colsetting));
        frameDelay();
        advance(251, 2);
        if (!showInterrupted()) return true;
        // The text size is restored before the show ends; on normal completion runPass restores it
        // instead.
        SV_restorecharstate();
        return false;
    };
    // Type 0 only shrinks, type 1 only grows (up to size - 1), and type 2 grows, then shrinks from
    // size down to 1.
    for (int w = 0; w < wordCount; ++w) {
        if (type >= 1)
            for (int n = 1; n <= size - 1; ++n)
                if (!step(words[w], n)) return false;
        if (type != 1)
            for (int n = size; n >= 1; --n)
                if (!step(words[w], n)) return false;
    }
    wait(900);
    fadeAndClear();
    return true;
}

bool singleCharacter() {
    shiftPalette();
    SV_savecharstate();
    advance(253, 2);
    SV_setcharsize(static_cast<uint16_t>(random(static_cast<int16_t>(SV_yres() / SV_charht() - 1)) + 1));
    posX = static_cast<int16_t>(cx - SV_charwidth() / 2);
    posY = static_cast<int16_t>(cy - SV_charht() / 2);
    SV_setcharorigin(posX, posY);
    const int16_t delay = messageDelay();
    for (int i = 0; i < len; ++i) {
        SV_putchar(static_cast<uint8_t>(text[i]), posX, posY, static_cast<uint16_t>(colsetting));
        // Delays up to 5000 are multiplied by 6 (100 becomes 600 ms); larger ones are used
        // unchanged.
        wait(delay <= 5000 ? delay * 6 : delay);
        erase(2, posX, posY);
        advance(253, 2);
        if (showInterrupted()) {
            SV_restorecharstate();
            return false;
        }
    }
    SV_clearscreen(0);
    SV_restorecharstate();
    return true;
}

bool riseWords() {
    shiftPalette();
    const int room = xmax - SV_charwidth() * longestWord;
    // Every word of the pass rises in the same column, wide enough for the longest word.
    const int x = random(static_cast<int16_t>(room));
    const int k = random(7) + 4;
    const int lowest = SV_charht() * k, highest = ymax - 16;
    if (posY < lowest || posY > highest) {
        // Redraws posY until it lies between k lines of text and ymax - 16, so the full rise of
        // SV_charht() * k pixels stays on screen.
        do {
            posY = static_cast<int16_t>(random(static_cast<int16_t>(ymax - 16)) + lowest);
        } while (posY < lowest || posY > highest);
    }
    for (int w = 0; w < wordCount; ++w) {
        int y = posY;
        erase(longestWord, x, y);
        frameDelay();
        for (int frame = 0; frame < SV_charht() * k; ++frame) {
            advance(250, 3);
            SV_putstringxy(words[w], static_cast<int16_t>(x), static_cast<int16_t>(y),
                           static_cast<uint16_t>(colsetting));
            frameDelay();
            erase(longestWord, x, y);
            // Each word rises one pixel per frame; yPositions[w] keeps its last y.
            yPositions[w] = static_cast<int16_t>(--y);
            if (showInterrupted()) return false;
        }
    }
    return true;
}

bool scatterMessage() {
    shiftPalette();
    const int rows = SV_yres() / SV_charht() - 2;
    const int cw = SV_charwidth();
    // Centres the row on whole character cells. For example, xres 320, width 80 and cw 8 give 240
    // / 8 / 2 * 8 = 120, so the first character lands at x 128.
    const int shift = len < 79 || screenMode() >= 0x103 ? (SV_xres() - width) / cw / 2 * cw : 0;
    for (int i = 0; i < len; ++i) {
        xTargets[i] = static_cast<int16_t>(cw * (i + 1) + shift);
        yPositions[i] = static_cast<int16_t>((random(static_cast<int16_t>(rows - 4)) + 1) * SV_charht());
        chars[i] = text[i];
    }
    const int16_t delay = messageDelay();
    for (int i = 0; i < len; ++i) {
        SV_putchar(static_cast<uint8_t>(chars[i]), xTargets[i], yPositions[i], static_cast<uint16_t>(colsetting));
        advance(251, 3);
        // Delays up to 16000 are doubled.
        wait(delay <= 16000 ? 2 * delay : delay);
        if (showInterrupted()) return false;
    }
    const int line = rows * SV_charht();
    for (int i = 0; i < len; ++i) {
        // Spaces stay where they were scattered; only visible characters drop into line.
        if (chars[i] == ' ') continue;
        for (; yPositions[i] < line; ++yPositions[i]) {
            SV_putchar(static_cast<uint8_t>(chars[i]), xTargets[i], yPositions[i], static_cast<uint16_t>(colsetting));
            advance(251, 3);
            wait(1);
            // Only the final position, drawn after the drop, stays on screen.
            erase(1, xTargets[i], yPositions[i]);
        }
        if (showInterrupted()) return false;
        SV_putchar(static_cast<uint8_t>(chars[i]), xTargets[i], yPositions[i], static_cast<uint16_t>(colsetting));
    }
    return true;
}

}  // namespace message

namespace {

using namespace message;

// Ended means input was seen and the show ends normally. Refused means an error was reported, and
// screenMessage2 returns without endShow.
enum class Pass { Going, Ended, Refused };

// The fade of a pass, after the checks of its size; Refused when the
// message cannot be faded and no other effect is on.
Pass fadeStep() {
    const int16_t size = fadeSize();
    if (setrec.messageFade != 1) return Pass::Going;
    const bool othersOff = setrec.messageFloat == 0 && setrec.messageZoom == 0 && setrec.messageSingleChar == 0 &&
                           setrec.messageScatter == 0;
    // In random mode the other effects take their turns in later passes.
    const bool refuse = othersOff && setrec.messageRandom != 1;
    if (size < 1) {
        if (!refuse) return Pass::Going;
        errorMsg("Message string too long for this screen mode. No other show activated.");
        return Pass::Refused;
    }
    SV_savecharstate();
    SV_setcharsize(static_cast<uint16_t>(size));
    // The margin is half of the width left over at the enlarged size; below 4 pixels, the fade is
    // skipped, or refused when nothing else could run.
    width = static_cast<int16_t>(SV_stringwidth(text));
    const int16_t margin = static_cast<int16_t>((SV_xres() - width) / 2);
    if (margin < 4) {
        SV_restorecharstate();
        width = static_cast<int16_t>(SV_stringwidth(text));
        if (!refuse) return Pass::Going;
        errorMsg("Message string too long to Fade. No other show activated.");
        return Pass::Refused;
    }
    shiftPalette();
    if (!fadeMessage(margin)) {
        SV_restorecharstate();
        return Pass::Ended;
    }
    fadeAndClear();
    // Without palette shifting, the fade's palette switches are undone by restarting the
    // configured palette.
    if (setrec.messagePaletteShift == 0) {
        palette = messagePalette();
        startPalette(palette, 0);
    }
    // Size, char state and width go back to normal so the later effects measure the plain text.
    SV_setcharsize(1);
    SV_restorecharstate();
    width = static_cast<int16_t>(SV_stringwidth(text));
    return Pass::Going;
}

Pass runPass() {
    const int mode = screenMode();
    // Float is skipped for messages over 70 characters in mode 0x13.
    if (setrec.messageFloat == 1 && !(len > 70 && mode == 0x13)) {
        shiftPalette();
        // With random choice on, the duration is the one pickEffect drew.
        const int16_t duration =
            setrec.messageRandom == 0 ? inRange(setrec.messageFloatDuration, 1, 32000) : floatDuration;
        if (!floatMessage(duration)) return Pass::Ended;
        fadeAndClear();
    }
    if (const Pass p = fadeStep(); p != Pass::Going) return p;
    if (setrec.messageZoom == 1) {
        const int size = SV_xres() / (SV_charwidth() * longestWord) - 1;
        // Zoom draws only when the longest word can be enlarged beyond size 1; the clear and
        // restore run either way.
        if (size > 1 && !zoomMessage()) return Pass::Ended;
        SV_clearscreen(0);
        SV_restorecharstate();
    }
    if (setrec.messageSingleChar == 1 && !singleCharacter()) return Pass::Ended;
    // Rise needs at least two words and positive room, since riseWords draws its column from that
    // room.
    if (setrec.messageRise == 1 && wordCount >= 2 && xmax - SV_charwidth() * longestWord > 0 && !riseWords())
        return Pass::Ended;
    // Scatter is skipped for messages over 40 characters in modes below 0x100.
    if (setrec.messageScatter == 1 && !(len > 40 && mode < 0x100) && !scatterMessage()) return Pass::Ended;
    return Pass::Going;
}

}  // namespace

int screenMessage2() {
    modeselector(screenMode());
    measureScreen();
    if (setrec.messagePaletteShift == 0) startPalette(messagePalette(), 0);
    palette = messagePalette();
    act = 0;
    colsetting = 0;
    loadMessage();
    SV_setDAC(0, 0, 0, 0);
    // An empty message is reported and returns without endShow.
    if (len == 0) {
        errorMsg("No screen message to display!");
        return 0;
    }
    std::fill(std::begin(xTargets), std::end(xTargets), 0);
    std::fill(std::begin(yPositions), std::end(yPositions), 0);
    std::fill(std::begin(chars), std::end(chars), 0);
    dx = dy = 1;
    previousPick = 0;
    floatDuration = 2;
    newFloatStart();

    while (!showInterrupted()) {
        // The generator is reseeded on each pass.
        randomize();
        if (setrec.messageRandom == 1) pickEffect();
        const Pass p = runPass();
        if (p == Pass::Refused) return 0;
        if (p == Pass::Ended) break;
        if (showInterrupted()) break;
        // A fixed-mode float resumes from the first scatter or rise position, which is 0 when
        // neither ran; otherwise a fresh start is drawn and the screen is faded and cleared.
        if (setrec.messageFloat == 1 && setrec.messageRandom == 0 && (len <= 70 || screenMode() >= 0x103)) {
            posX = xTargets[0];
            posY = yPositions[0];
        } else {
            newFloatStart();
            fadeAndClear();
        }
    }
    // Random mode wrote the effect switches into the settings, and the rise switch is cleared on
    // the way out.
    if (setrec.messageRandom == 1) setrec.messageRise = 0;
    endShow();
    return 0;
}
