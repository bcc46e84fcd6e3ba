// soak_watch: runs one program of the suite under watch and reports how it
// went, for the soak driver (soak.py).
//
//   soak_watch [--stall S] [--wall S] [--sample-ms N] -- PROGRAM ARGS...
//
// The program starts in the current directory with the environment as given
// and its standard output in output.txt there,
// plus VELMORA_SOAK_TAG naming this run, which every process of the run
// inherits (the resident player included, though it leaves the session):
// the watcher finds them by it. It maps the machine the host creates (read
// only, through /proc) and samples, every few milliseconds of wall time, the
// machine clock and the resident memory of all the run's processes. It ends
// the run when the machine clock stops advancing for S seconds of wall time
// (a hang: with the virtual clock every wait and poll advances it) or when
// the run lasts longer than its wall limit. The mapping outlives the host,
// so the machine time at the end and whether the script's end was reached
// are read after it exits.
//
// Output on stdout, one record a line:
//   sample WALL_MS MACHINE_MS RSS_KB PROCESSES
//   end STATUS EXIT MACHINE_MS WALL_MS SCRIPT_NEXT SCRIPT_COUNT QUIT PEAK_RSS_KB LEFTOVER
// STATUS is exited, signalled, stalled or walltime; EXIT the exit code or
// signal number; LEFTOVER the processes of the run still alive after the
// host ended (killed then).
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "pc/machine.h"

namespace {

int64_t wallMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

void sleepMs(int ms) {
    timespec ts{ms / 1000, (ms % 1000) * 1000000L};
    nanosleep(&ts, nullptr);
}

// A /proc file of a process that ends while it is read fails with ESRCH;
// what was read so far (often nothing) is the answer, never an exception.
std::string readWhole(const std::string& path) {
    std::string out;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return out;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0) {
            out.append(buf, static_cast<size_t>(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            break;
        }
    }
    ::close(fd);
    return out;
}

// The processes whose environment carries this run's tag.
std::vector<pid_t> runProcesses(const std::string& tagEntry) {
    std::vector<pid_t> out;
    DIR* d = opendir("/proc");
    if (d == nullptr) return out;
    while (dirent* e = readdir(d)) {
        char* end = nullptr;
        const long pid = std::strtol(e->d_name, &end, 10);
        if (end == e->d_name || *end != 0 || pid <= 0) continue;
        const std::string env = readWhole("/proc/" + std::string(e->d_name) + "/environ");
        // Entries are NUL-terminated; match a whole entry.
        for (size_t at = env.find(tagEntry); at != std::string::npos; at = env.find(tagEntry, at + 1)) {
            const bool starts = at == 0 || env[at - 1] == 0;
            const bool ends = at + tagEntry.size() == env.size() || env[at + tagEntry.size()] == 0;
            if (starts && ends) {
                out.push_back(static_cast<pid_t>(pid));
                break;
            }
        }
    }
    closedir(d);
    return out;
}

long rssKb(pid_t pid) {
    const std::string status = readWhole("/proc/" + std::to_string(pid) + "/status");
    const size_t at = status.find("VmRSS:");
    return at == std::string::npos ? 0 : std::strtol(status.c_str() + at + 6, nullptr, 10);
}

// Maps the host's machine read-only once it has created it; null until then.
const pc::MachineState* mapMachine(pid_t host) {
    const std::string dir = "/proc/" + std::to_string(host) + "/fd";
    DIR* d = opendir(dir.c_str());
    if (d == nullptr) return nullptr;
    const pc::MachineState* found = nullptr;
    while (dirent* e = readdir(d)) {
        if (e->d_name[0] == '.') continue;
        const std::string path = dir + "/" + e->d_name;
        char target[256] = {};
        const ssize_t n = readlink(path.c_str(), target, sizeof target - 1);
        if (n <= 0 || std::strncmp(target, "/memfd:velmora-machine", 22) != 0) continue;
        const int fd = open(path.c_str(), O_RDONLY);
        if (fd < 0) continue;
        struct stat st {};
        if (fstat(fd, &st) == 0 && static_cast<size_t>(st.st_size) >= sizeof(pc::MachineState)) {
            void* p = mmap(nullptr, sizeof(pc::MachineState), PROT_READ, MAP_SHARED, fd, 0);
            if (p != MAP_FAILED) {
                const auto* s = static_cast<const pc::MachineState*>(p);
                if (s->magic == pc::kMachineMagic && s->layout == pc::kMachineLayout) {
                    found = s;
                } else {
                    munmap(p, sizeof(pc::MachineState));
                }
            }
        }
        close(fd);
        if (found != nullptr) break;
    }
    closedir(d);
    return found;
}

void killAll(const std::string& tagEntry) {
    for (int round = 0; round < 20; ++round) {
        const std::vector<pid_t> pids = runProcesses(tagEntry);
        if (pids.empty()) return;
        for (pid_t p : pids) kill(p, SIGKILL);
        sleepMs(50);
    }
}

int usage() {
    std::fprintf(stderr, "usage: soak_watch [--stall S] [--wall S] [--sample-ms N] -- PROGRAM ARGS...\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    double stallS = 30, wallS = 600;
    int sampleMs = 10;
    int i = 1;
    for (; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--") {
            ++i;
            break;
        }
        if (i + 1 >= argc) return usage();
        if (a == "--stall")
            stallS = std::atof(argv[++i]);
        else if (a == "--wall")
            wallS = std::atof(argv[++i]);
        else if (a == "--sample-ms")
            sampleMs = std::atoi(argv[++i]);
        else
            return usage();
    }
    if (i >= argc || stallS <= 0 || wallS <= 0 || sampleMs <= 0) return usage();

    const std::string tag = "soak-" + std::to_string(getpid()) + "-" + std::to_string(wallMs());
    const std::string tagEntry = "VELMORA_SOAK_TAG=" + tag;
    setenv("VELMORA_SOAK_TAG", tag.c_str(), 1);
    std::fflush(nullptr);

    const int64_t start = wallMs();
    const pid_t host = fork();
    if (host < 0) {
        std::perror("soak_watch: fork");
        return 2;
    }
    if (host == 0) {
        setpgid(0, 0);
        // What the host writes to the terminal (the text screen) goes to a
        // file of the run, apart from this watcher's records.
        const int out = open("output.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out >= 0) {
            dup2(out, STDOUT_FILENO);
            close(out);
        }
        execvp(argv[i], argv + i);
        std::perror("soak_watch: exec");
        _exit(127);
    }

    const pc::MachineState* machine = nullptr;
    uint64_t lastClock = 0;
    int64_t lastAdvance = start;
    long peak = 0;
    int status = 0;
    std::string how;
    std::vector<pid_t> pids;
    unsigned long samples = 0;
    for (;;) {
        const pid_t r = waitpid(host, &status, WNOHANG);
        if (r == host) {
            how = WIFSIGNALED(status) ? "signalled" : "exited";
            break;
        }
        const int64_t now = wallMs();
        if (machine == nullptr) machine = mapMachine(host);
        const uint64_t clock = machine != nullptr ? machine->clock.virtualNs.load() : 0;
        if (clock != lastClock || machine == nullptr) {
            lastClock = clock;
            lastAdvance = now;
        }
        // Looking for the run's processes reads every process's environment:
        // done every tenth sample, the memory of those known every sample.
        if (samples++ % 10 == 0) pids = runProcesses(tagEntry);
        long rss = 0;
        for (pid_t p : pids) rss += rssKb(p);
        if (rss > peak) peak = rss;
        std::printf("sample %lld %llu %ld %zu\n", static_cast<long long>(now - start),
                    static_cast<unsigned long long>(clock / 1000000), rss, pids.size());
        if (now - lastAdvance > static_cast<int64_t>(stallS * 1000)) how = "stalled";
        if (now - start > static_cast<int64_t>(wallS * 1000)) how = "walltime";
        if (!how.empty()) {
            killAll(tagEntry);
            waitpid(host, &status, 0);
            break;
        }
        sleepMs(sampleMs);
    }
    const int64_t wall = wallMs() - start;

    // A resident player ends by itself once the machine's run is over; give it a moment.
    size_t leftover = 0;
    for (int waited = 0; waited < 5000; waited += 50) {
        leftover = runProcesses(tagEntry).size();
        if (leftover == 0) break;
        sleepMs(50);
    }
    if (leftover != 0) killAll(tagEntry);

    const int code = WIFSIGNALED(status) ? WTERMSIG(status) : WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    const uint64_t clock = machine != nullptr ? machine->clock.virtualNs.load() : 0;
    const unsigned next = machine != nullptr ? machine->script.next.load() : 0;
    const unsigned count = machine != nullptr ? machine->script.count : 0;
    const unsigned quit = machine != nullptr ? machine->quit.load() : 0;
    std::printf("end %s %d %llu %lld %u %u %u %ld %zu\n", how.c_str(), code,
                static_cast<unsigned long long>(clock / 1000000), static_cast<long long>(wall), next, count, quit, peak,
                leftover);
    return 0;
}
