// The .SYP songs of the current directory, as the settings program offers
// them for the song setting and Serenade picks one at random.
#pragma once

#include <cstdint>

/// One song file found by getMusicFileNames: its 8.3 name and its size.
struct SypFile {
    char name[13];
    int32_t size;
};
inline constexpr int kMaxSongs = 48;
extern SypFile sypFiles[kMaxSongs];

/// Lists the .SYP files of the current directory in sypFiles, the first 48
/// in name order; returns how many (0 after reporting through the program's
/// errorMsg that there are none).
int getMusicFileNames();
