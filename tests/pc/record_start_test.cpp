// Where a recording's size comes from: the first screen that shows more
// than one colour, not the empty screen a run starts on.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "pc/host/record.h"
#include "pc/video.h"
#include "tests/support/gif_read.h"
#include "tests/support/virtual_machine.h"

namespace {

namespace fs = std::filesystem;
// Capture and finish times are in nanoseconds, so 33 * kMs is 33 ms of machine time.
constexpr uint64_t kMs = 1000000;

class RecordStart : public velmora::test::VirtualMachineTest {
protected:
    void SetUp() override {
        VirtualMachineTest::SetUp();
        // The process id in the name keeps parallel test processes from writing to the same file.
        path_ = (fs::temp_directory_path() / ("velmora-start-" + std::to_string(getpid()) + ".gif")).string();
    }
    void TearDown() override {
        // Removing the file in TearDown clears it even after a failed test.
        fs::remove(path_);
        VirtualMachineTest::TearDown();
    }

    pc::Machine& m() { return *machine_; }
    // Switches to graphics and lights the pixel at index 1000 (row 1, column 360 at 640 wide), so
    // the screen shows two colours. The tests expect that pixel as 0xFFFFFF.
    void graphics() {
        ASSERT_EQ(pc::vbeSetMode(m(), 0x101), 0x004F);  // 640x480, 256 colours
        pc::frameBuffer(m())[1000] = 15;
    }
    // Opens a Recorder and sets time zero with setOrigin(0). It then lets the caller capture,
    // finishes at 100 ms and decodes the GIF. If open fails, it returns an empty movie after
    // recording the failure.
    velmora::test::GifMovie record(const std::function<void(pc::host::Recorder&)>& run) {
        std::string error;
        auto r = pc::host::Recorder::open(path_, error);
        EXPECT_TRUE(r) << error;
        velmora::test::GifMovie movie;
        if (!r) return movie;
        r->setOrigin(0);
        run(*r);
        EXPECT_TRUE(r->finish(100 * kMs, error)) << error;
        EXPECT_TRUE(velmora::test::readGif(path_, movie));
        return movie;
    }

    std::string path_;
};

TEST_F(RecordStart, TheEmptyScreenARunStartsOnTakesTheSizeOfTheFirstPicture) {
    pc::biosSetMode(m(), 3);
    const auto movie = record([this](pc::host::Recorder& r) {
        r.capture(m(), 0);
        r.capture(m(), 16 * kMs);
        graphics();
        r.capture(m(), 33 * kMs);
    });
    // The size comes from the graphics picture, not from the empty mode 3 screen captured first.
    ASSERT_EQ(movie.width, 640);
    ASSERT_EQ(movie.height, 480);
    // The captures at 0 and 16 ms show the same empty screen and merge into one frame.
    ASSERT_EQ(movie.frames.size(), 2u);
    // The empty screen for its 33 ms (to the GIF's centiseconds), then the picture at its full size.
    EXPECT_EQ(movie.frameAt(30), 0);
    EXPECT_EQ(movie.frameAt(50), 1);
    // The empty screen is recorded all black at the picture's size.
    for (uint32_t c : movie.frames[0]) ASSERT_EQ(c, 0u);
    EXPECT_EQ(movie.frames[1][1000], 0xFFFFFFu);
}

TEST_F(RecordStart, AScreenThatShowsSomethingKeepsDecidingTheSize) {
    pc::biosSetMode(m(), 3);
    // A character on the text screen is a second colour, so this screen already decides the size.
    m().state().text.cells[0][0] = 0x0741;  // "A"
    const auto movie = record([this](pc::host::Recorder& r) {
        r.capture(m(), 0);
        graphics();
        r.capture(m(), 33 * kMs);
    });
    // 640x400 text; the later mode reduced by two to fit.
    EXPECT_EQ(movie.width, 640);
    EXPECT_EQ(movie.height, 400);
}

TEST_F(RecordStart, AnEmptyScreenAfterThePictureIsAFrameLikeAnyOther) {
    const auto movie = record([this](pc::host::Recorder& r) {
        graphics();
        r.capture(m(), 0);
        pc::frameBuffer(m())[1000] = 0;
        r.capture(m(), 33 * kMs);
    });
    // Once a picture has set the size, a later one-colour screen is recorded like any other frame.
    EXPECT_EQ(movie.width, 640);
    ASSERT_EQ(movie.frames.size(), 2u);
    EXPECT_EQ(movie.frames[0][1000], 0xFFFFFFu);
    EXPECT_EQ(movie.frames[1][1000], 0u);
}

TEST_F(RecordStart, ARunThatNeverShowsMoreThanOneColourIsRecordedAtItsFirstSize) {
    pc::biosSetMode(m(), 3);
    const auto movie = record([this](pc::host::Recorder& r) { r.capture(m(), 0); });
    // With no screen of two colours at all, the first capture's 640x400 text size is kept.
    EXPECT_EQ(movie.width, 640);
    EXPECT_EQ(movie.height, 400);
    EXPECT_EQ(movie.frames.size(), 1u);
}

}  // namespace
