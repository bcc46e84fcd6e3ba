// The Sound Blaster of the virtual PC: DSP reset and identification, the
// OPL2's status register and timers on the machine clock, the base port
// from the profile, and what reaches the WAV sink.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "pc/clock.h"
#include "pc/host/sound.h"
#include "pc/machine.h"
#include "pc/soundcard.h"
#include "pc/video.h"
#include "tests/music/audio_check.h"

namespace {

using velmora::test::oplNoteHz;
using velmora::test::pitchOf;
using velmora::test::readWav;
using velmora::test::Wav;

// Each test boots its own machine from profile words with the clock set to virtual, installs it as
// the current machine and leaves the sound card detached; TearDown undoes both, and a test may
// call it itself so that it can boot again.
class SoundCardTest : public ::testing::Test {
protected:
    void boot(const std::string& words) {
        pc::Profile p;
        // applyWords answers an empty string when every word is accepted.
        ASSERT_EQ(p.applyWords("clock=virtual " + words), "");
        machine_ = std::make_unique<pc::Machine>(pc::Machine::create(p));
        pc::installMachine(machine_.get());
        pc::soundCardDetach();
    }
    void TearDown() override {
        pc::soundCardDetach();
        pc::installMachine(nullptr);
    }
    uint8_t in(uint16_t port) { return pc::inPort(*machine_, port); }
    void out(uint16_t port, uint8_t v) { pc::outPort(*machine_, port, v); }
    // An OPL register write is two port writes: the register index to base+8, then the value to
    // base+9.
    void opl(uint16_t base, uint8_t reg, uint8_t v) {
        out(base + 8, reg);
        out(base + 9, v);
    }
    void waitUs(uint64_t us) { pc::waitNs(*machine_, us * 1000); }

    std::unique_ptr<pc::Machine> machine_;
};

TEST_F(SoundCardTest, DspAnswersResetAndIdentification) {
    boot("");
    // Bit 7 of 0x22E flags a byte waiting at 0x22A; writing 1 then 0 to 0x226 resets the DSP,
    // which then offers 0xAA.
    EXPECT_EQ(in(0x22E) & 0x80, 0) << "nothing to read before a reset";
    out(0x226, 1);
    out(0x226, 0);
    ASSERT_NE(in(0x22E) & 0x80, 0);
    EXPECT_EQ(in(0x22A), 0xAA);
    EXPECT_EQ(in(0x22E) & 0x80, 0);
    EXPECT_EQ(in(0x22C) & 0x80, 0) << "always ready for a command";
    struct Case {
        uint8_t data, answer;
    } cases[] = {{0xC6, 0x39}, {0x00, 0xFF}, {0xFF, 0x00}, {0x5A, 0xA5}};
    for (const auto& c : cases) {
        out(0x22C, 0xE0);
        out(0x22C, c.data);
        ASSERT_NE(in(0x22E) & 0x80, 0);
        EXPECT_EQ(in(0x22A), c.answer) << int(c.data);
    }
}

TEST_F(SoundCardTest, OplTimersRunOnTheMachineClock) {
    boot("");
    const uint16_t base = 0x220;
    // Register 4 at 0x60 masks both timers and 0x80 clears the flags, so the status starts with
    // bits 0x80, 0x40 and 0x20 all clear.
    opl(base, 0x04, 0x60);
    opl(base, 0x04, 0x80);
    EXPECT_EQ(in(base + 8) & 0xE0, 0x00);
    // Timer 1 at preset 0xFF overflows after one 80 us count; timer 2 masked.
    opl(base, 0x02, 0xFF);
    // 0x21 starts timer 1 and masks timer 2; 60 us is short of the 80 us count, 90 us passes it
    // and sets the IRQ and timer 1 bits, 0xC0.
    opl(base, 0x04, 0x21);
    waitUs(60);
    EXPECT_EQ(in(base + 8) & 0xE0, 0x00) << "not yet";
    waitUs(30);
    EXPECT_EQ(in(base + 8) & 0xE0, 0xC0);
    opl(base, 0x04, 0x60);
    EXPECT_EQ(in(base + 8) & 0xE0, 0xC0) << "a flag stays until the IRQ reset";
    opl(base, 0x04, 0x80);
    EXPECT_EQ(in(base + 8) & 0xE0, 0x00);
    // Timer 2 at preset 0xFE: two 320 us counts. Timer 1 masked, though running.
    opl(base, 0x03, 0xFE);
    // 0x43 starts both timers with timer 1 masked: timer 2 needs 2 × 320 = 640 us, so 600 us shows
    // nothing and 660 us shows IRQ plus timer 2, 0xA0.
    opl(base, 0x04, 0x43);
    waitUs(600);
    EXPECT_EQ(in(base + 8) & 0xE0, 0x00);
    waitUs(60);
    EXPECT_EQ(in(base + 8) & 0xE0, 0xA0);
    EXPECT_EQ(in(base + 8) & 0x06, 0x06) << "an OPL2, not an OPL3";
}

TEST_F(SoundCardTest, BasePortComesFromTheProfile) {
    struct Case {
        std::string words;
        uint16_t probe;
        bool answers;
    } cases[] = {
        {"", 0x220, true},         {"sb=240", 0x240, true}, {"sb=240", 0x220, false},
        {"sb=none", 0x220, false}, {"", 0x230, false},
    };
    for (const auto& c : cases) {
        boot(c.words);
        out(c.probe + 6, 1);
        out(c.probe + 6, 0);
        // A port counts as a card only if a reset both raises the data-ready bit and yields 0xAA.
        const bool answered = (in(c.probe + 0x0E) & 0x80) != 0 && in(c.probe + 0x0A) == 0xAA;
        EXPECT_EQ(answered, c.answers) << c.words << " port " << std::hex << c.probe;
        TearDown();
    }
}

TEST_F(SoundCardTest, RenderedNoteReachesTheWavSinkAtItsPitch) {
    // The process id in the name keeps concurrent test runs from sharing one file.
    const std::string path = std::filesystem::temp_directory_path() / ("velmora-card-" + std::to_string(getpid()) + ".wav");
    boot("audio=wav:" + path);
    pc::host::installSoundBackends();
    const uint16_t base = 0x220;
    // A plain sine on voice 0: carrier only at full level, modulator silent.
    opl(base, 0x01, 0x20);
    opl(base, 0x20, 0x01);
    opl(base, 0x23, 0x01);
    opl(base, 0x40, 0x3F);
    opl(base, 0x43, 0x00);
    opl(base, 0x60, 0xF0);
    opl(base, 0x63, 0xF0);
    opl(base, 0x80, 0x00);
    opl(base, 0x83, 0x00);
    opl(base, 0xC0, 0x01);
    // Only the render after key-on lands in the file: 0.5 s at 44100 Hz is the 22050 samples
    // asserted below.
    pc::soundCardRenderTo(*machine_, 1000000000);  // the sound starts here
    opl(base, 0xA0, 0x41);
    opl(base, 0xB0, 0x32);  // key on, block 4, F-number 0x241
    pc::soundCardRenderTo(*machine_, 1500000000);
    pc::soundCardClose(*machine_, 0);
    Wav wav;
    ASSERT_TRUE(readWav(path, wav));
    std::filesystem::remove(path);
    EXPECT_EQ(wav.rate, 44100);
    EXPECT_EQ(wav.channels, 1);
    ASSERT_EQ(wav.samples.size(), 22050u);
    // 22050 mono 16-bit samples are 44100 data bytes.
    EXPECT_EQ(wav.declaredBytes, 44100u) << "the header is kept up to date";
    // The first 4410 samples (0.1 s) are skipped, and the pitch is measured over the next 8820
    // (0.2 s).
    const double hz = pitchOf(wav.samples.data() + 4410, 8820, 44100);
    EXPECT_NEAR(hz, oplNoteHz(0x241, 4), 1.0);
}

}  // namespace
