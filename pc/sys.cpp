/*
 * Connects the suite's library-style calls for console, time, files, programs, randomness and
 * ports to this process's machine. Most functions fetch machine() and forward to the matching
 * console, clock, keyboard or DOS routine. A few do work of their own: cprint formats into a fixed
 * buffer, localDateTime breaks the clock's seconds into a civil date, dosRand keeps its seed in
 * the machine's local state, and endProcess sends exits through an optional handler.
 */
#include "pc/sys.h"

#include <cstdlib>

#include "pc/clock.h"
#include "pc/console.h"
#include "pc/keyboard.h"
#include "pc/video.h"

namespace pc {

int getch() { return consoleGetch(machine()); }
int kbhit() { return consoleKbhit(machine()) ? 1 : 0; }
std::string readLine(size_t maxChars) { return consoleReadLine(machine(), maxChars); }
std::string getpass(std::string_view prompt) { return consoleGetpass(machine(), prompt); }

int vprint(const char* format, va_list args) { return consoleVprintf(machine(), format, args); }

int print(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int n = consoleVprintf(machine(), format, args);
    va_end(args);
    return n;
}

// Formats into a 1024-byte stack buffer and hands the text to consoleDirectWrite rather than
// consoleVprintf. Output longer than 1023 characters is cut, but the value returned is still the
// full length that vsnprintf reports. A negative result writes nothing.
int cprint(const char* format, ...) {
    va_list args;
    va_start(args, format);
    char buf[1024];
    const int n = std::vsnprintf(buf, sizeof buf, format, args);
    va_end(args);
    // The min keeps the view inside the buffer: for n = 1500, only 1023 bytes (the buffer less its
    // terminator) are written.
    if (n > 0) consoleDirectWrite(machine(), std::string_view(buf, std::min<size_t>(static_cast<size_t>(n), sizeof buf - 1)));
    return n;
}

void gotoxy(int column, int row) { consoleGotoxy(machine(), column, row); }
int wherex() { return consoleWhereX(machine()); }
int wherey() { return consoleWhereY(machine()); }
void clrscr() { consoleClrscr(machine()); }
void textcolor(int colour) { consoleTextColor(machine(), colour); }
void textbackground(int colour) { consoleTextBackground(machine(), colour); }
void flushStdin() {
    flushKeys(machine());
    // This also drops the held second code, so a key whose first code was already read cannot give
    // its second code after the flush.
    machine().local.pendingScan = -1;
}
void flushInputStream() { machine().local.pendingScan = -1; }

// Milliseconds are widened to 64 bits before scaling, so even UINT_MAX ms (about 4.3e15 ns) does
// not overflow.
void delay(unsigned ms) { waitNs(machine(), static_cast<uint64_t>(ms) * 1000000ULL); }
void biosWait(uint32_t us) { waitNs(machine(), static_cast<uint64_t>(us) * 1000ULL); }
int64_t timeSeconds() { return calendarSeconds(machine()); }
uint64_t machineMillis() { return nowNs(machine()) / 1000000ULL; }

DateTime localDateTime() {
    // The machine's clock started on a whole second, so the fraction of the
    // machine time is the fraction of the time of day.
    const uint64_t ns = nowNs(machine());
    const int64_t t = calendarSecondsAt(machine(), ns);
    // Division truncates toward zero, so a time before 1970 leaves a negative remainder. The step
    // below turns t = -1 into day -1 at 86399 s (23:59:59).
    int64_t days = t / 86400;
    int64_t secs = t % 86400;
    if (secs < 0) {
        secs += 86400;
        --days;
    }
    // Civil date from a day count (proleptic Gregorian).
    const int64_t z = days + 719468;
    // Worked for a time on 1970-01-01: days 0, z 719468, era 4, doe 135080, yoe 369, doy 306, mp
    // 10, d 1, mo 1, and y = 369 + 1600 + 1 = 1970. The year is counted from March, so the leap
    // day falls at its end.
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t d = doy - (153 * mp + 2) / 5 + 1;
    const int64_t mo = mp < 10 ? mp + 3 : mp - 9;
    const int64_t y = yoe + era * 400 + (mo <= 2);
    DateTime dt{};
    dt.year = static_cast<int>(y);
    dt.month = static_cast<int>(mo);
    dt.day = static_cast<int>(d);
    dt.hour = static_cast<int>(secs / 3600);
    dt.minute = static_cast<int>(secs / 60 % 60);
    dt.second = static_cast<int>(secs % 60);
    // Adding 11 keeps negative day counts positive: day -1 gives (-1 + 11) % 7 = 3, a Wednesday.
    dt.weekday = static_cast<int>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday (4)
    dt.hundredth = static_cast<int>(ns % 1000000000ULL / 10000000ULL);
    return dt;
}

// The seed lives in the machine's local state and wraps modulo 2^32 as uint32_t arithmetic. The
// result is bits 16 to 30 of the new seed, so it is always 0..32767.
int dosRand() {
    uint32_t& seed = machine().local.randSeed;
    seed = seed * 22695477u + 1u;
    return static_cast<int>((seed >> 16) & 0x7FFF);
}

void dosSrand(unsigned seed) { machine().local.randSeed = seed; }

std::FILE* fileOpen(std::string_view name, const char* mode) { return dosOpen(machine(), name, mode); }
int fileClose(std::FILE* f) { return dosClose(machine(), f); }
int flushAll() { return dosFlushAll(machine()); }
int closeAll() { return dosCloseAll(machine()); }
int fileRemove(std::string_view name) { return dosRemove(machine(), name); }
bool fileExists(std::string_view name) { return dosFileExists(machine(), name); }
bool fileWritable(std::string_view name) { return dosFileWritable(machine(), name); }
int fileSync(std::FILE* f) { return dosFileSync(machine(), f); }
int directorySync() { return dosDirectorySync(machine()); }
int fileRename(std::string_view from, std::string_view to) { return dosRename(machine(), from, to); }
int fileReplacePrepare(std::string_view name, const void* data, size_t size, DosReplacement& r) {
    return dosReplacePrepare(machine(), name, data, size, r);
}
int fileReplaceCommit(DosReplacement& r) { return dosReplaceCommit(machine(), r); }
void fileReplaceAbandon(DosReplacement& r) { dosReplaceAbandon(machine(), r); }

int runCommand(std::string_view commandLine) { return dosRunCommand(machine(), commandLine); }
int spawnProgram(std::string_view program, const std::vector<std::string>& args, bool sayMissing) {
    return dosSpawn(machine(), program, args, sayMissing);
}
std::string getEnv(std::string_view name) { return dosGetEnv(machine(), name); }

namespace {
ProgramExitHandler gExitHandler = nullptr;
}

void setProgramExitHandler(ProgramExitHandler handler) { gExitHandler = handler; }

// Every C output stream is flushed first, because a handler that throws never reaches std::exit.
// If a handler does return, the process still exits with the same code.
void endProcess(int code) {
    std::fflush(nullptr);
    if (gExitHandler != nullptr) gExitHandler(code);
    std::exit(code);
}

void exitProgram(int code) { endProcess(code); }

uint16_t dosVersionWord() { return dosVersion(machine()); }
int processorClass() { return machine().profile().processorClass; }
uint8_t inPort(uint16_t port) { return inPort(machine(), port); }
void outPort(uint16_t port, uint8_t value) { outPort(machine(), port, value); }

}  // namespace pc
