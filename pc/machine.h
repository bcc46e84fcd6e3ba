// The machine: one block of shared memory holding everything a PC shares
// between the programs that run on it (adapter, DAC, keyboard buffer, mouse
// driver, text screen, clock, profile, scripted input), and the per-process
// handle through which a program reaches it.
//
// The block is a memfd created by the host; programs started through the
// command processor inherit its descriptor and map the same memory.
#pragma once

#include <pthread.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <cstdio>
#include <string>
#include <vector>

#include "pc/profile.h"

namespace pc {

inline constexpr uint32_t kMachineMagic = 0x43504D56;  // "VMPC"
inline constexpr uint32_t kMachineLayout = 4;
inline constexpr uint32_t kMinFrameBytes = 1280 * 1024;  // the largest VESA mode known
inline constexpr int kTextCols = 80;
inline constexpr int kTextRows = 25;
inline constexpr int kTextHistoryRows = 200;  // rows kept after they scrolled off the text screen
inline constexpr int kKeyBufferSlots = 16;  // as the BIOS ring: 15 keys fit
inline constexpr int kMaxScriptEvents = 8192;
inline constexpr int kScriptTextBytes = 65536;

/// Lock for fields that several processes of the machine change (the host,
/// a program, a script delivered by either). A robust process-shared mutex:
/// when its owner dies holding it (a program killed mid-update), the next
/// taker gets it instead of waiting forever. Critical sections are a few
/// stores long, so what the dead owner left is taken as it is.
class SharedLock {
public:
    SharedLock();
    SharedLock(const SharedLock&) = delete;
    SharedLock& operator=(const SharedLock&) = delete;
    void lock();
    void unlock();

private:
    pthread_mutex_t mutex_;
};

struct AdapterState {
    uint16_t biosMode = 3;          // BIOS mode last set (3 text, 0x13, or 0xFF for a VESA mode)
    uint16_t vesaMode = 3;          // mode reported by 4F03h
    uint16_t xres = 0, yres = 0;    // graphics geometry; 0 in text mode
    uint16_t bank = 0;              // window position in granularity units
    uint8_t dac[256][3] = {};       // 6-bit components
    uint8_t dacWriteIndex = 0, dacReadIndex = 0;
    uint8_t dacWritePhase = 0, dacReadPhase = 0;  // component within the entry (0..2)
    uint8_t dacPending[3] = {};     // components written so far for the entry
    std::atomic<uint32_t> vramGeneration{0};  // bumped after every change of the frame
    std::atomic<uint32_t> dacGeneration{0};
    std::atomic<uint32_t> modeGeneration{0};
};

struct TextScreen {
    uint16_t cells[kTextRows][kTextCols] = {};  // character | attribute << 8
    uint8_t cursorRow = 0, cursorCol = 0;       // the BIOS cursor, in text and graphics modes
    // Rows that scrolled off the top of the text screen since it was last
    // cleared, a ring holding the latest kTextHistoryRows: the host writes
    // them to the terminal before the screen, as a terminal's scrollback.
    uint16_t history[kTextHistoryRows][kTextCols] = {};
    uint32_t historyRows = 0;  // rows scrolled off since the last clear
};

struct KeyboardState {
    uint16_t slots[kKeyBufferSlots] = {};  // scan code << 8 | character
    std::atomic<uint16_t> head{0};         // next key to read
    std::atomic<uint16_t> tail{0};         // next free slot
    SharedLock writers;                    // one writer at a time; the reader takes no lock
};

struct MouseButtonCounts {
    uint16_t presses = 0, releases = 0;
    int16_t pressX = 0, pressY = 0, releaseX = 0, releaseY = 0;
};

struct MouseState {
    SharedLock lock;
    int16_t x = 0, y = 0;
    int16_t minX = 0, maxX = 639, minY = 0, maxY = 199;
    uint16_t buttons = 0;  // bit 0 left, bit 1 right
    MouseButtonCounts counts[2];
    int32_t motionX = 0, motionY = 0;  // mickeys since the last function 11
    uint16_t sensitivityX = 50, sensitivityY = 50, doubleSpeed = 64;
};

struct ClockState {
    std::atomic<uint64_t> virtualNs{0};  // machine time of the virtual clock
    int64_t realStartNs = 0;             // CLOCK_MONOTONIC at machine start
    int64_t startEpoch = 0;              // time of day at machine start
};

enum class ScriptAction : uint8_t { Key, Move, Press, Release, Shot, End };

struct ScriptEvent {
    uint64_t atNs = 0;
    ScriptAction action = ScriptAction::Key;
    uint8_t button = 0;        // 0 left, 1 right
    uint16_t key = 0;          // BIOS key word
    int16_t x = 0, y = 0;
    uint32_t textOffset = 0;   // shot file name in ScriptState::text
};

struct ScriptState {
    std::atomic<uint32_t> next{0};  // first event not yet delivered
    uint32_t count = 0;
    bool hasEnd = false;
    ScriptEvent events[kMaxScriptEvents];
    char text[kScriptTextBytes] = {};
};

/// Frame requests of a recording with the virtual clock (pc/record_sync.h).
struct RecordSync {
    std::atomic<uint32_t> active{0};    // a recording takes frames
    std::atomic<uint32_t> requested{0}; // tickets: the last frame asked for
    std::atomic<uint32_t> answered{0};  // the last frame the host took
    std::atomic<uint32_t> sound{0};     // players write their samples for the recording
    uint64_t frameNs = 0;               // machine time of the frame asked for
};

struct MachineState {
    uint32_t magic = kMachineMagic;
    uint32_t layout = kMachineLayout;
    uint64_t totalBytes = 0;
    uint32_t vramBytes = 0;   // the card's memory (wraps here for banked access)
    uint32_t frameBytes = 0;  // bytes of the frame buffer that follows this block
    Profile profile;
    ClockState clock;
    AdapterState adapter;
    TextScreen text;
    KeyboardState keyboard;
    MouseState mouse;
    ScriptState script;
    std::atomic<uint32_t> quit{0};       // set by the host: the run is over
    std::atomic<uint32_t> shotCount{0};  // screenshots taken (for the host's log)
    int32_t hostPid = 0;
    RecordSync record;
};

/// What belongs to one program rather than to the machine: the console's
/// text attribute, its open files, the poll bookkeeping of the clock.
struct ProcessLocal {
    uint8_t textAttr = 0x07;
    uint32_t lastPollGeneration = 0;
    uint32_t idlePolls = 0;   // port reads since the last wait
    uint32_t idleStreak = 0;  // polls in a row that saw no drawing
    uint64_t ioDebtNs = 0;    // port time owed with the real clock, slept off in slices
    int pendingScan = -1;
    uint32_t randSeed = 1;  // the language library's rand
    std::vector<std::FILE*> openFiles;
};

/// The process's handle on the machine. One per process.
class Machine {
public:
    /// Creates a new machine in a fresh memfd. Throws std::runtime_error.
    static Machine create(const Profile& profile);
    /// Maps the machine whose descriptor a parent handed down. Throws std::runtime_error.
    static Machine attach(int fd);

    Machine(Machine&& other) noexcept;
    Machine& operator=(Machine&& other) noexcept;
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;
    ~Machine();

    MachineState& state() { return *state_; }
    const MachineState& state() const { return *state_; }
    uint8_t* frame() { return frame_; }
    int fd() const { return fd_; }
    const Profile& profile() const { return state_->profile; }

    /// Called with a file name when the script asks for a screenshot in this process.
    std::function<void(Machine&, const std::string&)> shotWriter;
    ProcessLocal local;

private:
    Machine() = default;
    /// Unmaps and closes; the handle is empty afterwards.
    void release();
    MachineState* state_ = nullptr;
    uint8_t* frame_ = nullptr;
    size_t bytes_ = 0;
    int fd_ = -1;
};

/// The environment variable that carries the machine's descriptor to children.
inline constexpr const char* kMachineFdVariable = "VELMORA_MACHINE_FD";

/// The machine of this process: the one global of the platform layer.
/// Installing replaces any earlier one; machine() aborts when none is installed.
void installMachine(Machine* machine);
Machine& machine();
bool hasMachine();

}  // namespace pc
