#include "runner/saver.h"

#include "config/config.h"
#include "draw/sv.h"
#include "runner/runner.h"

namespace {

struct ShowEntry {
    char letter;
    const char* name;
    int16_t SetRecord::*mode;  // the show's screen mode, if it has a setting for it
};

constexpr ShowEntry kShows[] = {
    {'D', "Doodle", nullptr},
    {'E', "Diziriruz ID", &SetRecord::menagerieScreenMode},
    {'I', "Night and Day", nullptr},
    {'M', "Doverovi VUD", &SetRecord::mirrorScreenMode},
    {'N', "Rad Azare", &SetRecord::prismScreenMode},
    {'P', "PCX Slide Show", nullptr},
    {'R', "Serenade", nullptr},
    {'S', "Screen Message", &SetRecord::messageScreenMode},
    {'T', "Duva raz Uzida", &SetRecord::timeSpaceScreenMode},
    {'W', "Weaver", &SetRecord::weaverScreenMode},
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
    static constexpr int16_t kModes[] = {0x13, 0x100, 0x101, 0x103, 0x105};
    const std::string wanted = pc::getEnv("VELMORA_SHOW_MODE");
    const ShowEntry* s = findShow(letter);
    if (s == nullptr || s->mode == nullptr || wanted.size() != 1 || wanted[0] < '1' || wanted[0] > '5') return;
    setrec.*(s->mode) = kModes[wanted[0] - '1'];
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
