#include "pc/keyboard.h"

#include <cctype>
#include <mutex>
#include <string>

namespace pc {
namespace {

constexpr uint16_t next(uint16_t i) { return static_cast<uint16_t>((i + 1) % kKeyBufferSlots); }

// Scan codes of the US layout for the printable characters, indexed by
// character - 32; shifted characters share their key's scan code.
constexpr uint8_t kScan[95] = {
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28, 0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35,  //  !"#$%&'()*+,-./
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x27, 0x27, 0x33, 0x0D, 0x34, 0x35,  // 0-9:;<=>?
    0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // @A-O
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x07, 0x0C,  // P-Z[\]^_
    0x29, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // `a-o
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x29,        // p-z{|}~
};

struct Named {
    const char* name;
    uint16_t word;
};

constexpr Named kNamed[] = {
    {"enter", 0x1C0D}, {"esc", 0x011B},   {"escape", 0x011B}, {"backspace", 0x0E08}, {"tab", 0x0F09},
    {"space", 0x3920}, {"f1", 0x3B00},    {"f2", 0x3C00},     {"f3", 0x3D00},        {"f4", 0x3E00},
    {"f5", 0x3F00},    {"f6", 0x4000},    {"f7", 0x4100},     {"f8", 0x4200},        {"f9", 0x4300},
    {"f10", 0x4400},   {"f11", 0x8500},   {"f12", 0x8600},    {"up", 0x4800},        {"down", 0x5000},
    {"left", 0x4B00},  {"right", 0x4D00}, {"home", 0x4700},   {"end", 0x4F00},       {"pgup", 0x4900},
    {"pgdn", 0x5100},  {"ins", 0x5200},   {"del", 0x5300},
};

}  // namespace

// Writers (window input, a script delivered by the host or the program) take
// turns: each fills the slot at the tail before publishing it, and two at
// once would fill the same slot. The one reader takes no lock.
bool pushKey(Machine& m, uint16_t word) {
    auto& kb = m.state().keyboard;
    std::lock_guard<SharedLock> guard(kb.writers);
    uint16_t tail = kb.tail.load(std::memory_order_acquire);
    for (;;) {
        if (next(tail) == kb.head.load(std::memory_order_acquire)) return false;
        kb.slots[tail] = word;
        // Fails only when the buffer was emptied meanwhile: then try again at the new tail.
        if (kb.tail.compare_exchange_strong(tail, next(tail), std::memory_order_acq_rel)) return true;
    }
}

bool keyWaiting(Machine& m) {
    auto& kb = m.state().keyboard;
    return kb.head.load(std::memory_order_acquire) != kb.tail.load(std::memory_order_acquire);
}

uint16_t popKey(Machine& m) {
    auto& kb = m.state().keyboard;
    const uint16_t head = kb.head.load(std::memory_order_relaxed);
    if (head == kb.tail.load(std::memory_order_acquire)) return 0;
    const uint16_t word = kb.slots[head];
    kb.head.store(next(head), std::memory_order_release);
    return word;
}

// As the BIOS empties its buffer: the tail is set to the head. The writer
// publishes its keys with a compare-and-swap on the tail, so a key added
// while the buffer is being emptied is either flushed or kept, never revived.
void flushKeys(Machine& m) {
    auto& kb = m.state().keyboard;
    uint16_t tail = kb.tail.load(std::memory_order_acquire);
    while (!kb.tail.compare_exchange_weak(tail, kb.head.load(std::memory_order_acquire), std::memory_order_acq_rel)) {
    }
}

uint16_t keyWordForChar(char c) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 32 || u > 126) return u;
    return static_cast<uint16_t>(kScan[u - 32] << 8 | u);
}

bool keyWordForName(std::string_view name, uint16_t& word) {
    if (name.size() == 1) {
        const auto u = static_cast<unsigned char>(name[0]);
        if (u < 32 || u > 126) return false;
        word = keyWordForChar(name[0]);
        return true;
    }
    std::string lower;
    for (char c : name) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower.size() == 6 && lower.compare(0, 5, "ctrl+") == 0 && lower[5] >= 'a' && lower[5] <= 'z') {
        word = static_cast<uint16_t>(kScan[lower[5] - 32] << 8 | (lower[5] - 'a' + 1));
        return true;
    }
    for (const auto& k : kNamed) {
        if (lower == k.name) {
            word = k.word;
            return true;
        }
    }
    return false;
}

}  // namespace pc
