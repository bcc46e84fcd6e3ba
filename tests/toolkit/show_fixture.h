// A fresh machine for every test of the shows' code (as the kit's tests
// have), with cleared settings, quick fades, a directory of its own as the
// current directory, and input scripts that deliver keys and run checks
// at exact machine times.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "config/config.h"
#include "pc/keyboard.h"
#include "pc/script.h"
#include "pc/sys.h"
#include "runner/runner.h"
#include "tests/draw/kit_fixture.h"
#include "toolkit/showframe.h"

namespace velmora::test {

class ShowTest : public drawtest::KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        setrec = SetRecord{};
        strrec = StrRecord{};
        setrec.menuFadeSteps = 2;
        colsetting = 1;
        act = 0;
        oldDir_ = std::filesystem::current_path();
        dir_ =
            std::filesystem::temp_directory_path() / ("velmora-unit-" + std::to_string(getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        std::filesystem::current_path(dir_);
    }
    void TearDown() override {
        m().shotWriter = nullptr;
        std::filesystem::current_path(oldDir_);
        std::filesystem::remove_all(dir_);
        KitTest::TearDown();
    }

    /// Copies a file of the program directory into the current directory.
    void copyFromDist(const std::string& name) {
        std::filesystem::copy_file(std::filesystem::path(VELMORA_DIST_DIR) / name, dir_ / name);
    }

    /// Script lines ("MS key NAME", "MS type TEXT") and checks to run at a
    /// machine time ("MS run NAME", NAME a key of `checks`), installed at
    /// once. MS counts machine milliseconds from now.
    void script(const std::string& lines, std::map<std::string, std::function<void()>> checks = {}) {
        const uint64_t now = nowMs();
        std::string text;
        for (size_t start = 0; start < lines.size();) {
            size_t end = lines.find('\n', start);
            if (end == std::string::npos) end = lines.size();
            std::string line = lines.substr(start, end - start);
            const size_t run = line.find(" run ");
            if (run != std::string::npos) line.replace(run, 5, " shot ");
            const size_t space = line.find(' ');
            if (space != std::string::npos) text += std::to_string(now + std::stoull(line.substr(0, space)));
            text += line.substr(space) + "\n";
            start = end + 1;
        }
        pc::Script parsed;
        std::string error;
        ASSERT_TRUE(pc::parseScript(text, parsed, error)) << error;
        ASSERT_TRUE(pc::installScript(m(), parsed, error)) << error;
        checks_ = std::move(checks);
        m().shotWriter = [this](pc::Machine&, const std::string& name) {
            const auto it = checks_.find(name);
            if (it != checks_.end()) it->second();
        };
    }

    std::array<int, 3> dac(int entry) {
        const auto& d = m().state().adapter.dac[entry];
        return {d[0], d[1], d[2]};
    }
    std::array<std::array<int, 3>, 256> palette() {
        std::array<std::array<int, 3>, 256> out{};
        for (int j = 0; j < 256; ++j) out[j] = dac(j);
        return out;
    }
    /// Sets every DAC entry to a colour of its own.
    void distinctPalette() {
        for (int j = 0; j < 256; ++j) SV_setDAC(j, (j * 5 + 1) % 64, (j * 11 + 2) % 64, (j * 17 + 3) % 64);
    }
    uint64_t nowMs() { return pc::machineMillis(); }

    std::filesystem::path dir_;

private:
    std::filesystem::path oldDir_;
    std::map<std::string, std::function<void()>> checks_;
};

}  // namespace velmora::test
