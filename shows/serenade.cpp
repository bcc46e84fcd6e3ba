#include "shows/serenade.h"

#include "config/config.h"
#include "draw/sv.h"
#include "music/tqlibx.h"
#include "runner/runner.h"
#include "toolkit/mathpat.h"
#include "toolkit/palettes.h"
#include "toolkit/screenclear.h"
#include "toolkit/showframe.h"

namespace {

// Stops the music at the end of the show. Nothing resident means nothing is
// playing (the song could not start, or it has gone): the show simply ends.
// A player that is resident but cannot be stopped is reported, and the
// program carries on.
void musicOff() {
    if (tq_in_mem() == nullptr) return;
    if (tq_off() != 0) {
        errorMsg("Error: Unable to shut music off!");
        return;
    }
    pc::delay(1500);
}

}  // namespace

int serenade() {
    modeselector(0x101);
    colsetting = 1;
    int16_t palette = static_cast<int16_t>(random(9) + 1);
    startPalette(palette, 0);

    if (setrec.serenadeRandomMusic == 1) {
        const int n = getMusicFileNames();
        if (n > 0) {
            const int16_t k = random(static_cast<int16_t>(n));
            std::memset(strrec.musicFileName, 0, sizeof strrec.musicFileName);
            std::memcpy(strrec.musicFileName, sypFiles[k].name, sizeof strrec.musicFileName - 1);
            pc::delay(200);
        }
    }
    const int16_t volume = setrec.serenadeVolume;
    if (volume > 0) {
        // The name a damaged file holds may lack its terminator: it ends at the field's end.
        char song[sizeof strrec.musicFileName + 1] = {};
        std::memcpy(song, strrec.musicFileName, sizeof strrec.musicFileName);
        tq_play(song, volume, 1);
        pc::delay(1100);
    }

    // A damaged file's negative delay waits nothing.
    const int16_t d = setrec.serenadeDelay > 0 ? setrec.serenadeDelay : int16_t{0};
    int16_t rounds = 0;
    while (!pc::kbhit()) {
        rounds = rounds >= 32001 ? int16_t{1} : static_cast<int16_t>(rounds + 1);
        bool ended = false;
        for (int16_t figure = 1; figure <= 3 && !ended; ++figure) {
            if ((ended = pc::kbhit() != 0)) break;
            mathPat1(figure, 2, d);
            if ((ended = pc::kbhit() != 0)) break;
            palette = switchPalettes(palette, d);
        }
        if (ended || pc::kbhit()) break;
        if (rounds == setrec.serenadeClearRate) {
            screenClear(d);
            startPalette(palette, 0);
            rounds = 0;
        }
    }

    if (volume > 0) {
        pc::delay(500);
        musicOff();
    }
    endShow();
    return 0;
}
