#include "shows/nightday.h"

#include "config/config.h"
#include "draw/sv.h"
#include "runner/runner.h"
#include "toolkit/byteimages.h"
#include "toolkit/pcx.h"
#include "toolkit/showframe.h"

namespace nightday {

int16_t roundCounter = 0;
int16_t frameIndex = 0;

namespace {

constexpr uint16_t kLampColour = 255;

using Lines = int16_t[3][4];
constexpr Lines kBeamsA = {{182, 96, 275, 192}, {181, 96, 270, 192}, {201, 96, 314, 141}};
constexpr Lines kBeamsB = {{185, 99, 282, 199}, {184, 99, 276, 199}, {204, 97, 319, 144}};
// The beams that stay lit while a sprite flies, and those left on the
// frame after its rounds.
constexpr Lines kFlightBeams = {{188, 103, 276, 199}, {189, 103, 282, 199}, {201, 96, 314, 141}};
constexpr Lines kFrameBeams = {{182, 96, 275, 192}, {181, 96, 270, 192}, {204, 97, 319, 144}};

// The frame hold in milliseconds.
int16_t hold = 0;

void drawBeams(const Lines& lines) {
    for (const auto& l : lines) SV_line(l[0], l[1], l[2], l[3], kLampColour);
}

bool street() { return setrec.nightDayStreet == 1; }

// N: the stars twinkle in the night frames only.
void night() {
    if (frameIndex >= kFirstNightFrame) ndStars();
}

// Swaps colour 0 and the lamp colour at a pixel.
void toggle(int16_t x, int16_t y) {
    const int c = SV_readpixel(x, y);
    if (c == 0)
        SV_writepixel(x, y, kLampColour);
    else if (c == kLampColour)
        SV_writepixel(x, y, 0);
}

void flash(const Lines& lines) {
    drawBeams(lines);
    if (hold / 2 > 0) pc::delay(static_cast<unsigned>(hold / 2));
    drawBeams(lines);
}

// One path of the table: where it starts and how the sprite moves.
struct Path {
    int16_t x, yRange, yBase, steps, dx;
    int8_t yEvery4, yEvery7;  // added to y when x is a multiple of 4, of 7
};
constexpr Path kPaths[6] = {
    {1, 20, 3, 285, 1, +1, 0},     {286, 30, 70, 286, -1, -1, 0}, {1, 30, 3, 143, 2, -1, +1},
    {286, 30, 3, 143, -2, +1, -1}, {1, 50, 2, 95, 3, 0, 0},       {286, 50, 2, 95, -3, 0, 0},
};

}  // namespace

void beamsA() { flash(kBeamsA); }
void beamsB() { flash(kBeamsB); }

void flight() {
    if (street()) drawBeams(kFlightBeams);
    roundCounter = 0;
    const int16_t k = getBytePatterns("ndbytes.bif");
    if (k >= 0 && k < 6) {
        const Path& path = kPaths[k];
        int16_t x = path.x;
        int16_t y = static_cast<int16_t>(random(path.yRange) + path.yBase);
        for (int16_t step = 0; step < path.steps; ++step) {
            SV_putbytepattern(screendata_buffer, x, y, kStampSide, kStampSide, 1);
            pc::delay(10);
            SV_putbytepattern(screendata_buffer, x, y, kStampSide, kStampSide, 1);
            x = static_cast<int16_t>(x + path.dx);
            if (x % 4 == 0) y = static_cast<int16_t>(y + path.yEvery4);
            if (x % 7 == 0) y = static_cast<int16_t>(y + path.yEvery7);
        }
    }
    if (street()) drawBeams(kFlightBeams);
    night();
}

}  // namespace nightday

using namespace nightday;

void ndStars() {
    if (setrec.nightDayStars == 0) return;
    for (int16_t m = static_cast<int16_t>(random(20) + 1); m > 0; --m) {
        const int16_t x = random(320), y = random(80), r = random(5);
        if (r == 0) toggle(x, y);
    }
}

void ndBuildLite() {
    if (setrec.nightDayLights == 0) return;
    for (int16_t x = static_cast<int16_t>(random(108) + 212); x <= 319; ++x) {
        for (int16_t y = static_cast<int16_t>(random(11) + 79); y <= 90; ++y)
            if (random(5) == 0) toggle(x, y);
    }
}

namespace {

// The ending after the show has drawn: the password gate in replace mode
// over the last picture, then the blank menu screen.
int endNightAndDay() {
    SV_setlinemode(0);
    SV_setlinestyle(0);
    return endShow();
}

// One round's overlay: N, A, N, B, (lights, N at night), A, N, B, N.
void overlay() {
    const bool streetOn = street();
    night();
    if (streetOn) beamsA();
    night();
    if (streetOn) beamsB();
    if (frameIndex >= kFirstNightFrame) {
        ndBuildLite();
        night();
    }
    if (streetOn) beamsA();
    night();
    if (streetOn) beamsB();
    night();
}

}  // namespace

int nightAndDay() {
    modeselector(0x13);
    act = 0;
    hold = static_cast<int16_t>(std::clamp<int16_t>(setrec.nightDayDelay, 1, 20) * 100);
    const int16_t rounds = std::clamp<int16_t>(setrec.nightDayFrequency, 1, 19);

    PcxFileEntry frames[kMaxFrames] = {};
    const int16_t n = findPictures("ND*.VMA", frames, kMaxFrames);
    if (n < 0) {
        errorMsg("Cant find any VMA files!");
        return 0;
    }
    roundCounter = 0;
    frameIndex = 0;
    if (n == 0) return cleanAndFade();  // nothing to show: back to the menu's mode

    bool shown = false;
    while (!showInterrupted()) {
        std::FILE* f = pc::fileOpen(frames[frameIndex].name, "rb");
        if (f == nullptr) break;  // gone since it was found: the show ends
        if (!atPcxPalette(f)) {
            pc::fileClose(f);
            if (shown) endNightAndDay();
            errorMsg("Error: Corrupted color palette in animation image file.");
            return 0;
        }
        if (frameIndex == 0 && readPcxPalette(f, palette)) setVGApalette(palette);
        std::fseek(f, kPcxHeaderBytes, SEEK_SET);
        auto* buffer = static_cast<uint8_t*>(std::malloc(kFramePixels));
        if (buffer == nullptr) {
            pc::fileClose(f);
            errorMsg("Fatal Error: Far memory allocation failed! (Night & Day)");
            abortprogram();
        }
        pcxDecode(f, buffer, kFramePixels);
        SV_putimage(buffer, 0, 0, 320, 200, 1);
        pc::fileClose(f);
        std::free(buffer);
        shown = true;
        pc::delay(static_cast<unsigned>(hold));

        SV_setlinemode(1);
        SV_setlinestyle(1);
        if (showInterrupted()) break;
        bool interrupted = false;
        for (int16_t r = 0; r < rounds && !interrupted; ++r) {
            roundCounter = roundCounter >= 32000 ? 0 : static_cast<int16_t>(roundCounter + 1);
            overlay();
            interrupted = showInterrupted();
            if (interrupted) break;
            if (setrec.nightDayFlying == 1 && roundCounter == rounds) {
                flight();
                if (SV_getgmode() != 0x13) return endShow();  // the sprite file failed and was reported
            }
            interrupted = showInterrupted();
        }
        if (interrupted) break;
        if (street()) drawBeams(kFrameBeams);
        night();
        SV_setlinemode(0);
        SV_setlinestyle(0);
        frameIndex = static_cast<int16_t>(frameIndex + 1 >= n ? 0 : frameIndex + 1);
    }
    return endNightAndDay();
}
