/*
 * Animates a star field drifting right, a planet picture carried by one of the stars, and a clock
 * that bounces around the screen. begin sets the mode and text size, scatters the stars, places
 * the clock, saves the screen under the planet and draws the planet. Each frame moves every star
 * (erasing its old pixel and drawing the new one), slides the planet one pixel, shows the clock
 * for the delay, erases it, bounces it and reformats the time. All of this state lives in the
 * namespace globals, and makeTimeString must run before measureClock so that the width matches the
 * text. timeAndSpace runs begin once and then frame until input arrives or a frame fails.
 */
#include "shows/timeandspace.h"

#include "config/config.h"
#include "draw/sv.h"
#include "runner/runner.h"
#include "toolkit/byteimages.h"
#include "toolkit/showframe.h"

// Ten bytes hold the longest form, "12:05:07p", plus its terminator. makeTimeString zeroes the
// array first, so the text always ends in a NUL.
char timeDisp[10];

namespace timespace {

Star stars[kStars];
int16_t xmax, ymax;
int16_t clockX, clockY, clockDx, clockDy, clockWidth, clockChars;
uint8_t savedBlock[kPlanetSide * kPlanetSide];

namespace {

constexpr const char* kPlanets = "planets.bif";
// The box the planet keeps to itself: stars stay out of it, the clock
// hides while it touches it.
constexpr int kPlanetBox = 34;

bool planetOn() { return setrec.timeSpacePlanets == 1; }
int16_t delayMs() { return std::clamp<int16_t>(setrec.timeSpaceDelay, 10, 32000); }

// A star inside the inclusive box from p.x to p.x+34 and from p.y to p.y+34 is neither drawn nor
// erased, so stars never scratch the picture. The planet's own star is always inside that box, so
// it never shows as a pixel.
bool outsidePlanet(const Star& s) {
    const Star& p = planet();
    return s.x < p.x || s.x > p.x + kPlanetBox || s.y < p.y || s.y > p.y + kPlanetBox;
}

// Speed and colour of star i (from 1): the faster, the brighter.
void setKind(int i, Star& s) {
    struct Band {
        int last;
        int16_t speed, colour;
    };
    // Stars 1..4 move 5 pixels a frame. The band with speed 0 gives stars 5..11 their own index as
    // speed, so star 7 moves 7. Later bands move at 4, 3, 2 and 1, ending with star 249, the
    // planet's, at 1. Stars past 249 get speed 1 and a random colour from 200..249.
    static constexpr Band kBands[] = {{4, 5, 15}, {11, 0, 15}, {29, 4, 27}, {79, 3, 25}, {139, 2, 24}, {249, 1, 22}};
    for (const Band& b : kBands)
        if (i <= b.last) {
            s.speed = b.speed != 0 ? b.speed : static_cast<int16_t>(i);
            s.colour = b.colour;
            return;
        }
    s.colour = static_cast<int16_t>(200 + random(50));
    s.speed = 1;
}

void measureClock() {
    clockWidth = static_cast<int16_t>(SV_stringwidth(timeDisp));
    clockChars = static_cast<int16_t>(std::strlen(timeDisp));
}

// A new planet at the left edge, the old one blanked with the block that
// lay under the first.
bool wrapPlanet() {
    Star& p = planet();
    if (!planetOn()) {
        p.x = 0;
        p.y = random(ymax);
        return true;
    }
    // Paints the block saved in begin over the picture at its current place and blanks the column
    // to its left, so nothing is left behind when the planet jumps.
    SV_putimage(savedBlock, p.x, p.y, kPlanetSide, kPlanetSide, 1);
    SV_line(static_cast<int16_t>(p.x - 1), p.y, static_cast<int16_t>(p.x - 1), static_cast<int16_t>(p.y + kPlanetSide),
            0);
    p.x = 0;
    // Keeps the new picture on screen: with ymax 479, the top is at most 444, and its bottom row
    // is 476.
    p.y = std::min<int16_t>(random(ymax), static_cast<int16_t>(ymax - 35));
    getBytePatterns(kPlanets);
    if (bytePatternsFailed()) return false;
    SV_putbytepattern(screendata_buffer, p.x, p.y, kPlanetSide, kPlanetSide, 0);
    return true;
}

// Two decimal digits.
char* twoDigits(char* out, int n) {
    *out++ = static_cast<char>('0' + n / 10);
    *out++ = static_cast<char>('0' + n % 10);
    return out;
}

}  // namespace

int16_t clockSize() { return std::clamp<int16_t>(setrec.timeSpaceClockSize, 1, 4); }

bool clockShown() {
    if (setrec.timeSpaceShowTime != 1) return false;
    if (!planetOn()) return true;
    const Star& p = planet();
    const int bottom = clockY + SV_charht();
    return clockX > p.x + kPlanetBox || clockX + clockWidth < p.x || clockY > p.y + kPlanetBox || bottom < p.y;
}

bool begin() {
    restoreStdPal();
    modeselector(showScreenMode(setrec.timeSpaceScreenMode));
    randomize();
    act = 0;
    colsetting = static_cast<int16_t>(random(80) + 20);
    SV_setcharsize(static_cast<uint16_t>(clockSize()));
    xmax = static_cast<int16_t>(SV_xmax());
    ymax = static_cast<int16_t>(SV_ymax());

    for (int i = 1; i <= kStars; ++i) {
        Star& s = stars[i - 1];
        setKind(i, s);
        s.x = random(xmax);
        s.y = random(ymax);
    }
    Star& p = planet();
    // Pulls the planet back by two sides when its picture would overrun the edge. With xmax 639,
    // an x of 620 becomes 573.
    if (p.x > xmax - kPlanetSide) p.x = static_cast<int16_t>(xmax - 2 * kPlanetSide);
    if (p.y > ymax - kPlanetSide) p.y = static_cast<int16_t>(ymax - 2 * kPlanetSide);

    // The time is formatted and measured first, so the clock starts fully on screen with x in
    // 1..xmax-clockWidth.
    makeTimeString();
    measureClock();
    clockX = static_cast<int16_t>(random(static_cast<int16_t>(xmax - clockWidth)) + 1);
    clockY = std::max<int16_t>(random(static_cast<int16_t>(ymax - SV_charht())), 0);
    clockDx = clockDy = +1;

    if (planetOn()) {
        getBytePatterns(kPlanets);
        if (bytePatternsFailed()) return false;
        // The block is taken before any star or clock is drawn, so it holds only background.
        SV_getimage(savedBlock, p.x, p.y, kPlanetSide, kPlanetSide);
        SV_putbytepattern(screendata_buffer, p.x, p.y, kPlanetSide, kPlanetSide, 0);
    }
    return true;
}

bool frame() {
    const bool withPlanet = planetOn();
    Star& p = planet();
    for (Star& s : stars) {
        if (!withPlanet || outsidePlanet(s)) SV_writepixel(s.x, s.y, 0);
        s.x = static_cast<int16_t>(s.x + s.speed);
        if (s.x > xmax) {
            s.x = 0;
            s.y = random(ymax);
        }
        // Checked after every star, so the wrap happens as soon as the planet's star comes within
        // 33 pixels of the right edge. wrapPlanet sets p.x to 0, so it fires once per crossing.
        if (p.x >= xmax - kPlanetSide && !wrapPlanet()) return false;
        if (!withPlanet || outsidePlanet(s)) SV_writepixel(s.x, s.y, static_cast<uint16_t>(s.colour));
    }
    if (withPlanet) {
        // Slide the picture one pixel right and blank the column it left.
        const int16_t left = static_cast<int16_t>(p.x - 1);
        // The planet's star has already moved one pixel this frame, so copying the 34-pixel box
        // from p.x-1 to p.x keeps the picture on the star.
        SV_moveimage(left, p.y, p.x, p.y, kPlanetBox, kPlanetBox);
        SV_line(left, p.y, left, static_cast<int16_t>(p.y + kPlanetSide), 0);
    }

    // The clock shows for the delay and is gone while the stars move.
    const bool shown = clockShown();
    if (shown) SV_putstringxy(timeDisp, clockX, clockY, static_cast<uint16_t>(colsetting));
    pc::delay(static_cast<unsigned>(delayMs()));
    const pc::DateTime now = pc::localDateTime();
    // The colour changes only when this reading falls within the first five hundredths of a second
    // whose count is divisible by 5. The new colour is drawn from 20..99.
    if (now.second % 5 == 0 && now.hundredth < 5) colsetting = static_cast<int16_t>(random(80) + 20);
    SV_movetoxy(clockX, clockY);
    if (shown) SV_clearstring(clockChars, 0);

    // The direction turns at each edge before the one-pixel step, so the clock stays within
    // 0..xmax-clockWidth.
    if (clockX <= 0)
        clockDx = +1;
    else if (clockX >= xmax - clockWidth)
        clockDx = -1;
    if (clockY < 0)
        clockDy = +1;
    else if (clockY > ymax - SV_charht())
        clockDy = -1;
    clockX = static_cast<int16_t>(clockX + clockDx);
    clockY = static_cast<int16_t>(clockY + clockDy);

    makeTimeString();
    // Measured again each frame because the text can change length: "9:59:59a" becomes
    // "10:00:00a".
    measureClock();
    return true;
}

}  // namespace timespace

int makeTimeString() {
    std::memset(timeDisp, 0, sizeof timeDisp);
    // One reading: hour, minutes and seconds of the same moment.
    const pc::DateTime now = pc::localDateTime();
    const bool twelveHour = setrec.timeSpace12Hour != 0;
    char* out = timeDisp;
    if (twelveHour) {
        // Hour 0 becomes 12 and hours 13..23 become 1..11, so 14:05:07 gives "2:05:07p".
        const int h = now.hour == 0 ? 12 : now.hour > 12 ? now.hour - 12 : now.hour;
        if (h >= 10) *out++ = '1';
        *out++ = static_cast<char>('0' + h % 10);
    } else {
        out = timespace::twoDigits(out, now.hour);
    }
    *out++ = ':';
    out = timespace::twoDigits(out, now.minute);
    *out++ = ':';
    out = timespace::twoDigits(out, now.second);
    if (twelveHour) *out = now.hour >= 12 ? 'p' : 'a';
    return 0;
}

int timeAndSpace() {
    using namespace timespace;
    const bool started = begin();
    if (started) {
        while (!showInterrupted())
            if (!frame()) break;
    }
    // The text size goes back before the password box, whose text is sized for it.
    SV_setcharsize(1);
    if (started) endShow();
    return 0;
}
