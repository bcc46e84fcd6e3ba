/*
 * Creates and maps the machine shared between processes: a memfd holding a MachineState at its
 * start and the frame buffer from the next page boundary on, mapped shared so every process
 * holding the descriptor sees the same memory. create sizes, maps and initialises a new one;
 * attach maps an inherited descriptor and checks magic, layout and size before using it. Machine
 * owns the mapping and the descriptor, hands them over on move and gives both back in release.
 * SharedLock is a process-shared, robust mutex meant to live in that memory, and installMachine
 * and machine keep one current Machine per process.
 */
#include "pc/machine.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <stdexcept>

#include "pc/video.h"

namespace pc {
namespace {

Machine* gMachine = nullptr;

size_t pageRound(size_t n) {
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    // Rounds up to a whole page: with 4096-byte pages, 5000 becomes 8192.
    return (n + page - 1) / page * page;
}

std::runtime_error sysError(const char* what) {
    return std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

int64_t monotonicNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// Reports through a raw write to stderr, then aborts.
[[noreturn]] void lockFailed(int rc) {
    const std::string msg = std::string("velmora: machine lock: ") + std::strerror(rc) + "\n";
    (void)!write(2, msg.data(), msg.size());
    std::abort();
}

}  // namespace

// Process-shared lets the mutex work from every process mapping the state; robust makes a holder's
// death show up as EOWNERDEAD in the next lock instead of blocking it forever.
SharedLock::SharedLock() {
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_setpshared(&attr, PTHREAD_PROCESS_SHARED);
    pthread_mutexattr_setrobust(&attr, PTHREAD_MUTEX_ROBUST);
    const int rc = pthread_mutex_init(&mutex_, &attr);
    pthread_mutexattr_destroy(&attr);
    if (rc != 0) lockFailed(rc);
}

void SharedLock::lock() {
    const int rc = pthread_mutex_lock(&mutex_);
    // The owner died holding it: the lock is ours, and usable again once marked so.
    if (rc == EOWNERDEAD) {
        pthread_mutex_consistent(&mutex_);
        return;
    }
    if (rc != 0) lockFailed(rc);
}

void SharedLock::unlock() { pthread_mutex_unlock(&mutex_); }

Machine Machine::create(const Profile& profile) {
    const uint32_t vramBytes = profile.vramKB * 1024;
    // The frame area is never smaller than kMinFrameBytes, whatever the profile's VRAM size.
    const uint32_t frameBytes = vramBytes > kMinFrameBytes ? vramBytes : kMinFrameBytes;
    // The header is rounded to a page so the frame starts page-aligned; attach computes the same
    // offset, so both depend on sizeof(MachineState) being the same.
    const size_t header = pageRound(sizeof(MachineState));
    const size_t total = header + pageRound(frameBytes);

    Machine m;
    // Not close-on-exec: programs started through the command processor inherit it.
    m.fd_ = memfd_create("velmora-machine", 0);
    if (m.fd_ < 0) throw sysError("memfd_create");
    if (ftruncate(m.fd_, static_cast<off_t>(total)) != 0) throw sysError("ftruncate");
    void* p = mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_SHARED, m.fd_, 0);
    if (p == MAP_FAILED) throw sysError("mmap");
    m.bytes_ = total;
    // ftruncate zero-fills the new file, and the placement new then runs MachineState's
    // constructor in the mapping.
    m.state_ = new (p) MachineState();
    m.frame_ = static_cast<uint8_t*>(p) + header;
    MachineState& s = *m.state_;
    s.totalBytes = total;
    s.vramBytes = vramBytes;
    s.frameBytes = frameBytes;
    s.profile = profile;
    // A monotonic start lets later elapsed time ignore changes to the wall clock.
    s.clock.realStartNs = monotonicNs();
    s.clock.startEpoch = profile.timeGiven ? profile.startEpoch : [] {
        // The machine's clock shows the local time of day, as a DOS PC's did.
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        // Adding the UTC offset makes the seconds, read as UTC, show the local time: two hours
        // east of UTC adds 7200.
        return static_cast<int64_t>(now) + local.tm_gmtoff;
    }();
    if (!profile.timeGiven && profile.clock == ClockKind::Virtual)
        s.clock.startEpoch = 802008000;  // 1995-06-01 12:00:00: the same every run
    s.hostPid = static_cast<int32_t>(getpid());
    loadDefaultPalette(s.adapter.dac);
    // The screen a PC boots into: mode 3, blank, light grey on black.
    for (auto& row : s.text.cells)
        for (auto& cell : row) cell = 0x0720;
    return m;
}

// Takes ownership of fd on success: release closes it.
Machine Machine::attach(int fd) {
    struct stat st{};
    if (fstat(fd, &st) != 0) throw sysError("machine descriptor");
    // The size is checked before the header is read, so reading magic and layout stays inside the
    // mapping.
    if (static_cast<size_t>(st.st_size) < sizeof(MachineState)) throw std::runtime_error("machine descriptor: too small");
    void* p = mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (p == MAP_FAILED) throw sysError("mmap");
    auto* s = static_cast<MachineState*>(p);
    // totalBytes must match the file size, which ties the mapped length to the one create wrote.
    if (s->magic != kMachineMagic || s->layout != kMachineLayout || s->totalBytes != static_cast<uint64_t>(st.st_size)) {
        munmap(p, static_cast<size_t>(st.st_size));
        throw std::runtime_error("machine descriptor: not a machine of this version");
    }
    Machine m;
    m.fd_ = fd;
    m.bytes_ = static_cast<size_t>(st.st_size);
    m.state_ = s;
    m.frame_ = static_cast<uint8_t*>(p) + pageRound(sizeof(MachineState));
    return m;
}

Machine::Machine(Machine&& o) noexcept { *this = std::move(o); }

// The self-move guard keeps release from unmapping the object's own memory; the source is left
// empty so its destructor unmaps and closes nothing.
Machine& Machine::operator=(Machine&& o) noexcept {
    if (this != &o) {
        release();
        state_ = o.state_;
        frame_ = o.frame_;
        bytes_ = o.bytes_;
        fd_ = o.fd_;
        shotWriter = std::move(o.shotWriter);
        local = std::move(o.local);
        o.state_ = nullptr;
        o.frame_ = nullptr;
        o.bytes_ = 0;
        o.fd_ = -1;
    }
    return *this;
}

Machine::~Machine() { release(); }

void Machine::release() {
    // Unsets the process's current machine if it is this one, so machine() aborts instead of
    // reaching an unmapped state.
    if (gMachine == this) gMachine = nullptr;
    // state_ is the start of the whole mapping, so this unmaps the frame too.
    if (state_ != nullptr) munmap(state_, bytes_);
    if (fd_ >= 0) close(fd_);
    state_ = nullptr;
    frame_ = nullptr;
    bytes_ = 0;
    fd_ = -1;
}

// Stores only a pointer; the caller keeps ownership and must keep the Machine alive while
// installed.
void installMachine(Machine* m) { gMachine = m; }

Machine& machine() {
    if (gMachine == nullptr) {
        static const char kMsg[] = "velmora: no machine installed in this process\n";
        (void)!write(2, kMsg, sizeof kMsg - 1);
        std::abort();
    }
    return *gMachine;
}

bool hasMachine() { return gMachine != nullptr; }

}  // namespace pc
