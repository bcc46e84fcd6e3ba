/*
 * Fills sypFiles from a search for *.SYP, clearing the table first so unused entries stay zero,
 * and stops at kMaxSongs entries or when the search runs out.
 */
#include "config/songfiles.h"

#include "config/config.h"

SypFile sypFiles[kMaxSongs];

int getMusicFileNames() {
    std::memset(sypFiles, 0, sizeof sypFiles);
    pc::DosFind found;
    if (pc::dosFindFirst(pc::machine(), "*.SYP", found) != 0) {
        errorMsg("Cant find any .SYP music files!");
        return 0;
    }
    int count = 0;
    do {
        std::snprintf(sypFiles[count].name, sizeof sypFiles[count].name, "%s", found.name.c_str());
        sypFiles[count].size = static_cast<int32_t>(found.size);
        ++count;
    } while (count < kMaxSongs && pc::dosFindNext(pc::machine(), found) == 0);
    return count;
}
