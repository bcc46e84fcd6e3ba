// Runs a program of the suite as a user would from a shell, in a directory
// of its own, and collects its exit code and what it wrote to the terminal.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace velmora::test {

struct ProgramRun {
    int exitCode = -1;
    std::string out, err;
};

inline std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

/// Headless, virtual clock: the usual way tests run a program.
inline const std::string kHeadless = "VELMORA_DISPLAY=headless VELMORA_CLOCK=virtual";

/// A fresh directory per test, removed afterwards.
class ProgramDir : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("velmora-" + std::to_string(getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    /// Runs `program` here with the variables in `env`, the input script
    /// `script` (none when empty) and the arguments `args` (shell words).
    ProgramRun run(const std::string& program, const std::string& env, const std::string& script,
                   const std::string& args = "") {
        std::string scriptVar;
        if (!script.empty()) {
            std::ofstream(dir_ / "input.txt") << script;
            scriptVar = " VELMORA_INPUT=input.txt";
        }
        const std::string cmd = "cd '" + dir_.string() + "' && env -u DISPLAY -u VELMORA_MACHINE_FD " + env +
                                scriptVar + " '" + program + "' " + args + " >out.txt 2>err.txt";
        const int status = std::system(cmd.c_str());
        ProgramRun r;
        r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = readFile(dir_ / "out.txt");
        r.err = readFile(dir_ / "err.txt");
        return r;
    }

    /// Copies a file of the program directory here.
    void copyFromDist(const std::string& distDir, const std::string& name) {
        std::filesystem::copy_file(std::filesystem::path(distDir) / name, dir_ / name,
                                   std::filesystem::copy_options::overwrite_existing);
    }

    std::filesystem::path dir_;
};

}  // namespace velmora::test
