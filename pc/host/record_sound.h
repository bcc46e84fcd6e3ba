// The sound of a recording. The card's samples are made in whichever
// process plays (a resident player runs in its own process), so each sink
// that process opens also writes what it plays, with the machine time of
// each stretch, into a directory the host made for the run, for as long as
// a recording runs. The host mixes the files onto the recording's time line.
#pragma once

#include <memory>
#include <string>

#include "pc/host/record.h"
#include "pc/machine.h"
#include "pc/soundcard.h"

namespace pc::host {

/// The variable that names the directory to the run's processes.
inline constexpr const char* kRecordSoundVariable = "VELMORA_RECORD_SOUND";

/// Makes the directory and sets the variable; empty when it cannot.
std::string startSoundCollection();
/// Removes the directory and what is in it.
void endSoundCollection(const std::string& dir);
/// Turns the writing of samples on or off for every process of the machine.
void setRecordSound(Machine& m, bool on);
/// The samples written into `dir`, mixed. Waits (briefly) for players that
/// have not yet made the sound up to the end.
SoundSource soundSource(const std::string& dir);

/// `sink` (which may be null) that also writes into the run's directory
/// when the variable is set; `sink` itself otherwise.
std::unique_ptr<AudioSink> withRecording(std::unique_ptr<AudioSink> sink);

}  // namespace pc::host
