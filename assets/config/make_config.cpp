// Makes the configuration files the system ships with: VM4A.CFG and
// VM4B.CFG in the directory given, with settings chosen for today's
// machines and so that a key ends every show quickly: the screen clears,
// palette sweeps and flights that never look at the keyboard are left out.
// Password protection is off and no password is set.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "config/config.h"

// The records' loader and saver are not used here; their failure hooks are.
int errorMsg(const char* msg) {
    std::fprintf(stderr, "make_config: %s\n", msg);
    return 0;
}
void abortprogram() { std::exit(1); }

namespace {

constexpr int16_t k640x480 = 0x101;

SetRecord defaults() {
    SetRecord s{};
    // Doverovi VUD
    s.mirrorDelay = 12;
    s.mirrorDepth = 40;
    s.mirrorPattern1 = s.mirrorPattern2 = s.mirrorPattern3 = s.mirrorPattern4 = 1;
    s.mirrorScreenMode = k640x480;
    s.mirrorPaletteShift = 1;
    s.mirrorShiftAfter = 8;
    s.mirrorShape = 3;  // random figures
    s.mirrorPalette = 1;
    s.mirrorRandom = 1;
    s.mirrorClearAfter = 0;  // no screen clears
    s.mirrorUseFirst = s.mirrorUseSecond = s.mirrorUseThird = 1;
    // Weaver
    s.weaverDelay = 4;
    s.weaverPalette = 2;
    s.weaverPaletteShift = 1;
    s.weaverPattern3Type = 0;
    s.weaverPlotPattern = 1;
    s.weaverShiftAfter = 4;
    s.weaverScreenMode = k640x480;
    s.weaverPattern1 = s.weaverPattern2 = s.weaverPattern3 = s.weaverPattern4 = 1;
    s.weaverClearAfter = 0;
    s.weaverRandom = 1;
    s.weaverDuration = 3;
    // Screen Message
    s.messageFloat = s.messageZoom = s.messageSingleChar = s.messageScatter = s.messageFade = 1;
    s.messageZoomType = 2;  // in and out
    s.messageRise = 0;
    s.messagePalette = 3;
    s.messagePaletteShift = 1;
    s.messageScreenMode = k640x480;
    s.messageRandom = 1;
    s.messageFloatDuration = 3;
    s.messageDelay = 15;
    // Rad Azare
    s.prismDelay = 2;
    s.prismShiftRate = 16;
    s.prismMaxStep = 12;
    s.prismMinStep = 3;
    s.prismRepeatLimit = 200;
    s.prismRandom = 1;
    s.prismClearAfter = 0;
    s.prismPattern1 = s.prismPattern2 = s.prismPattern3 = s.prismPattern4 = s.prismPattern5 = 1;
    s.prismScreenMode = k640x480;
    // Whole-screen fades and palette switches
    s.menuFadeSteps = 8;
    s.menuFadeDelay = 12;
    s.paletteClearDelay = 0;  // above 0 a switch waits a retrace per colour
    // PCX Slide Show
    s.pcxPictureCount = 5;
    s.pcxDisplayTime = 8;
    s.pcxFadeSteps = 16;
    s.pcxFadeDelay = 20;
    s.pcxClearType = 0;
    s.pcxRandomOrder = 1;
    // Duva raz Uzida
    s.timeSpaceClockSize = 3;
    s.timeSpaceScreenMode = k640x480;
    s.timeSpacePlanets = 1;
    s.timeSpaceShowTime = 1;
    s.timeSpaceDelay = 30;
    s.timeSpace12Hour = 0;
    // Doodle
    s.doodleDrawPalette = 1;
    s.doodleDisplayPalette = 2;
    s.doodleDrawSize = 5;
    s.doodlePaletteDelay = 20;
    s.doodleByteImage = 1;
    s.doodleDrawColor = 40;
    // Diziriruz ID and the shared pattern primitives
    s.menagerieDelay = 1;
    s.menagerieBackPatterns = 30;
    s.menagerieForeAPatterns = 20;
    s.menagerieForeBPatterns = 20;
    s.menagerieCenterPatterns = 10;
    s.menageriePalette = 4;
    s.menagerieClearRate = 3;
    s.menagerieShiftQty = 50;
    s.menagerieScreenMode = k640x480;
    // Password protection off
    s.passwordEnabled = 0;
    // Serenade
    s.serenadeVolume = 255;  // the songs as they were balanced; every track still sounds down to 128
    s.serenadeDelay = 2;
    s.serenadeClearRate = 400;
    s.serenadeRandomMusic = 1;
    // Night and Day
    s.nightDayDelay = 5;
    s.nightDayStars = s.nightDayLights = s.nightDayStreet = 1;
    s.nightDayFlying = 0;  // a flight runs about 3 s without a poll
    s.nightDayFrequency = 10;
    return s;
}

StrRecord textDefaults() {
    StrRecord t{};
    std::strcpy(t.screenMessageText, "Velmora Version 4");
    std::strcpy(t.musicFileName, "GREENSL.SYP");
    return t;
}

bool writeFile(const std::string& path, const void* bytes, size_t size) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    const bool ok = std::fwrite(bytes, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_config DIRECTORY\n");
        return 2;
    }
    const std::string dir = argv[1];
    unsigned char a[kSetRecordBytes];
    encodeSetRecord(defaults(), a);
    const StrRecord b = textDefaults();
    if (!writeFile(dir + "/VM4A.CFG", a, sizeof a) || !writeFile(dir + "/VM4B.CFG", &b, sizeof b)) {
        std::fprintf(stderr, "make_config: cannot write the configuration files into %s\n", dir.c_str());
        return 1;
    }
    return 0;
}
