// A fresh machine and a fresh kit for every test: each test runs as a new
// program on a new PC (virtual clock, so every wait is exact and instant).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "draw/state.h"
#include "draw/sv.h"
#include "pc/machine.h"
#include "pc/video.h"

namespace drawtest {

using Point = std::pair<int, int>;

class KitTest : public ::testing::Test {
   protected:
    void SetUp() override { boot(pc::Profile{}); }
    void TearDown() override { pc::installMachine(nullptr); }

    /// Starts a new machine with `profile` (clock forced to virtual) and
    /// puts the kit and the input state back to how a program starts.
    void boot(pc::Profile profile) {
        profile.clock = pc::ClockKind::Virtual;
        pc::installMachine(nullptr);
        machine_ = std::make_unique<pc::Machine>(pc::Machine::create(profile));
        pc::installMachine(machine_.get());
        draw::detail::kit = draw::detail::KitState{};
        mouseColor = 68;
        fakekeycode = 0;
        mousePresent = 0;
        cursorX = cursorY = clickX = clickY = 0;
        hideCount = 0xFFFF;
        for (auto& r : mouseRange) r = 0;
    }

    /// Boots and sets `mode`, failing the test when the mode is refused.
    void bootMode(uint16_t mode, pc::Profile profile = {}) {
        boot(profile);
        ASSERT_EQ(SV_setgmode(mode), 0);
    }

    pc::Machine& m() { return *machine_; }

    /// The whole frame buffer, including the bytes beyond the page.
    std::vector<uint8_t> frame() {
        const uint8_t* f = pc::frameBuffer(m());
        return {f, f + pc::frameBufferBytes(m())};
    }

    /// The page as SV_readpixel sees it.
    std::vector<uint8_t> page() {
        std::vector<uint8_t> out;
        out.reserve(static_cast<size_t>(SV_xres()) * static_cast<size_t>(SV_yres()));
        for (int y = 0; y < SV_yres(); ++y)
            for (int x = 0; x < SV_xres(); ++x) out.push_back(static_cast<uint8_t>(SV_readpixel(x, y)));
        return out;
    }

    /// Every pixel of the page that is not 0.
    std::set<Point> inked() {
        std::set<Point> out;
        for (int y = 0; y < SV_yres(); ++y)
            for (int x = 0; x < SV_xres(); ++x)
                if (SV_readpixel(x, y) != 0) out.insert({x, y});
        return out;
    }

    /// A page full of distinct-looking values, so that any write shows.
    void fillPattern() {
        for (int y = 0; y < SV_yres(); ++y)
            for (int x = 0; x < SV_xres(); ++x) SV_writepixel(x, y, static_cast<uint16_t>((x * 7 + y * 13) % 251 + 1));
    }

   private:
    std::unique_ptr<pc::Machine> machine_;
};

}  // namespace drawtest
