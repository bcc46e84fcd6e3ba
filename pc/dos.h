// DOS services: version, files by DOS name rules in the current directory,
// find first / find next, the command processor and the environment.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "pc/machine.h"

namespace pc {

/// Function 30h: major version in the low byte, minor in the high byte.
uint16_t dosVersion(Machine& m);

/// True when `name` is a valid DOS 8.3 file name without drive or directory
/// (1-8 characters, optionally a dot and 1-3 more, none of them forbidden).
bool isDosFileName(std::string_view name);
/// The host file in the current directory that a DOS name denotes: an
/// existing file whose name matches without regard to case, else the name
/// in upper case. Empty for names that are not DOS file names.
std::string resolveDosName(std::string_view name);

/// Opens a file as fopen would ("rb", "wb", "r+b", "ab", ...), by DOS name
/// rules. nullptr with errno set on failure; a name that exists but is no
/// regular file (a directory, a device) fails, as on DOS. The file counts as an open
/// stream until dosClose.
std::FILE* dosOpen(Machine& m, std::string_view name, const char* mode);
int dosClose(Machine& m, std::FILE* f);
/// Flushes every stream; -1 when one fails.
int dosFlushAll(Machine& m);
/// Closes every stream the program opened; the number closed, or -1.
int dosCloseAll(Machine& m);
/// Whether a file exists, and whether it may be written (not read-only).
bool dosFileExists(Machine& m, std::string_view name);
bool dosFileWritable(Machine& m, std::string_view name);
/// Flushes a stream and its data to the disk; 0 on success.
int dosFileSync(Machine& m, std::FILE* f);
/// Makes the current directory's entries (renames, new files) durable; 0 on success.
int dosDirectorySync(Machine& m);
/// Removes or renames files by DOS name rules; 0 on success.
int dosRemove(Machine& m, std::string_view name);
int dosRename(Machine& m, std::string_view from, std::string_view to);

/// New contents for a file, made ready by dosReplacePrepare and put in
/// place by dosReplaceCommit. The copy is written completely to a
/// temporary file of a unique name beside the file (beside a symbolic
/// link's target, so the link stays a link) with the file's mode and
/// owner, and renamed over it; where the directory cannot take a new file
/// or the owner cannot be kept, the file itself is rewritten in place at
/// the commit instead.
struct DosReplacement {
    std::string target;  // the host file replaced
    std::string temp;    // the complete new copy; empty when written in place
    int fd = -1;         // the target opened for writing in place
    std::string bytes;   // what the in-place write puts there
};
/// 0 when the replacement is ready; -1 when the file cannot be written: it
/// is read-only (no owner write bit), not a regular file, or the copy
/// cannot be written. Nothing visible changes either way.
int dosReplacePrepare(Machine& m, std::string_view name, const void* data, size_t size, DosReplacement& r);
/// Puts a prepared replacement in place and makes it durable; 0 on success.
int dosReplaceCommit(Machine& m, DosReplacement& r);
/// Drops a prepared replacement that will not be committed.
void dosReplaceAbandon(Machine& m, DosReplacement& r);

/// Find first / find next over the normal files of the current directory
/// whose DOS names match a pattern with * and ?, in name order.
struct DosFind {
    std::string name;  // as DOS shows it: upper case
    uint32_t size = 0;
    std::vector<std::string> pending;  // names still to come
};
/// 0 and the first match in `f`, or -1 when nothing matches.
int dosFindFirst(Machine& m, std::string_view pattern, DosFind& f);
int dosFindNext(Machine& m, DosFind& f);
/// DOS wildcard match of an 8.3 name against a pattern (case-insensitive).
bool dosNameMatches(std::string_view pattern, std::string_view name);

/// The command processor: runs a command line such as "VM4MENUS.EXE A".
/// The program is looked up among the suite's programs in the program
/// directory, then along the PATH, and started directly (no shell) on the
/// same machine; the caller waits. Returns its exit code, or -1 after
/// printing "Bad command or file name" when it cannot be found or started.
int dosRunCommand(Machine& m, std::string_view commandLine);
/// Runs a program with an argument list (PATH search as above); -1 when it
/// cannot be found or started, said on the console only if `sayMissing`.
int dosSpawn(Machine& m, std::string_view program, const std::vector<std::string>& args, bool sayMissing = true);
/// The host path a program name resolves to, or empty.
std::string resolveProgram(std::string_view program);
/// The directory holding this process's executable.
std::string programDirectory();

/// The environment; empty when the variable is not set. BLASTER, when not
/// set, describes the profile's sound card (A220 I5 D1 T3 at port 220h).
std::string dosGetEnv(Machine& m, std::string_view name);

}  // namespace pc
