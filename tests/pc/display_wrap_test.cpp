// The picture the display shows wraps at the card's memory, as a real
// card's did: a mode larger than the memory shows its start again.
#include <gtest/gtest.h>

#include <string>

#include "pc/host/frame.h"
#include "pc/video.h"

namespace {

uint32_t colourOf(const pc::Machine& m, uint8_t index) {
    const auto& d = m.state().adapter.dac[index];
    return static_cast<uint32_t>(pc::host::expandComponent(d[0])) << 16 |
           static_cast<uint32_t>(pc::host::expandComponent(d[1])) << 8 | pc::host::expandComponent(d[2]);
}

TEST(DisplayWrap, RowsPastTheCardsMemoryShowItsStartAgain) {
    const struct {
        const char* vram;
        uint16_t mode;
        bool wraps;
    } cases[] = {
        {"256", 0x100, false},  // 640x400 needs 250 KB
        {"256", 0x101, true},  {"256", 0x103, true}, {"512", 0x105, true}, {"1024", 0x105, false}, {"64", 0x101, true},
    };
    for (const auto& c : cases) {
        pc::Profile p;
        p.clock = pc::ClockKind::Virtual;
        ASSERT_EQ(p.applyWords(std::string("vram=") + c.vram + " modes=100,101,103,105"), "");
        pc::Machine m = pc::Machine::create(p);
        ASSERT_EQ(pc::vbeSetMode(m, c.mode), 0x004F);
        const int w = pc::screenWidth(m), h = pc::screenHeight(m);
        const size_t memory = m.state().vramBytes, pixels = static_cast<size_t>(w) * static_cast<size_t>(h);
        // Every byte of the frame gets a colour of its own position; past
        // the memory a different one, which a real card would never show.
        uint8_t* fb = pc::frameBuffer(m);
        for (size_t i = 0; i < pixels; ++i) fb[i] = static_cast<uint8_t>(i < memory ? 1 + i % 97 : 200);
        pc::host::Frame f;
        pc::host::renderFrame(m, f);
        ASSERT_EQ(f.width, w);
        ASSERT_EQ(f.height, h);
        size_t wrong = 0, wrapped = 0;
        for (size_t i = 0; i < pixels; ++i) {
            wrapped += i >= memory;
            wrong += f.pixels[i] != colourOf(m, fb[i % memory]);
        }
        EXPECT_EQ(wrong, 0u) << c.vram << " KB, mode " << std::hex << c.mode;
        EXPECT_EQ(wrapped > 0, c.wraps) << c.vram << " KB, mode " << std::hex << c.mode;
    }
}

}  // namespace
