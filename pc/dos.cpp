/*
 * Maps DOS file services onto the host's current directory. DOS 8.3 names are checked, then
 * resolved without regard to case to an existing host file, or to the upper-case name when none
 * exists, and every open, remove, rename, replace and find goes through that resolution. Streams
 * from dosOpen are kept in the machine's open-file list so that flush-all and close-all can reach
 * them. Replacing a file takes two calls: prepare writes a complete copy beside the target, or
 * opens the target for rewriting, and commit renames or writes it. Abandon removes whatever
 * prepare left behind. Programs are looked up in the executable's directory, then along PATH, then
 * forked, run and waited for.
 */
#include "pc/dos.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "pc/console.h"

namespace pc {
namespace {

// Each byte goes through unsigned char, so bytes above 127 reach toupper as non-negative values,
// as the function requires; lower does the same.
std::string upper(std::string_view s) {
    std::string r(s);
    for (char& c : r) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return r;
}

std::string lower(std::string_view s) {
    std::string r(s);
    for (char& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return r;
}

// stat follows symbolic links, so a link to a regular file counts as one; a failed stat counts as
// not a file.
bool isRegularFile(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool isExecutable(const std::string& path) { return isRegularFile(path) && access(path.c_str(), X_OK) == 0; }

// Names of the regular files in the current directory.
std::vector<std::string> currentDirectoryFiles() {
    std::vector<std::string> names;
    if (DIR* d = opendir(".")) {
        while (dirent* e = readdir(d)) {
            // d_name is relative to the directory that was opened, which is ".", so stat finds the
            // right entry; the names come in readdir order, unsorted.
            if (isRegularFile(e->d_name)) names.emplace_back(e->d_name);
        }
        closedir(d);
    }
    return names;
}

// Splits on spaces and tabs only, and runs of them give no empty words; quotes have no meaning, so
// "PROG  A\tB" gives PROG, A and B.
std::vector<std::string> splitCommand(std::string_view line) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t') ++j;
        if (j > i) words.emplace_back(line.substr(i, j - i));
        i = j;
    }
    return words;
}

}  // namespace

// Example: dosMajor 3 and dosMinor 30 give (30 << 8) | 3 = 0x1E03.
uint16_t dosVersion(Machine& m) {
    return static_cast<uint16_t>((m.profile().dosMinor & 0xFF) << 8 | (m.profile().dosMajor & 0xFF));
}

// Examples: "README.TXT" passes; "README." fails, because it has a dot but no extension; "A.B.C"
// fails, because its extension "B.C" holds a dot; "LONGNAME9.C" fails, because its base has nine
// characters.
bool isDosFileName(std::string_view name) {
    static constexpr std::string_view kForbidden = "\"*+,/:;<=>?[\\]| ";
    const auto dot = name.find('.');
    const std::string_view base = name.substr(0, dot);
    const std::string_view ext = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
    if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
    if (dot != std::string_view::npos && ext.empty()) return false;
    for (char c : name.substr(0, dot)) {
        if (static_cast<unsigned char>(c) < 32 || kForbidden.find(c) != std::string_view::npos || c == '.')
            return false;
    }
    for (char c : ext) {
        if (static_cast<unsigned char>(c) < 32 || kForbidden.find(c) != std::string_view::npos || c == '.')
            return false;
    }
    return true;
}

// Every caller treats an empty result as failure. "readme.txt" finds "ReadMe.TXT"; with no match,
// the upper-case name is returned, so new files are created in upper case.
std::string resolveDosName(std::string_view name) {
    if (!isDosFileName(name)) return {};
    const std::string want = upper(name);
    std::vector<std::string> matches;
    for (const auto& f : currentDirectoryFiles())
        if (upper(f) == want) matches.push_back(f);
    if (matches.empty()) return want;
    // Byte order puts upper-case variants first, e.g. "A.TXT" before "a.txt".
    std::sort(matches.begin(), matches.end());  // several case variants: take one predictably
    return matches.front();
}

std::FILE* dosOpen(Machine& m, std::string_view name, const char* mode) {
    const std::string path = resolveDosName(name);
    // An invalid DOS name reports ENOENT, as if the file were missing.
    if (path.empty()) {
        errno = ENOENT;
        return nullptr;
    }
    // Checked before opening (a FIFO would block the open) and after (the
    // name may have changed in between).
    struct stat st {};
    // A missing file passes this check, so modes such as "wb" and "ab" can create it.
    if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        errno = EACCES;
        return nullptr;
    }
    std::FILE* f = std::fopen(path.c_str(), mode);
    if (f == nullptr) return nullptr;
    if (fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) {
        std::fclose(f);
        errno = EACCES;
        return nullptr;
    }
    // Recorded so that dosFlushAll and dosCloseAll reach the stream; only dosClose or dosCloseAll
    // takes it off the list.
    m.local.openFiles.push_back(f);
    return f;
}

int dosClose(Machine& m, std::FILE* f) {
    auto& files = m.local.openFiles;
    // Every entry equal to f is removed before closing, so the list holds no closed stream; a
    // stream not opened by dosOpen is still closed.
    files.erase(std::remove(files.begin(), files.end(), f), files.end());
    return std::fclose(f) == 0 ? 0 : -1;
}

int dosFlushAll(Machine& m) {
    int result = 0;
    // Every stream is flushed even after one fails.
    for (std::FILE* f : m.local.openFiles)
        if (std::fflush(f) != 0) result = -1;
    return result;
}

int dosCloseAll(Machine& m) {
    int closed = 0;
    bool failed = false;
    for (std::FILE* f : m.local.openFiles) {
        if (std::fclose(f) == 0)
            ++closed;
        else
            failed = true;
    }
    // The list is cleared even after a failed close, since fclose ends the stream either way.
    m.local.openFiles.clear();
    return failed ? -1 : closed;
}

bool dosFileExists(Machine& m, std::string_view name) {
    (void)m;
    const std::string path = resolveDosName(name);
    return !path.empty() && isRegularFile(path);
}

bool dosFileWritable(Machine& m, std::string_view name) {
    (void)m;
    // The owner's write bit stands for DOS's read-only attribute; it counts
    // for root too, who could otherwise write anything.
    const std::string path = resolveDosName(name);
    struct stat st {};
    return !path.empty() && stat(path.c_str(), &st) == 0 && (st.st_mode & S_IWUSR) != 0 &&
           access(path.c_str(), W_OK) == 0;
}

int dosFileSync(Machine& m, std::FILE* f) {
    (void)m;
    // fflush moves the stdio buffer to the kernel first; fsync then pushes the kernel's copy to
    // the disk.
    if (std::fflush(f) != 0) return -1;
    return fsync(fileno(f)) == 0 ? 0 : -1;
}

int dosDirectorySync(Machine& m) {
    (void)m;
    // fsync on the directory itself makes name changes durable, which fsync on a file does not
    // cover.
    const int fd = open(".", O_RDONLY | O_DIRECTORY);
    if (fd < 0) return -1;
    const int r = fsync(fd);
    close(fd);
    return r == 0 ? 0 : -1;
}

int dosRemove(Machine& m, std::string_view name) {
    (void)m;
    const std::string path = resolveDosName(name);
    return !path.empty() && std::remove(path.c_str()) == 0 ? 0 : -1;
}

int dosRename(Machine& m, std::string_view from, std::string_view to) {
    (void)m;
    const std::string a = resolveDosName(from), b = resolveDosName(to);
    return !a.empty() && !b.empty() && std::rename(a.c_str(), b.c_str()) == 0 ? 0 : -1;
}

namespace {

// pwrite at explicit offsets leaves the descriptor's position untouched. Short writes continue
// from where they stopped, EINTR retries, and a write of zero bytes counts as failure, so the loop
// cannot spin forever.
bool writeAll(int fd, const std::string& bytes, off_t at) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = pwrite(fd, bytes.data() + done, bytes.size() - done, at + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

void syncDirectoryOf(const std::string& path) {
    const auto slash = path.rfind('/');
    // Example: "/a/b" gives "/a", "/b" gives "/", and "b" gives ".".
    const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

// Creates a file of a name no other file has beside `target`, with the
// mode the umask gives a new file. -1 with errno set when it cannot.
int createBeside(const std::string& target, std::string& temp) {
    // Process ID, serial and clock keep names apart across processes and calls, and O_EXCL fails
    // on any name already taken. Only EEXIST tries again; after 100 collisions the result is -1
    // with errno EEXIST. A name looks like FILE.DAT.<pid>-<serial>-<clock in hex>.
    static unsigned serial = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[48];
        const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
        std::snprintf(suffix, sizeof suffix, ".%d-%u-%llx", static_cast<int>(getpid()), serial++,
                      static_cast<unsigned long long>(now));
        temp = target + suffix;
        // 0666 is reduced by the umask.
        const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// As for files, the owner's write bit counts for root too.
bool directoryWritable(const std::string& target) {
    const auto slash = target.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
    struct stat st {};
    // Creating and renaming an entry need both write and search permission on the directory.
    return stat(dir.c_str(), &st) == 0 && (st.st_mode & S_IWUSR) != 0 && access(dir.c_str(), W_OK | X_OK) == 0;
}

// Writes the complete copy beside the target with the old file's mode and
// owner. 1 when it is ready, 0 when it cannot keep the owner or the
// directory takes no new file (the caller writes in place), -1 on failure.
int prepareCopy(DosReplacement& r, const struct stat* old) {
    // 0 sends the caller to the in-place path.
    if (!directoryWritable(r.target)) return 0;
    const int fd = createBeside(r.target, r.temp);
    if (fd < 0) {
        r.temp.clear();
        // Permission and read-only-filesystem errors leave the in-place rewrite to try; any other
        // error is a failure.
        return errno == EACCES || errno == EPERM || errno == EROFS ? 0 : -1;
    }
    int result = 1;
    struct stat now {};
    // fchown runs only when the new file's owner or group differs from the old one's. It normally
    // needs privilege, so when it fails, result 0 chooses the in-place rewrite, which keeps the
    // owner.
    if (old != nullptr && fstat(fd, &now) == 0 && (now.st_uid != old->st_uid || now.st_gid != old->st_gid) &&
        fchown(fd, old->st_uid, old->st_gid) != 0) {
        result = 0;
    } else if (old != nullptr && fchmod(fd, old->st_mode & 07777) != 0) {
        result = 0;
    } else if (!writeAll(fd, r.bytes, 0) || fsync(fd) != 0) {
        result = -1;
    }
    // A close error on an otherwise good copy still fails.
    if (close(fd) != 0 && result == 1) result = -1;
    if (result != 1) {
        unlink(r.temp.c_str());
        r.temp.clear();
        return result;
    }
    // The data now lives in the temporary file; only the in-place path reads bytes at commit.
    r.bytes.clear();
    return 1;
}

}  // namespace

int dosReplacePrepare(Machine& m, std::string_view name, const void* data, size_t size, DosReplacement& r) {
    // A reused DosReplacement is cleaned up first, so an earlier temporary file or descriptor is
    // not left behind.
    dosReplaceAbandon(m, r);
    r = DosReplacement{};
    const std::string path = resolveDosName(name);
    if (path.empty()) return -1;
    r.bytes.assign(static_cast<const char*>(data), size);
    struct stat st {};
    const bool exists = stat(path.c_str(), &st) == 0;
    if (exists) {
        if (!S_ISREG(st.st_mode) || !dosFileWritable(m, name)) return -1;
        // realpath resolves symbolic links, so the copy goes beside the link's target and is
        // renamed over it, and the link stays a link.
        char* real = realpath(path.c_str(), nullptr);
        if (real == nullptr) return -1;
        r.target = real;
        std::free(real);
    } else {
        r.target = path;
    }
    const int copy = prepareCopy(r, exists ? &st : nullptr);
    // 1 becomes 0 (ready), -1 stays -1, and 0 falls through to the in-place path.
    if (copy != 0) return copy == 1 ? 0 : -1;
    // In place: only an existing file can be rewritten, and it must open now.
    if (!exists) return -1;
    // No O_TRUNC: the file keeps its contents until the commit writes and truncates it.
    r.fd = open(r.target.c_str(), O_WRONLY | O_CLOEXEC);
    return r.fd >= 0 ? 0 : -1;
}

int dosReplaceCommit(Machine& m, DosReplacement& r) {
    int result = -1;
    if (!r.temp.empty()) {
        // rename replaces the target in one step: other processes see either the old file or the
        // new one.
        if (std::rename(r.temp.c_str(), r.target.c_str()) == 0) {
            r.temp.clear();
            syncDirectoryOf(r.target);  // the rename itself survives a power cut
            result = 0;
        }
    } else if (r.fd >= 0) {
        // Writes from offset 0 and then truncates to the new size, so a 100-byte file given 60
        // bytes loses bytes 60 to 99.
        const bool ok =
            writeAll(r.fd, r.bytes, 0) && ftruncate(r.fd, static_cast<off_t>(r.bytes.size())) == 0 && fsync(r.fd) == 0;
        // The descriptor is closed whether or not the write succeeded.
        result = close(r.fd) == 0 && ok ? 0 : -1;
        r.fd = -1;
    }
    // Removes a temporary file left behind by a failed rename.
    dosReplaceAbandon(m, r);
    return result;
}

void dosReplaceAbandon(Machine& m, DosReplacement& r) {
    (void)m;
    // With temp empty and fd -1, nothing happens, so this may follow a commit or another abandon.
    if (!r.temp.empty()) unlink(r.temp.c_str());
    if (r.fd >= 0) close(r.fd);
    r.temp.clear();
    r.fd = -1;
}

bool dosNameMatches(std::string_view pattern, std::string_view name) {
    // DOS compares the base and the extension separately; '*' fills the rest
    // of its part with '?', and '?' also matches the end of a part.
    auto split = [](std::string_view s, std::string& base, std::string& ext) {
        const auto dot = s.find('.');
        base = upper(s.substr(0, dot));
        ext = dot == std::string_view::npos ? std::string() : upper(s.substr(dot + 1));
    };
    auto partMatches = [](const std::string& pat, const std::string& part, size_t width) {
        std::string p;
        for (char c : pat) {
            if (c == '*') {
                p.append(width > p.size() ? width - p.size() : 0, '?');
                break;
            }
            p.push_back(c);
        }
        // A part longer than the expanded pattern cannot match, so "A?" does not match "ABC".
        if (part.size() > p.size()) return false;
        for (size_t i = 0; i < p.size(); ++i) {
            if (p[i] == '?') continue;
            if (i >= part.size() || part[i] != p[i]) return false;
        }
        return true;
    };
    std::string pb, pe, nb, ne;
    split(pattern, pb, pe);
    split(name, nb, ne);
    return partMatches(pb, nb, 8) && partMatches(pe, ne, 3);
}

int dosFindNext(Machine& m, DosFind& f) {
    (void)m;
    if (f.pending.empty()) return -1;
    const std::string host = f.pending.front();
    f.pending.erase(f.pending.begin());
    f.name = upper(host);
    struct stat st {};
    // The size comes from the host name, whose case stat needs; it is 0 when stat fails.
    f.size = stat(host.c_str(), &st) == 0 ? static_cast<uint32_t>(st.st_size) : 0;
    return 0;
}

int dosFindFirst(Machine& m, std::string_view pattern, DosFind& f) {
    f = DosFind{};
    std::vector<std::pair<std::string, std::string>> found;  // upper-case name, host name
    for (const auto& name : currentDirectoryFiles()) {
        // Files whose host names are not valid 8.3 names are never listed.
        if (isDosFileName(name) && dosNameMatches(pattern, name)) found.emplace_back(upper(name), name);
    }
    // Sorting by the upper-case name gives DOS name order whatever the host's case; pending keeps
    // the host names.
    std::sort(found.begin(), found.end());
    for (auto& p : found) f.pending.push_back(std::move(p.second));
    return dosFindNext(m, f);
}

std::string programDirectory() {
    char buf[4096];
    // readlink does not add a terminating NUL, so the returned length is used; on failure the
    // current directory stands in.
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return ".";
    std::string path(buf, static_cast<size_t>(n));
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

std::string resolveProgram(std::string_view program) {
    // A name with a slash is refused, so only the two lookups below can find a program.
    if (program.empty() || program.find('/') != std::string_view::npos) return {};
    std::string base(program);
    const auto dot = base.rfind('.');
    if (dot != std::string::npos) {
        const std::string ext = upper(base.substr(dot));
        // "vm4menus.exe" becomes "vm4menus"; "TOOL.DAT" keeps its extension.
        if (ext == ".EXE" || ext == ".COM" || ext == ".BAT") base.resize(dot);
    }
    // The suite's own programs sit in the program directory, named in upper case.
    const std::string dir = programDirectory();
    if (DIR* d = opendir(dir.c_str())) {
        std::string hit;
        while (dirent* e = readdir(d)) {
            // The first entry in readdir order whose name matches the stripped base without regard
            // to case, and which is executable, wins.
            if (upper(e->d_name) == upper(base) && isExecutable(dir + "/" + e->d_name)) {
                hit = dir + "/" + e->d_name;
                break;
            }
        }
        closedir(d);
        if (!hit.empty()) return hit;
    }
    const char* path = std::getenv("PATH");
    // Tried in order in each PATH entry: the name as given, without extension, then the base in
    // lower case.
    const std::string candidates[] = {std::string(program), base, lower(base)};
    std::string_view rest = path != nullptr ? path : "";
    while (!rest.empty()) {
        const auto colon = rest.find(':');
        std::string entry(rest.substr(0, colon));
        rest.remove_prefix(colon == std::string_view::npos ? rest.size() : colon + 1);
        // Empty PATH entries are skipped and never stand for the current directory.
        if (entry.empty()) continue;
        for (const auto& c : candidates)
            if (isExecutable(entry + "/" + c)) return entry + "/" + c;
    }
    return {};
}

int dosSpawn(Machine& m, std::string_view program, const std::vector<std::string>& args, bool sayMissing) {
    auto missing = [&] {
        if (sayMissing) consoleWrite(m, "Bad command or file name\r\n");
        return -1;
    };
    const std::string path = resolveProgram(program);
    if (path.empty()) return missing();
    // All stdio output is flushed before fork, so the parent's buffered text comes out before the
    // child's.
    std::fflush(nullptr);
    std::vector<std::string> argvStore;
    // argv[0] is the name as typed, in upper case, not the host path.
    argvStore.push_back(upper(program));
    argvStore.insert(argvStore.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argvStore) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0) return missing();
    if (pid == 0) {
        // The child dies with its parent, so no program outlives the run.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the parent died before prctl took effect, no signal would ever come; a changed parent
        // ID catches that.
        if (getppid() != parent) _exit(127);
        execv(path.c_str(), argv.data());
        // 127 marks a failed exec; the parent reports any exit code 127 as a missing program.
        _exit(127);
    }
    int status = 0;
    // waitpid is retried after a signal interrupts it; any other error gives -1.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    if (WIFEXITED(status)) {
        if (WEXITSTATUS(status) == 127) return missing();
        return WEXITSTATUS(status);
    }
    // A child ended by a signal gives -1 with no message.
    return -1;
}

int dosRunCommand(Machine& m, std::string_view commandLine) {
    std::vector<std::string> words = splitCommand(commandLine);
    // A blank command line runs nothing and returns 0.
    if (words.empty()) return 0;
    const std::string program = words.front();
    words.erase(words.begin());
    return dosSpawn(m, program, words);
}

std::string dosGetEnv(Machine& m, std::string_view name) {
    const char* v = std::getenv(std::string(name).c_str());
    // Used only when BLASTER is unset and the profile has a port: sbPort 0x220 gives "A220 I5 D1
    // T3".
    if (v == nullptr && name == "BLASTER" && m.profile().sbPort != 0) {
        // A PC with a Sound Blaster sets BLASTER in its AUTOEXEC.BAT.
        char card[32];
        std::snprintf(card, sizeof card, "A%X I5 D1 T3", static_cast<unsigned>(m.profile().sbPort));
        return card;
    }
    return v != nullptr ? v : "";
}

}  // namespace pc
