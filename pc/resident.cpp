#include "pc/resident.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "pc/clock.h"
#include "pc/soundcard.h"

namespace pc {
namespace {

constexpr char kShmDirectory[] = "/dev/shm";
constexpr uint32_t kVectorLayout = 1;
constexpr size_t kVectorBytes = 64;
constexpr uint64_t kReleaseTailNs = 500000000;  // the last notes' release, played out on removal
constexpr uint64_t kMaxLateNs = 1000000000;     // real clock: ticks later than this are dropped
constexpr uint64_t kSyncGiveUpNs = 5000000000;  // a client stops waiting for a resident that hangs

// The vector: where the handler is, and what the virtual PC needs to know
// about the resident program and the machine whose clock it follows.
struct VectorHeader {
    char magic[4];
    uint32_t layout;
    uint32_t handlerOffset;
    uint32_t imageBytes;
    int32_t hostPid;  // the machine's host
    uint32_t flags;   // bit 0: the machine runs the virtual clock
    uint64_t hostStart;
    int64_t machineStartNs;
    std::atomic<uint64_t> processedNs;  // every tick up to this machine time is done
    uint8_t reserved[16];
};
static_assert(sizeof(VectorHeader) == kVectorBytes);
constexpr uint32_t kFlagVirtual = 1;

// The prologue at the handler entry: process id and start time of the
// resident program, and the short jump over the data that follows, as the
// handler's code had it.
struct Prologue {
    uint32_t pid;
    uint32_t startLow, startHigh;
    uint32_t reserved;
    uint8_t jump[2];
};
static_assert(sizeof(Prologue) == kHandlerPrologueBytes + 2 && offsetof(Prologue, jump) == 16);

int64_t monotonicNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

void sleepNs(uint64_t ns) {
    timespec ts{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
    while (nanosleep(&ts, &ts) != 0) {
    }
}

void sleepUntilMonotonic(int64_t at) {
    timespec ts{static_cast<time_t>(at / 1000000000), static_cast<long>(at % 1000000000)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) != 0) {
    }
}

// Start time of a process (clock ticks since boot), 0 when it does not
// exist or has ended (zombie). Together with the id it names one process.
uint64_t processStart(int pid) {
    if (pid <= 0) return 0;
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", pid);
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    char buf[1024];
    const ssize_t n = ::read(fd, buf, sizeof buf - 1);
    ::close(fd);
    if (n <= 0) return 0;
    buf[n] = 0;
    const char* p = std::strrchr(buf, ')');  // the name may hold spaces and parentheses
    if (p == nullptr || p[1] != ' ') return 0;
    const char state = p[2];
    if (state == 'Z' || state == 'X' || state == 'x') return 0;
    // After ") " come the fields from 3 (state) on; the start time is field 22.
    int field = 3;
    for (const char* q = p + 2; *q != 0; ++q) {
        if (*q == ' ' && ++field == 22) return std::strtoull(q + 1, nullptr, 10);
    }
    return 0;
}

bool processAlive(int pid, uint64_t start) { return start != 0 && processStart(pid) == start; }

// The names of this user's set of vectors begin so; "NN" follows, then
// ".newPID" while an installer prepares the image.
std::string objectPrefix() {
    std::string name = "/velmora-" + std::to_string(getuid());
    if (const char* tag = std::getenv("VELMORA_VECTORS"); tag != nullptr && *tag != 0) {
        // Any tag keeps its set apart: characters a file name cannot hold become '_'.
        std::string t(tag, std::min<size_t>(std::strlen(tag), 160));
        for (char& c : t)
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '.' && c != '-') c = '_';
        name += "-" + t;
    }
    return name + "-int";
}

std::string objectName(uint8_t interrupt) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "%02X", interrupt);
    return objectPrefix() + suffix;
}

std::string shmPath(const std::string& name) { return std::string(kShmDirectory) + name; }

VectorHeader& header(uint8_t* base) { return *reinterpret_cast<VectorHeader*>(base); }
Prologue& prologue(uint8_t* base) { return *reinterpret_cast<Prologue*>(base + kVectorBytes); }
uint64_t prologueStart(const Prologue& p) { return static_cast<uint64_t>(p.startHigh) << 32 | p.startLow; }

// True when the prologue names a process that is gone. The resident part
// rewrites the prologue once, when it takes over from the installer: a
// prologue that changes while it is read is looked at again.
bool ownerDead(const Prologue& p) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int pid = static_cast<int>(p.pid);
        const uint64_t start = prologueStart(p);
        if (processAlive(pid, start)) return false;
        sleepNs(2000000);
        if (static_cast<int>(p.pid) == pid && prologueStart(p) == start) return true;
    }
    return true;
}

bool headerValid(uint8_t* base, size_t size) {
    const VectorHeader& h = header(base);
    return std::memcmp(h.magic, "VECT", 4) == 0 && h.layout == kVectorLayout && h.handlerOffset == kVectorBytes &&
           h.imageBytes >= kHandlerPrologueBytes && h.imageBytes <= size - kVectorBytes;
}

// Removes a vector object whose owner died, unless someone replaced it meanwhile.
void removeStale(const std::string& name, const struct stat& seen) {
    struct stat now{};
    if (::stat(shmPath(name).c_str(), &now) == 0 && now.st_ino == seen.st_ino && now.st_dev == seen.st_dev)
        ::unlink(shmPath(name).c_str());
}

// --- Client side: one mapping per vector, kept until the next read -----------

struct ClientMapping {
    int fd = -1;
    uint8_t* base = nullptr;
    size_t size = 0;
    struct stat st{};
};
ClientMapping gClient[256];

void dropClient(ClientMapping& c) {
    if (c.base != nullptr) ::munmap(c.base, c.size);
    if (c.fd >= 0) ::close(c.fd);
    c = ClientMapping{};
}

bool sameMachine(const VectorHeader& h, Machine& m) {
    return h.hostPid == m.state().hostPid && h.machineStartNs == m.state().clock.realStartNs;
}

// --- Installer and resident side ---------------------------------------------

struct Installed {
    int fd = -1;
    uint8_t* base = nullptr;
    size_t size = 0;
    uint8_t interrupt = 0;
    std::string name, tempName;
    bool hooked = false;
    Machine* machine = nullptr;
};
Installed gInstalled;
std::atomic<bool> gRemoveRequested{false};

void closeInheritedDescriptors(int keep1, int keep2) {
    std::vector<int> fds;
    if (DIR* d = opendir("/proc/self/fd")) {
        while (dirent* e = readdir(d)) {
            const int fd = std::atoi(e->d_name);
            if (fd > 2 && fd != dirfd(d) && fd != keep1 && fd != keep2) fds.push_back(fd);
        }
        closedir(d);
    }
    for (int fd : fds) ::close(fd);
}

// The resident process: the tick thread and the idle main loop.
class Resident {
public:
    // `startNs`: machine time when the program went resident; the first
    // tick is the first one after it, however late the thread starts.
    Resident(Machine& m, const ResidentHandlers& h, uint64_t startNs) : m_(m), handlers_(h), startNs_(startNs) {}

    [[noreturn]] void run() {
        std::thread ticker([this] { tickLoop(); });
        idleLoop();
        ticker.join();
        finish();
    }

private:
    // Runs tick k: the card renders up to it, the handler acts, the idle call follows.
    void runTick(uint64_t k) {
        soundCardRenderTo(m_, timerTickNs(k));
        if (handlers_.tick != nullptr) handlers_.tick();
        std::unique_lock<std::mutex> lock(mutex_);
        idleWanted_ = true;
        cv_.notify_all();
        cv_.wait(lock, [this] { return !idleWanted_; });
    }

    // Tells clients how far the ticks have gone; not once the program is
    // ending, so that a client waiting for it sees the vector go instead.
    void publish(VectorHeader& h, uint64_t ns) {
        if (!gRemoveRequested.load() && !powerOff_) h.processedNs.store(ns);
    }

    bool keepGoing() {
        if (gRemoveRequested.load()) return false;
        if (m_.state().quit.load() != 0 || !vectorIsOurs()) {
            powerOff_ = true;
            return false;
        }
        return true;
    }

    // Machine time of the end of the machine's input script, or 0 when none.
    uint64_t scriptedEnd() {
        const ScriptState& s = m_.state().script;
        for (uint32_t i = 0; i < s.count && i < static_cast<uint32_t>(kMaxScriptEvents); ++i)
            if (s.events[i].action == ScriptAction::End) return s.events[i].atNs;
        return 0;
    }

    void tickLoop() {
        VectorHeader& h = header(gInstalled.base);
        const bool isVirtual = m_.profile().clock == ClockKind::Virtual;
        const uint64_t start = startNs_;
        uint64_t k = start / timerTickNs(1);
        while (timerTickNs(k) <= start) ++k;
        bool orphaned = false;
        int64_t orphanReal = 0, nextHostCheck = 0;
        uint64_t orphanVirtual = 0, end = 0, lastSeen = 0, pollNs = 20000;
        const int hostPid = m_.state().hostPid;
        const uint64_t hostStart = h.hostStart;

        while (keepGoing()) {
            if (!isVirtual) {
                const uint64_t due = timerTickNs(k);
                const uint64_t now = nowNs(m_);
                if (due > now) {
                    sleepUntilMonotonic(m_.state().clock.realStartNs + static_cast<int64_t>(due));
                    continue;
                }
                if (now - due > kMaxLateNs) {  // the machine was stopped: start afresh
                    k = now / timerTickNs(1);
                    while (timerTickNs(k) <= now) ++k;
                    continue;
                }
                runTick(k++);
                publish(h, due);
                continue;
            }
            if (!orphaned && monotonicNs() >= nextHostCheck) {
                nextHostCheck = monotonicNs() + 10000000;
                if (!processAlive(hostPid, hostStart)) {
                    orphaned = true;
                    orphanReal = monotonicNs();
                    orphanVirtual = nowNs(m_);
                    end = scriptedEnd();
                }
            }
            if (!orphaned) {
                // Follow the clock that the machine's programs move; poll
                // often while it moves, less often while it stands.
                const uint64_t now = nowNs(m_);
                while (timerTickNs(k) <= now && keepGoing()) runTick(k++);
                publish(h, now);
                pollNs = now != lastSeen ? 20000 : std::min<uint64_t>(pollNs * 2, 1000000);
                lastSeen = now;
                sleepNs(pollNs);
                continue;
            }
            // Nobody else moves this machine's clock any more.
            const uint64_t due = timerTickNs(k);
            if (end != 0) {
                if (due > end) {
                    powerOff_ = true;
                    break;
                }
            } else if (due > orphanVirtual) {
                sleepUntilMonotonic(orphanReal + static_cast<int64_t>(due - orphanVirtual));
            }
            auto& clk = m_.state().clock.virtualNs;
            uint64_t seen = clk.load();
            while (seen < due && !clk.compare_exchange_weak(seen, due)) {
            }
            runTick(k++);
            publish(h, due);
        }
        std::lock_guard<std::mutex> lock(mutex_);
        ticking_ = false;
        cv_.notify_all();
    }

    void idleLoop() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            cv_.wait(lock, [this] { return idleWanted_ || !ticking_; });
            if (idleWanted_) {
                lock.unlock();
                if (handlers_.idle != nullptr) handlers_.idle();
                lock.lock();
                idleWanted_ = false;
                cv_.notify_all();
            } else {
                return;
            }
        }
    }

    [[noreturn]] void finish() {
        // The sound plays out before the vector goes, so that a client that
        // sees the program gone also finds its output complete.
        soundCardClose(m_, powerOff_ ? 0 : kReleaseTailNs);
        if (vectorIsOurs()) ::unlink(shmPath(gInstalled.name).c_str());
        _exit(0);
    }

    Machine& m_;
    ResidentHandlers handlers_;
    uint64_t startNs_;
    std::mutex mutex_;
    std::condition_variable cv_;
    bool idleWanted_ = false;
    bool ticking_ = true;
    bool powerOff_ = false;
};

}  // namespace

uint64_t timerTickNs(uint64_t k) {
    __extension__ using u128 = unsigned __int128;
    return static_cast<uint64_t>(static_cast<u128>(k) * 65536u * 1000000000u / 1193182u);
}

HandlerImage readVector(Machine& m, uint8_t interrupt) {
    ClientMapping& c = gClient[interrupt];
    const std::string name = objectName(interrupt);
    const int fd = ::shm_open(name.c_str(), O_RDWR, 0);
    if (fd < 0) {
        dropClient(c);
        return {};
    }
    struct stat st{};
    const bool usable = ::fstat(fd, &st) == 0 && st.st_uid == getuid() && (st.st_mode & 0077) == 0 &&
                        S_ISREG(st.st_mode) && static_cast<size_t>(st.st_size) >= kVectorBytes + kHandlerPrologueBytes;
    if (!usable) {
        ::close(fd);
        dropClient(c);
        return {};
    }
    if (c.base != nullptr && c.st.st_ino == st.st_ino && c.st.st_dev == st.st_dev &&
        c.size == static_cast<size_t>(st.st_size)) {
        ::close(fd);
    } else {
        dropClient(c);
        void* p = ::mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (p == MAP_FAILED) {
            ::close(fd);
            return {};
        }
        c.fd = fd;
        c.base = static_cast<uint8_t*>(p);
        c.size = static_cast<size_t>(st.st_size);
        c.st = st;
    }
    if (!headerValid(c.base, c.size)) return {};
    VectorHeader& h = header(c.base);
    const Prologue& pro = prologue(c.base);
    if (ownerDead(pro)) {
        removeStale(name, c.st);
        dropClient(c);
        return {};
    }
    const int pid = static_cast<int>(pro.pid);
    const uint64_t start = prologueStart(pro);
    if ((h.flags & kFlagVirtual) != 0 && m.profile().clock == ClockKind::Virtual && sameMachine(h, m) &&
        pid != getpid()) {
        // Let the resident program catch up with this machine's time.
        const uint64_t target = nowNs(m);
        const int64_t giveUp = monotonicNs() + static_cast<int64_t>(kSyncGiveUpNs);
        for (int spins = 0; h.processedNs.load() < target; ++spins) {
            struct stat now{};
            if (::fstat(c.fd, &now) != 0 || now.st_nlink == 0) break;  // it removed itself
            if (spins % 64 == 63 && !processAlive(pid, start)) break;
            if (monotonicNs() > giveUp) break;
            sleepNs(20000);
        }
        struct stat now{};
        if (::fstat(c.fd, &now) != 0 || now.st_nlink == 0) {
            dropClient(c);
            return {};
        }
        if (ownerDead(pro)) {
            removeStale(name, c.st);
            dropClient(c);
            return {};
        }
    }
    return {c.base + kVectorBytes, static_cast<size_t>(h.imageBytes)};
}

HandlerImage allocateHandler(Machine& m, uint8_t interrupt, size_t bytes) {
    if (gInstalled.base != nullptr || bytes < kHandlerPrologueBytes || bytes > (1u << 24)) return {};
    Installed in;
    in.interrupt = interrupt;
    in.machine = &m;
    in.name = objectName(interrupt);
    in.tempName = in.name + ".new" + std::to_string(getpid());
    ::shm_unlink(in.tempName.c_str());
    in.fd = ::shm_open(in.tempName.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    if (in.fd < 0) return {};
    in.size = kVectorBytes + bytes;
    void* p = MAP_FAILED;
    if (::fchmod(in.fd, 0600) == 0 && ::ftruncate(in.fd, static_cast<off_t>(in.size)) == 0)
        p = ::mmap(nullptr, in.size, PROT_READ | PROT_WRITE, MAP_SHARED, in.fd, 0);
    if (p == MAP_FAILED) {
        ::close(in.fd);
        ::shm_unlink(in.tempName.c_str());
        return {};
    }
    in.base = static_cast<uint8_t*>(p);
    VectorHeader& h = *new (in.base) VectorHeader{};
    std::memcpy(h.magic, "VECT", 4);
    h.layout = kVectorLayout;
    h.handlerOffset = kVectorBytes;
    h.imageBytes = static_cast<uint32_t>(bytes);
    h.hostPid = m.state().hostPid;
    h.flags = m.profile().clock == ClockKind::Virtual ? kFlagVirtual : 0;
    h.hostStart = processStart(m.state().hostPid);
    h.machineStartNs = m.state().clock.realStartNs;
    h.processedNs.store(nowNs(m));
    Prologue& pro = prologue(in.base);
    const uint64_t start = processStart(getpid());
    pro.pid = static_cast<uint32_t>(getpid());
    pro.startLow = static_cast<uint32_t>(start);
    pro.startHigh = static_cast<uint32_t>(start >> 32);
    pro.jump[0] = 0xEB;  // jmp short over the data that follows
    pro.jump[1] = 0x19;
    gInstalled = std::move(in);
    return {gInstalled.base + kVectorBytes, bytes};
}

bool hookVector() {
    Installed& in = gInstalled;
    if (in.base == nullptr || in.hooked) return false;
    const std::string from = shmPath(in.tempName), to = shmPath(in.name);
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
        if (errno != EEXIST) return false;
        // Someone's object is there: take its place only when its owner has died.
        if (in.machine == nullptr || readVector(*in.machine, in.interrupt)) return false;
        if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) return false;
    }
    in.hooked = true;
    return true;
}

void freeHandler() {
    Installed& in = gInstalled;
    if (in.base == nullptr) return;
    if (in.hooked) {
        if (vectorIsOurs()) ::unlink(shmPath(in.name).c_str());
    } else {
        ::shm_unlink(in.tempName.c_str());
    }
    ::munmap(in.base, in.size);
    ::close(in.fd);
    gInstalled = Installed{};
}

bool stayResident(Machine& m, const ResidentHandlers& handlers) {
    Installed& in = gInstalled;
    if (in.base == nullptr || !in.hooked) return false;
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        freeHandler();
        return false;
    }
    std::fflush(nullptr);
    const uint64_t startNs = nowNs(m);
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        freeHandler();
        return false;
    }
    if (child > 0) {
        // The caller goes on to end; it waits only until the resident part
        // has put its own id into the prologue.
        ::close(pipeFds[1]);
        char ok = 0;
        const bool started = ::read(pipeFds[0], &ok, 1) == 1;
        ::close(pipeFds[0]);
        ::munmap(in.base, in.size);
        ::close(in.fd);
        gInstalled = Installed{};
        return started;
    }
    // The resident part: its own session, no terminal, none of the caller's
    // descriptors (a test's pipes, the machine's memfd: the mapping is enough).
    ::close(pipeFds[0]);
    ::setsid();
    ::signal(SIGPIPE, SIG_IGN);
    ::signal(SIGHUP, SIG_IGN);
    closeInheritedDescriptors(pipeFds[1], in.fd);
    for (ClientMapping& c : gClient) c = ClientMapping{};  // their descriptors are closed now
    const int devNull = ::open("/dev/null", O_RDWR);
    if (devNull >= 0) {
        for (int fd : {0, 1, 2, m.fd()}) ::dup2(devNull, fd);
        if (devNull > 2 && devNull != m.fd()) ::close(devNull);
    }
    Prologue& pro = prologue(in.base);
    const uint64_t start = processStart(getpid());
    pro.startLow = static_cast<uint32_t>(start);
    pro.startHigh = static_cast<uint32_t>(start >> 32);
    pro.pid = static_cast<uint32_t>(getpid());
    const char ok = 1;
    (void)!::write(pipeFds[1], &ok, 1);
    ::close(pipeFds[1]);
    Resident resident(m, handlers, startNs);
    resident.run();
}

bool vectorIsOurs() {
    if (gInstalled.fd < 0 || !gInstalled.hooked) return false;
    struct stat st{};
    return ::fstat(gInstalled.fd, &st) == 0 && st.st_nlink > 0;
}

void removeResident() { gRemoveRequested.store(true); }

ProcessMark thisProcess() { return {static_cast<uint32_t>(getpid()), processStart(getpid())}; }

void storeProcessMark(uint8_t* at, const ProcessMark& mark) {
    auto* words = reinterpret_cast<uint32_t*>(at);
    std::atomic_ref<uint32_t>(words[0]).store(mark.pid);
    std::atomic_ref<uint32_t>(words[1]).store(static_cast<uint32_t>(mark.start));
    std::atomic_ref<uint32_t>(words[2]).store(static_cast<uint32_t>(mark.start >> 32));
}

ProcessMark loadProcessMark(uint8_t* at) {
    auto* words = reinterpret_cast<uint32_t*>(at);
    return {std::atomic_ref<uint32_t>(words[0]).load(),
            std::atomic_ref<uint32_t>(words[1]).load() |
                static_cast<uint64_t>(std::atomic_ref<uint32_t>(words[2]).load()) << 32};
}

bool processLives(const ProcessMark& mark) {
    return mark.pid <= static_cast<uint32_t>(INT32_MAX) && processAlive(static_cast<int>(mark.pid), mark.start);
}

namespace {

// This user's objects of the set of vectors: the full name of each, and
// what follows the interrupt number in it ("" for a hooked vector).
std::vector<std::pair<std::string, std::string>> setObjects() {
    const std::string prefix = objectPrefix().substr(1);  // as the directory lists it
    std::vector<std::pair<std::string, std::string>> found;
    if (DIR* d = opendir(kShmDirectory)) {
        while (dirent* e = readdir(d)) {
            const std::string name = e->d_name;
            if (name.size() < prefix.size() + 2 || name.compare(0, prefix.size(), prefix) != 0 ||
                !std::isxdigit(static_cast<unsigned char>(name[prefix.size()])) ||
                !std::isxdigit(static_cast<unsigned char>(name[prefix.size() + 1])))
                continue;
            found.emplace_back("/" + name, name.substr(prefix.size() + 2));
        }
        closedir(d);
    }
    return found;
}

// Calls `look` with a hooked vector object of this user mapped read-only,
// when its header is sound.
template <class Look>
void lookAtVector(const std::string& name, Look look) {
    const int fd = ::shm_open(name.c_str(), O_RDONLY, 0);
    if (fd < 0) return;
    struct stat st{};
    void* p = MAP_FAILED;
    if (::fstat(fd, &st) == 0 && st.st_uid == getuid() && S_ISREG(st.st_mode) &&
        static_cast<size_t>(st.st_size) >= kVectorBytes + kHandlerPrologueBytes)
        p = ::mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_SHARED, fd, 0);
    ::close(fd);
    if (p == MAP_FAILED) return;
    auto* base = static_cast<uint8_t*>(p);
    if (headerValid(base, static_cast<size_t>(st.st_size))) look(base, st);
    ::munmap(p, static_cast<size_t>(st.st_size));
}

}  // namespace

void removeDeadVectors() {
    for (const auto& object : setObjects()) {
        const std::string& name = object.first;  // a plain reference: lambdas may capture it
        const std::string& rest = object.second;
        if (rest.empty()) {
            lookAtVector(name, [&](uint8_t* base, const struct stat& st) {
                if (ownerDead(prologue(base))) removeStale(name, st);
            });
        } else if (rest.size() > 4 && rest.size() <= 4 + 9 && rest.compare(0, 4, ".new") == 0 &&
                   rest.find_first_not_of("0123456789", 4) == std::string::npos) {
            // An image being prepared: its installer's id is in the name.
            if (processStart(std::atoi(rest.c_str() + 4)) == 0) ::shm_unlink(name.c_str());
        }
    }
}

void switchOffResidents(Machine& m, int ms) {
    m.state().quit.store(1);
    const int64_t end = monotonicNs() + int64_t{ms} * 1000000;
    for (;;) {
        bool running = false;
        for (const auto& [name, rest] : setObjects()) {
            if (!rest.empty()) continue;
            lookAtVector(name, [&](uint8_t* base, const struct stat&) {
                if (sameMachine(header(base), m) && !ownerDead(prologue(base))) running = true;
            });
        }
        if (!running || monotonicNs() >= end) return;
        sleepNs(5000000);
    }
}

}  // namespace pc
