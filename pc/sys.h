// What the programs of the suite call instead of the host's C library: the
// console, time, files, programs and randomness of the DOS machine they run
// on. Every call goes to this process's machine.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "pc/dos.h"

namespace pc {

// Console.
int getch();
int kbhit();
std::string readLine(size_t maxChars);
std::string getpass(std::string_view prompt);
int print(const char* format, ...) __attribute__((format(printf, 1, 2)));
int vprint(const char* format, va_list args);
int cprint(const char* format, ...) __attribute__((format(printf, 1, 2)));
void gotoxy(int column, int row);
int wherex();
int wherey();
void clrscr();
void textcolor(int colour);
void textbackground(int colour);
/// Discards console input typed ahead: empties the keyboard buffer and drops
/// the second code of an extended key read half.
void flushStdin();
/// Discards only what the standard input stream itself holds (the second
/// code of an extended key read half); keys waiting in the keyboard buffer
/// stay, for programs that read typed-ahead lines one by one.
void flushInputStream();

// Time.
/// Waits `ms` milliseconds (the language library's delay).
void delay(unsigned ms);
/// The BIOS wait service (interrupt 15h, function 86h): waits `us` microseconds.
void biosWait(uint32_t us);
/// Seconds since 1970 by the machine's clock (the library's time()).
int64_t timeSeconds();
/// The machine's time of day broken down (no time zone: the clock is local),
/// all from one reading of the clock.
struct DateTime {
    int year, month, day, hour, minute, second, weekday;
    int hundredth;  // of the second, 0..99
};
DateTime localDateTime();
/// Milliseconds of machine time since start.
uint64_t machineMillis();

// Randomness: the DOS compilers' linear congruential generator, 0..32767.
int dosRand();
void dosSrand(unsigned seed);

// Files, by DOS name rules in the current directory.
std::FILE* fileOpen(std::string_view name, const char* mode);
int fileClose(std::FILE* f);
int flushAll();
int closeAll();
int fileRemove(std::string_view name);
bool fileExists(std::string_view name);
bool fileWritable(std::string_view name);
/// Flushes the stream and its data to the disk; 0 on success.
int fileSync(std::FILE* f);
/// Makes renames and new files in the current directory durable; 0 on success.
int directorySync();
int fileRename(std::string_view from, std::string_view to);
/// Replaces a file's contents safely (see DosReplacement): prepare each
/// file of a set, then commit them, or abandon what will not be committed.
int fileReplacePrepare(std::string_view name, const void* data, size_t size, DosReplacement& r);
int fileReplaceCommit(DosReplacement& r);
void fileReplaceAbandon(DosReplacement& r);

// Programs and the environment.
int runCommand(std::string_view commandLine);
/// -1 when the program cannot be found or started, which the console says
/// ("Bad command or file name") unless `sayMissing` is false.
int spawnProgram(std::string_view program, const std::vector<std::string>& args, bool sayMissing = true);
std::string getEnv(std::string_view name);
/// Ends the program with an exit code, flushing its files.
[[noreturn]] void exitProgram(int code);
/// Replaces the process exit that exitProgram and a quit of the machine
/// make, for a harness that runs programs in its own process (fuzzing): the
/// handler must not return (it throws). Null restores the exit.
using ProgramExitHandler = void (*)(int code);
void setProgramExitHandler(ProgramExitHandler handler);
/// The process exit itself, or the harness's handler when one is set.
[[noreturn]] void endProcess(int code);

// Hardware queries that the programs make themselves.
uint16_t dosVersionWord();
int processorClass();
uint8_t inPort(uint16_t port);
void outPort(uint16_t port, uint8_t value);

}  // namespace pc
