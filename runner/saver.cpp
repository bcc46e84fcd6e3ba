#include "runner/saver.h"

#include "config/config.h"
#include "draw/sv.h"
#include "runner/runner.h"

namespace {

// The screen modes as the settings screens number them, 1 to 5.
constexpr int16_t kModes[] = {0x13, 0x100, 0x101, 0x103, 0x105};
constexpr uint8_t kAllModes = 0x1F, kVesaModes = 0x1C;  // bit n: mode n + 1

struct ShowEntry {
    char letter;
    const char* name;
    int16_t SetRecord::*mode;  // the show's screen mode, if it has a setting for it
    uint8_t modes;             // the modes the settings program lets it have
};

constexpr ShowEntry kShows[] = {
    {'D', "Doodle", nullptr, 0},
    {'E', "Diziriruz ID", &SetRecord::menagerieScreenMode, kVesaModes},
    {'I', "Night and Day", nullptr, 0},
    {'M', "Doverovi VUD", &SetRecord::mirrorScreenMode, kAllModes},
    {'N', "Rad Azare", &SetRecord::prismScreenMode, kAllModes},
    {'P', "PCX Slide Show", nullptr, 0},
    {'R', "Serenade", nullptr, 0},
    {'S', "Screen Message", &SetRecord::messageScreenMode, kAllModes},
    {'T', "Duva raz Uzida", &SetRecord::timeSpaceScreenMode, kAllModes},
    {'W', "Weaver", &SetRecord::weaverScreenMode, kAllModes},
};

const ShowEntry* findShow(int16_t letter) {
    if (letter >= 'a' && letter <= 'z') letter = static_cast<int16_t>(letter - 32);
    for (const auto& s : kShows)
        if (s.letter == letter) return &s;
    return nullptr;
}

// Shows `reason` on a blank menu screen in the standard palette and waits;
// the host's end of the run ends the wait (and the program) at once.
[[noreturn]] void waitToBeEnded(const char* reason) {
    modeselector(0x101);
    SV_clearscreen(0);
    restoreStdPal();
    pc::print("%s\n", reason);
    for (;;) pc::delay(1000);
}

}  // namespace

bool saverMode() { return !pc::getEnv("VELMORA_HACK").empty(); }

const char* showNameOf(int16_t letter) {
    const ShowEntry* s = findShow(letter);
    return s != nullptr ? s->name : nullptr;
}

void applySaverSettings(int16_t letter) {
    setrec.passwordEnabled = 0;
    const std::string wanted = pc::getEnv("VELMORA_SHOW_MODE");
    const ShowEntry* s = findShow(letter);
    if (s == nullptr || s->mode == nullptr || wanted.size() != 1 || wanted[0] < '1' || wanted[0] > '5') return;
    const int n = wanted[0] - '1';
    if ((s->modes & (1 << n)) == 0) return;
    // The limits the settings program keeps with 320x200: a message of at
    // most 40 characters, figures of depth at most 50.
    if (kModes[n] == 0x13 && s->letter == 'S' && std::strlen(strrec.screenMessageText) > 40) return;
    if (kModes[n] == 0x13 && s->letter == 'M') setrec.mirrorDepth = std::min<int16_t>(setrec.mirrorDepth, 50);
    setrec.*(s->mode) = kModes[n];
}

void runAsSaver(int16_t letter, void (*runShow)(int16_t letter)) {
    if (letter >= 'a' && letter <= 'z') letter = static_cast<int16_t>(letter - 32);
    char reason[96];
    if (const char* name = showNameOf(letter)) {
        applySaverSettings(letter);
        runShow(letter);
        std::snprintf(reason, sizeof reason, "%s has ended.", name);
    } else if (letter > ' ' && letter < 127) {
        std::snprintf(reason, sizeof reason, "No show has the letter %c.", static_cast<char>(letter));
    } else {
        std::snprintf(reason, sizeof reason, "No show was chosen.");
    }
    waitToBeEnded(reason);
}
