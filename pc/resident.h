// Resident programs: DOS's "terminate and stay resident" and the interrupt
// vectors such programs hook, as the virtual PC provides them on Linux.
//
// A hooked vector is a per-user shared-memory object, mode 0600, named
// /velmora-UID-intNN (NN the interrupt in hex), or /velmora-UID-TAG-intNN
// when the variable VELMORA_VECTORS=TAG keeps one set of resident programs
// apart from another (each test uses its own; up to 160 characters, those a
// file name cannot hold made '_'). The object begins with 64
// bytes of vector: where the handler starts and the bookkeeping below. The
// handler image follows: 18 bytes of prologue holding the resident
// process's id and start time, so that a program that died is told from a
// live one, then whatever the program keeps for its clients.
//
// Going resident moves the program into a background process that outlives
// the command that started it and the host that ran that command. There a
// tick thread calls the program's tick handler at the timer tick's 18.2 Hz,
// and after every tick the main loop calls its idle handler (the DOS idle
// call). The two never run at the same time.
//
// Time: with the real clock the ticks follow real time. With the virtual
// clock tick k happens at machine time timerTickNs(k), when a program of
// the machine lets the clock pass it; a client of the same machine that
// reads the vector first waits until the resident program has done every
// tick up to the client's machine time, so what it sees and writes falls
// between the same two ticks in every run. Once the machine's host has
// ended, nothing moves its clock any more: the resident program then moves
// it itself, at full speed up to the end of the machine's input script (the
// headless host always has one) or in step with real time when there is no
// scripted end. The machine's quit flag (window closed, script end reached)
// switches the resident program off with the machine.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pc/machine.h"

namespace pc {

inline constexpr uint8_t kTimerTickInterrupt = 0x1C;
/// Bytes of prologue at the start of every handler image.
inline constexpr size_t kHandlerPrologueBytes = 18;

/// Machine time of timer tick k: the timer chip's 1193182 Hz divided by 65536.
uint64_t timerTickNs(uint64_t k);

/// A handler image: its entry (the prologue) and its size from there on.
struct HandlerImage {
    uint8_t* entry = nullptr;
    size_t bytes = 0;
    explicit operator bool() const { return entry != nullptr; }
};

// --- Clients ---------------------------------------------------------------

/// Reads an interrupt vector: the image of the live resident program that
/// hooked it, or an empty image. A vector left behind by a program that
/// died is removed and reads as empty, as does an object that is not the
/// user's own with mode 0600. The image stays mapped until the next read of
/// the same vector, even after its program has gone.
HandlerImage readVector(Machine& m, uint8_t interrupt);

// --- Installing ------------------------------------------------------------

/// Reserves a handler image of `bytes` (prologue included), zero-filled,
/// not yet visible to anyone. One per process. Empty when it cannot be had.
HandlerImage allocateHandler(Machine& m, uint8_t interrupt, size_t bytes);
/// Points the vector at the allocated image. False when a live program
/// holds the vector already or the object cannot be published.
bool hookVector();
/// Gives the allocated image up (and the vector, when it was hooked).
void freeHandler();

struct ResidentHandlers {
    void (*tick)() = nullptr;  // every timer tick
    void (*idle)() = nullptr;  // after every tick
};

/// Terminate and stay resident, with the vector hooked. Returns true in the
/// calling program, which then ends as usual; the resident part continues
/// in the background and never returns. False when no background process
/// could be made (the vector is then given up).
bool stayResident(Machine& m, const ResidentHandlers& handlers);

// --- In the resident program's handlers -------------------------------------

/// True while the vector still points at this program's image.
bool vectorIsOurs();
/// Restores the vector and ends the resident program once the running
/// handler returns, after the sound card has played out its last notes.
void removeResident();

// --- Processes ---------------------------------------------------------------

/// A process as the virtual PC tells one from another: its id and start
/// time, so that an id the system has given again names another process.
struct ProcessMark {
    uint32_t pid = 0;
    uint64_t start = 0;
};
ProcessMark thisProcess();
/// A mark kept in memory other processes share: three 32-bit words (id,
/// start low, start high), each read and written atomically.
void storeProcessMark(uint8_t* at, const ProcessMark& mark);
ProcessMark loadProcessMark(uint8_t* at);
/// False once the process has ended (a zombie counts as ended).
bool processLives(const ProcessMark& mark);

// --- The machine's end -------------------------------------------------------

/// Removes what resident programs of this user's set of vectors
/// (VELMORA_VECTORS) left behind when they were killed: vectors whose
/// program has died, and the images of installers that died before they
/// hooked them. Those of live programs and other users stay.
void removeDeadVectors();
/// Switches the machine off for its resident programs (its quit flag) and
/// waits up to `ms` until those of this machine have removed their vectors.
void switchOffResidents(Machine& m, int ms);

}  // namespace pc
