// The DAC: reads, writes paced by the retrace, and the fade arithmetic.
#include <cstring>
#include <map>
#include <string>

#include "kit_fixture.h"
#include "pc/clock.h"
#include "pc/script.h"

namespace drawtest {
namespace {

// Watches the DAC while the kit waits between its palette writes: script
// "shot" events every millisecond call back into the test.
class DacWatch {
   public:
    DacWatch(pc::Machine& m, int entry, int component, uint64_t forMs) : m_(m), entry_(entry), component_(component) {
        pc::Script script;
        script.text = std::string("watch") + '\0';
        const uint64_t now = pc::nowNs(m);
        for (uint64_t ms = 1; ms <= forMs; ++ms) {
            pc::ScriptEvent e;
            e.atNs = now + ms * 1000000;
            e.action = pc::ScriptAction::Shot;
            script.events.push_back(e);
        }
        std::string error;
        EXPECT_TRUE(pc::installScript(m, script, error)) << error;
        start_ = m.state().adapter.dacGeneration.load();
        m.shotWriter = [this](pc::Machine&, const std::string&) { sample(); };
    }
    ~DacWatch() { m_.shotWriter = nullptr; }

    /// The component after each whole-palette write, the last one read now.
    std::vector<int> afterEachWrite() {
        sample();
        std::vector<int> out;
        for (const auto& [writes, value] : seen_) out.push_back(value);
        return out;
    }
    int writes() const { return static_cast<int>((m_.state().adapter.dacGeneration.load() - start_) / 256); }

   private:
    // Only between two whole-palette writes: a write takes most of a millisecond.
    void sample() {
        const uint32_t written = m_.state().adapter.dacGeneration.load() - start_;
        if (written % 256 == 0 && writes() > 0) seen_[writes()] = m_.state().adapter.dac[entry_][component_];
    }

    pc::Machine& m_;
    int entry_, component_;
    uint32_t start_ = 0;
    std::map<int, int> seen_;
};

class Palette : public KitTest {
   protected:
    void SetUp() override { bootMode(0x101); }
    int component(int entry, int c) { return m().state().adapter.dac[entry][c]; }
};

TEST_F(Palette, SetDacTakesTheLowByteOfTheIndex) {
    const struct {
        uint16_t index;
        int entry;
    } cases[] = {{0, 0}, {255, 255}, {256, 0}, {0x1FF, 255}, {0x0105, 5}};
    for (const auto& c : cases) {
        SV_setDAC(c.index, 0x0111, 0x20, 0x7F);  // low bytes, then the DAC's 6 bits
        EXPECT_EQ(component(c.entry, 0), 0x11) << c.index;
        EXPECT_EQ(component(c.entry, 1), 0x20) << c.index;
        EXPECT_EQ(component(c.entry, 2), 0x3F) << c.index;
        SV_setDAC(c.entry, 0, 0, 0);
    }
}

TEST_F(Palette, ReadAndWriteRuns) {
    uint8_t run[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    SV_writeDAC(100, 4, run);
    uint8_t back[12] = {};
    SV_readDAC(100, 4, back);
    EXPECT_EQ(std::memcmp(run, back, sizeof run), 0);
    SV_readDAC(99, 1, back);
    EXPECT_EQ(back[0], component(99, 0));
    // Counts outside 1..256 do nothing.
    uint8_t keep[3] = {9, 9, 9};
    SV_readDAC(0, 0, keep);
    SV_writeDAC(100, 257, run);
    EXPECT_EQ(keep[0], 9);
    EXPECT_EQ(component(100, 0), 1);
}

TEST_F(Palette, WritesWaitForTheRetrace) {
    pc::Machine& mm = m();
    const uint64_t period = pc::framePeriodNs(mm), retrace = pc::retraceNs(mm);
    ASSERT_FALSE(pc::inRetrace(mm));
    constexpr uint64_t kEntryNs = 3000;  // three components of about a microsecond each on the bus
    SV_setDAC(1, 1, 2, 3);
    const uint64_t first = pc::nowNs(mm);
    EXPECT_EQ(first % period, period - retrace + kEntryNs) << "waited for the start of a retrace";
    for (int i = 0; i < 255; ++i) SV_setDAC(i, i & 63, 0, 0);
    EXPECT_EQ(pc::nowNs(mm), first + 255 * kEntryNs) << "writes within the same retrace wait for nothing";
    SV_msecdelay(2);  // past the end of the retrace
    SV_setDAC(1, 1, 2, 3);
    EXPECT_EQ(pc::nowNs(mm), first + period) << "the next write waits for the next retrace";
}

TEST_F(Palette, FadeOutArithmetic) {
    // Entry 15 starts at 63, entry 7 at 42, entry 0 at 0.
    const struct {
        int steps, entry;
        std::vector<int> sequence;
    } cases[] = {
        {10, 15, {56, 49, 42, 35, 28, 21, 14, 7, 0, 0}},
        {10, 7, {37, 32, 27, 22, 17, 12, 7, 2, 0, 0}},
        {10, 0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {0, 15, {56, 49, 42, 35, 28, 21, 14, 7, 0, 0}},
        {51, 15, {56, 49, 42, 35, 28, 21, 14, 7, 0, 0}},
        {-3, 15, {56, 49, 42, 35, 28, 21, 14, 7, 0, 0}},
        {1, 15, {0}},
        {3, 15, {41, 19, 0}},
        {50, 15, {61, 59, 57}},  // only the first three checked
    };
    for (const auto& c : cases) {
        bootMode(0x101);
        DacWatch watch(m(), c.entry, 0, 2000);
        SV_fadeout(c.steps, 5);
        std::vector<int> seen = watch.afterEachWrite();
        if (c.steps == 50) {
            EXPECT_EQ(seen.size(), 50u);
            seen.resize(3);
        }
        EXPECT_EQ(seen, c.sequence) << "steps " << c.steps << " entry " << c.entry;
    }
}

TEST_F(Palette, FadeInReturnsToTheSavedPalette) {
    SV_fadeout(10, 5);
    SV_setDAC(0, 30, 30, 30);  // saved as 0: jumps back at the first step
    {
        DacWatch watch(m(), 15, 0, 1000);
        SV_fadein(10, 5);
        EXPECT_EQ(watch.afterEachWrite(), (std::vector<int>{7, 14, 21, 28, 35, 42, 49, 56, 63, 63}));
    }
    {
        SV_fadeout(10, 5);
        SV_setDAC(0, 30, 30, 30);
        DacWatch watch(m(), 0, 0, 1000);
        SV_fadein(0, 5);
        EXPECT_EQ(watch.afterEachWrite(), (std::vector<int>(10, 0)));
    }
    // From any starting palette the last step lands on the saved one.
    uint8_t saved[768], now[768];
    SV_fadeout(4, 0);
    SV_readDAC(0, 256, now);
    for (int i = 0; i < 768; ++i) now[i] = static_cast<uint8_t>((i * 37) & 63);
    SV_writeDAC(0, 256, now);
    SV_fadein(4, 0);
    SV_readDAC(0, 256, now);
    bootMode(0x101);
    SV_readDAC(0, 256, saved);  // the default palette that was faded out
    EXPECT_EQ(std::memcmp(saved, now, sizeof now), 0);
}

TEST_F(Palette, FadeInWithoutFadeOutDoesNothing) {
    uint8_t before[768], after[768];
    SV_setDAC(3, 1, 2, 3);
    SV_readDAC(0, 256, before);
    const uint64_t t0 = pc::nowNs(m());
    SV_fadein(10, 50);
    SV_readDAC(0, 256, after);
    EXPECT_EQ(std::memcmp(before, after, sizeof before), 0);
    EXPECT_EQ(pc::nowNs(m()), t0);
}

TEST_F(Palette, FadeInUsesTheLatestFadeOut) {
    SV_fadeout(2, 0);
    SV_setDAC(9, 11, 22, 33);
    uint8_t second[768];
    SV_readDAC(0, 256, second);
    SV_fadeout(2, 0);
    SV_fadein(2, 0);
    uint8_t now[768];
    SV_readDAC(0, 256, now);
    EXPECT_EQ(std::memcmp(second, now, sizeof now), 0);
}

TEST_F(Palette, FadeTakesStepsTimesDelayAndRetrace) {
    const uint64_t t0 = pc::nowNs(m());
    SV_fadeout(10, 20);
    const uint64_t took = pc::nowNs(m()) - t0;
    EXPECT_GE(took, 10 * 20000000u);
    EXPECT_LE(took, 10 * (20000000u + pc::framePeriodNs(m())));
}

}  // namespace
}  // namespace drawtest
