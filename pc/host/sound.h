// The host's side of the sound card: the FM cores (AdPlug's emulators) and
// the audio sinks (SDL2 audio, a WAV file, nothing) that pc/soundcard.h
// leaves to it.
#pragma once

#include <memory>
#include <string>

#include "pc/profile.h"
#include "pc/soundcard.h"

namespace pc::host {

/// The two maintained YM3812 cores: AdPlug's MAME-derived fmopl, and Nuked
/// OPL3 run as an OPL2 (exact to the chip, costlier).
enum class OplCore { Mame, Nuked };
/// The core the card uses; README "Music: the FM core" says why.
inline constexpr OplCore kChosenOplCore = OplCore::Mame;

std::unique_ptr<OplChip> makeOplChip(OplCore core);

/// A 16-bit mono WAV file at kSoundSampleRate, valid after every write (its
/// sizes are kept up to date), so a player that is killed leaves a playable
/// file. Null when the file cannot be created.
std::unique_ptr<AudioSink> makeWavSink(const std::string& path);
/// SDL2 audio; null when no audio device opens.
std::unique_ptr<AudioSink> makeSdlSink();
/// The sink the profile's audio= asks for; null for audio=none.
std::unique_ptr<AudioSink> makeDeviceSink(const Profile& profile);
/// That sink, also feeding a recording when the run records (pc/host/record_sound.h).
std::unique_ptr<AudioSink> makeProfileSink(const Profile& profile);

/// Gives the sound card the chosen core and the profile's sink. Every
/// program's start does this.
void installSoundBackends();

}  // namespace pc::host
