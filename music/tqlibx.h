// TQLIBX, the music client library: plays .SYP songs through the resident
// player MELODRIX, starting it as a child when none is resident and talking
// to its control block when one is. The library keeps no state of its own.
#pragma once

#include <cstdint>

#include "music/control_block.h"

/// The resident player's control block, or null when no player is reachable.
music::PlayerControlBlock* tq_in_mem();
/// Starts or changes a song (name up to 8 characters before any ".", ".SYP"
/// appended); volume 0..255, repeat 0 or 1. 0 = started or changed, 1 = failure.
int16_t tq_play(const char* name, int16_t volume, int16_t repeat);
/// Stops the player and waits until it has gone: 0, or 1 when none was resident.
int16_t tq_off();
/// Lets the song finish at its end: 0, or 1 when no player.
int16_t tq_finish();
/// Switches repeat on: 0, or 1 when no player.
int16_t tq_repeat();
/// Sets the volume: 0, or 1 when no player.
int16_t tq_volume(int16_t volume);
/// Makes sure "SOUND.CFG" exists, running "SETUP.EXE" with `text` when it
/// does not or when `force` is set: 0 configured, 1 set-up could not run or
/// left no file, 2 base port and IRQ both 0.
int16_t tq_setup(const char* text, int16_t force);
