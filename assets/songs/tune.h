// The song notation the asset tool compiles into .SYP files.
//
// A tune file holds one song:
//
//   # a comment, to the end of the line
//   song GREENSL            the file name (up to 8 characters; .SYP is added)
//   title Greensleeves      kept in the file's header after the magic
//   tempo 10                timer ticks per quarter note (18.2 ticks a second)
//   time 3/4                the bar: every "|" checks the bar just ended
//   track channel=12 level=100 gap=1 transpose=0
//     ...notes of the track, over as many lines as it takes...
//
// A track plays on a MIDI channel, which is also its instrument (program
// = channel); level (1..127) is its note-on velocity at full volume; gap shortens
// every note by that many ticks of silence, so repeated notes are heard
// apart; transpose moves every note by semitones (for the instruments that
// sound an octave away from the note played).
//
// The file stores each level with 128 added. The synthesiser sets a
// velocity's top bit itself, so the track sounds exactly as its level says
// at full volume, while the player's volume, which takes 255 - volume off
// the stored level, can go down to 128 before any track falls silent. A
// level of 56 or more keeps the stored velocity at or above 128 down to
// volume 200, so turning the volume down never makes a track louder.
//
// Notes: a letter a-g, then "#" (sharp) or "b" (flat) as often as needed,
// then the octave (c4 is middle C): c4, f#5, bb3. A chord is notes in
// brackets: [c4 e4 g4]. A rest is "r". A duration follows a slash: /1 /2 /4
// /8 /16 /32, each dot adding half again (/4. is three eighths); without one
// a note keeps the duration of the note before. "~" ties a note to the next
// one of the same pitches. "|:" and ":|" around a passage play it twice.
//
// Checks: durations whole ticks, bars the right length (the first and the
// last may be short), every track the same length, at most six tracks and
// at most nine notes sounding at once (the chip's voices).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace songs {

struct CompiledSong {
    std::string name;          // file name without extension
    std::vector<uint8_t> file;  // the whole .SYP file
    uint32_t ticks = 0;         // length of every track
    int tracks = 0;
    int maxVoices = 0;          // most notes sounding at once
};

/// Compiles a tune; false with `error` as "line N: what is wrong".
bool compileTune(std::string_view source, CompiledSong& out, std::string& error);

}  // namespace songs
