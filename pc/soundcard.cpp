#include "pc/soundcard.h"

#include <algorithm>
#include <vector>

#include "pc/clock.h"

namespace pc {
namespace {

SoundBackends gBackends;

constexpr uint64_t kTimer1TickNs = 80000;   // timer 1 counts every 80 us
constexpr uint64_t kTimer2TickNs = 320000;  // timer 2 every 320 us
constexpr size_t kRenderChunk = 4096;

// A timer counts up from its preset and overflows at 256, reloading.
struct OplTimer {
    uint8_t preset = 0;
    bool running = false;
    uint64_t startNs = 0;

    bool overflowedBy(uint64_t now, uint64_t tickNs) const {
        return running && now - startNs >= (256u - preset) * tickNs;
    }
};

class SoundCard {
public:
    explicit SoundCard(Machine& m) : machine_(&m), buffer_(kRenderChunk, 0) {
        if (gBackends.makeChip != nullptr) chip_ = gBackends.makeChip();
        // A first render of the largest chunk, before any key is on, lets
        // the core size its own buffers now: later ticks never allocate.
        if (chip_ != nullptr) chip_->render(buffer_.data(), kRenderChunk);
    }

    uint8_t in(uint16_t offset) {
        switch (offset) {
            case 0x0A: {  // DSP read data
                if (readCount_ == 0) return lastRead_;
                lastRead_ = readQueue_[0];
                for (int i = 1; i < readCount_; ++i) readQueue_[i - 1] = readQueue_[i];
                --readCount_;
                return lastRead_;
            }
            case 0x0C:  // DSP write status: bit 7 clear, always ready
                portTick(*machine_);
                return 0x7F;
            case 0x0E:  // DSP read status: bit 7 set while data waits
                portTick(*machine_);
                return readCount_ > 0 ? 0xFF : 0x7F;
            case 0x08:
                portTick(*machine_);
                return oplStatus();
            default:
                return 0xFF;
        }
    }

    void out(uint16_t offset, uint8_t value) {
        switch (offset) {
            case 0x06:  // DSP reset: 1 then 0 makes the DSP answer 0xAA
                if ((value & 1) != 0) {
                    resetting_ = true;
                } else if (resetting_) {
                    resetting_ = false;
                    readCount_ = 0;
                    dspCommand_ = 0;
                    push(0xAA);
                }
                break;
            case 0x0C:
                dspWrite(value);
                break;
            case 0x08:
                index_ = value;
                break;
            case 0x09:
                oplWrite(index_, value);
                break;
            default:
                break;
        }
    }

    void renderTo(uint64_t ns) {
        if (chip_ == nullptr) return;
        if (!sinkOpened_) {
            sinkOpened_ = true;
            if (gBackends.makeSink != nullptr) sink_ = gBackends.makeSink(machine_->profile());
            originNs_ = ns;
            rendered_ = 0;
            if (sink_ != nullptr) sink_->begin(ns);
        }
        if (sink_ == nullptr || ns <= originNs_) return;
        const uint64_t target = (ns - originNs_) * kSoundSampleRate / 1000000000ULL;
        while (rendered_ < target) {
            const size_t n = static_cast<size_t>(std::min<uint64_t>(target - rendered_, kRenderChunk));
            chip_->render(buffer_.data(), n);
            couple(buffer_.data(), n);
            sink_->write(buffer_.data(), n);
            rendered_ += n;
        }
    }

    void close(uint64_t tailNs) {
        if (sink_ != nullptr) {
            renderTo(originNs_ + rendered_ * 1000000000ULL / kSoundSampleRate + tailNs);
            sink_->drain();
        }
        sink_.reset();
        sinkOpened_ = false;
    }

private:
    // The card's output stage. It is coupled through a capacitor, so what
    // the chip puts out at a constant level (the absolute-sine waveform
    // carries a lot of it) does not reach the speaker: a one-pole high-pass
    // at about 10 Hz. Its amplifier doubles the cores' rather quiet level
    // (one voice peaks near -22 dB); a full chip may clip, as cards did.
    void couple(int16_t* s, size_t n) {
        constexpr float kPole = 0.99857f, kGain = 2.0f;
        for (size_t i = 0; i < n; ++i) {
            const float in = s[i];
            couplingOut_ = in - couplingIn_ + kPole * couplingOut_;
            couplingIn_ = in;
            s[i] = static_cast<int16_t>(std::clamp(kGain * couplingOut_, -32768.0f, 32767.0f));
        }
    }

    void push(uint8_t v) {
        if (readCount_ < static_cast<int>(sizeof readQueue_)) readQueue_[readCount_++] = v;
    }

    void dspWrite(uint8_t v) {
        if (dspCommand_ == 0xE0) {  // identification: the complement of the data byte
            dspCommand_ = 0;
            push(static_cast<uint8_t>(~v));
            return;
        }
        switch (v) {
            case 0xE0:
                dspCommand_ = 0xE0;
                break;
            case 0xE1:  // version 2.01, as a Sound Blaster 2.0
                push(0x02);
                push(0x01);
                break;
            default:  // speaker and transfer commands: nothing to do without a DMA channel
                break;
        }
    }

    uint8_t oplStatus() {
        const uint64_t now = nowNs(*machine_);
        if ((control_ & 0x40) == 0 && timer1_.overflowedBy(now, kTimer1TickNs)) flags_ |= 0x40;
        if ((control_ & 0x20) == 0 && timer2_.overflowedBy(now, kTimer2TickNs)) flags_ |= 0x20;
        // Bits 1 and 2 read as set on an OPL2, which tells it from an OPL3.
        return static_cast<uint8_t>((flags_ != 0 ? 0x80 : 0) | flags_ | 0x06);
    }

    void oplWrite(uint8_t reg, uint8_t value) {
        const uint64_t now = nowNs(*machine_);
        switch (reg) {
            case 0x02:
                timer1_.preset = value;
                return;
            case 0x03:
                timer2_.preset = value;
                return;
            case 0x04:
                if ((value & 0x80) != 0) {  // IRQ reset: clears the flags, the other bits are ignored
                    flags_ = 0;
                    return;
                }
                control_ = value;
                if ((value & 1) != 0 && !timer1_.running) timer1_.startNs = now;
                if ((value & 2) != 0 && !timer2_.running) timer2_.startNs = now;
                timer1_.running = (value & 1) != 0;
                timer2_.running = (value & 2) != 0;
                return;
            default:
                if (chip_ != nullptr) chip_->write(reg, value);
        }
    }

    Machine* machine_;
    // DSP
    bool resetting_ = false;
    uint8_t readQueue_[16] = {};
    int readCount_ = 0;
    uint8_t lastRead_ = 0xFF;
    uint8_t dspCommand_ = 0;
    // OPL2
    uint8_t index_ = 0;
    uint8_t control_ = 0;
    uint8_t flags_ = 0;
    OplTimer timer1_, timer2_;
    std::unique_ptr<OplChip> chip_;
    // Output
    std::unique_ptr<AudioSink> sink_;
    bool sinkOpened_ = false;
    uint64_t originNs_ = 0;
    uint64_t rendered_ = 0;
    std::vector<int16_t> buffer_;
    float couplingIn_ = 0, couplingOut_ = 0;
};

// One card per process, for the machine it was first used with.
std::unique_ptr<SoundCard> gCard;
Machine* gCardMachine = nullptr;

SoundCard& card(Machine& m) {
    if (gCard == nullptr || gCardMachine != &m) {
        gCard = std::make_unique<SoundCard>(m);
        gCardMachine = &m;
    }
    return *gCard;
}

}  // namespace

void setSoundBackends(const SoundBackends& backends) { gBackends = backends; }

bool isSoundCardPort(const Machine& m, uint16_t port) {
    const int base = m.profile().sbPort;
    if (base == 0 || port < base) return false;
    const int offset = port - base;
    return offset == 0x06 || offset == 0x08 || offset == 0x09 || offset == 0x0A || offset == 0x0C || offset == 0x0E;
}

uint8_t soundCardIn(Machine& m, uint16_t port) {
    if (!isSoundCardPort(m, port)) return 0xFF;
    return card(m).in(static_cast<uint16_t>(port - m.profile().sbPort));
}

void soundCardOut(Machine& m, uint16_t port, uint8_t value) {
    if (isSoundCardPort(m, port)) card(m).out(static_cast<uint16_t>(port - m.profile().sbPort), value);
}

void soundCardRenderTo(Machine& m, uint64_t ns) {
    if (m.profile().sbPort != 0) card(m).renderTo(ns);
}

void soundCardClose(Machine& m, uint64_t tailNs) {
    if (gCard != nullptr && gCardMachine == &m) gCard->close(tailNs);
}

void soundCardDetach() {
    gCard.reset();
    gCardMachine = nullptr;
}

}  // namespace pc
