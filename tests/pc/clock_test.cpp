/*
 * Checks the machine clock on virtual time, where only waits, polls and port accesses move it, so
 * every expected time is an exact nanosecond count. The fixture builds a machine and installs it
 * as the process's machine, because calls such as delay, biosWait, machineMillis, timeSeconds and
 * localDateTime take no machine and act on the installed one. From the raw count the tests derive
 * the frame period from the refresh rate, the retrace window at the end of each frame, the pacing
 * of waitForRetrace, and a calendar that starts at the profile's time and moves with the count.
 */
#include "pc/clock.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "pc/sys.h"

namespace {

class ClockTest : public ::testing::Test {
   protected:
    // Machines run on the virtual clock, so that every time below is exact.
    static pc::Machine make(const std::string& words = "") {
        pc::Profile p;
        // An empty result means every word was accepted; clock=virtual is put before the test's
        // own words.
        EXPECT_EQ(p.applyWords("clock=virtual " + words), "");
        return pc::Machine::create(p);
    }
    // A fresh machine, installed as this process's one.
    void use(const std::string& words = "") {
        m = make(words);
        // Installing again after the assignment points the machine-less calls at the fresh
        // machine's state, which starts again at time 0.
        pc::installMachine(&m);
    }
    void SetUp() override { pc::installMachine(&m); }
    // Clearing the installed machine keeps a later test from reaching this fixture's machine after
    // it is destroyed.
    void TearDown() override { pc::installMachine(nullptr); }

    // Built before SetUp runs, so SetUp always has a machine to install.
    pc::Machine m = make();
};

TEST_F(ClockTest, VirtualTimeMovesOnlyByWaitsAndPolls) {
    EXPECT_EQ(pc::nowNs(m), 0u);
    // Reading the clock does not move it: the second read still gives 0.
    EXPECT_EQ(pc::nowNs(m), 0u);
    pc::waitNs(m, 2500);
    EXPECT_EQ(pc::nowNs(m), 2500u);
    // A poll costs kPollQuantumNs of virtual time and a port access 1000 ns.
    pc::pollTick(m);
    EXPECT_EQ(pc::nowNs(m), 2500u + pc::kPollQuantumNs);
    pc::portTick(m);
    EXPECT_EQ(pc::nowNs(m), 2500u + pc::kPollQuantumNs + 1000u);
    // A zero wait leaves the clock where it was.
    pc::waitNs(m, 0);
    EXPECT_EQ(pc::nowNs(m), 2500u + pc::kPollQuantumNs + 1000u);
    // delay counts milliseconds and biosWait microseconds: 40 ms adds 40,000,000 ns and 250 µs
    // adds 250,000 ns, both to the installed machine, which is m.
    pc::delay(40);
    pc::biosWait(250);
    EXPECT_EQ(pc::nowNs(m), 2500u + pc::kPollQuantumNs + 1000u + 40000000u + 250000u);
    // machineMillis gives the installed machine's count in milliseconds, 41 for the total above.
    EXPECT_EQ(pc::machineMillis(), 41u);
}

TEST_F(ClockTest, FrameAndRetraceFollowTheRefreshRate) {
    const struct {
        const char* words;
        uint64_t period;
    } cases[] = {{"", 16666666}, {"refresh=70", 14285714}, {"refresh=30", 33333333}};
    for (const auto& c : cases) {
        use(c.words);
        // The period is one second divided by the refresh rate in whole nanoseconds: 1,000,000,000
        // / 70 = 14,285,714.28 gives 14285714, and with no refresh word the machine runs at 60 Hz,
        // giving 16666666.
        EXPECT_EQ(pc::framePeriodNs(m), c.period) << c.words;
        // The vertical blanking: 45 lines of a 525-line frame.
        EXPECT_EQ(pc::retraceNs(m), c.period * 45 / 525) << c.words;
    }
}

TEST_F(ClockTest, RetraceIsTheLastPartOfEveryFrame) {
    const uint64_t period = pc::framePeriodNs(m);
    // Retrace covers [start, period) of each frame; at 60 Hz the retrace is 16666666 * 45 / 525 =
    // 1428571, so start is 15238095.
    const uint64_t start = period - pc::retraceNs(m);
    const struct {
        uint64_t at;
        bool inRetrace;
    } cases[] = {
        {0, false},
        {start - 1, false},
        {start, true},
        {period - 1, true},
        {period, false},
        {5 * period + start, true},
        {5 * period + start / 2, false},
    };
    for (const auto& c : cases) {
        // Each case starts from a fresh machine at time 0, so the single wait lands exactly on
        // c.at.
        use();
        pc::waitNs(m, c.at);
        EXPECT_EQ(pc::inRetrace(m), c.inRetrace) << c.at;
    }
}

TEST_F(ClockTest, WaitForRetraceReturnsAtOnceInsideOneAndWaitsForTheNextOtherwise) {
    const uint64_t period = pc::framePeriodNs(m);
    const uint64_t start = period - pc::retraceNs(m);
    const struct {
        uint64_t from, to;
    } cases[] = {
        {0, start},
        {start - 1, start},
        {start, start},
        {start + 5, start + 5},
        {period - 1, period - 1},
        {period, period + start},  // the retrace just ended: a whole frame to wait
        {3 * period + 7, 3 * period + start},
    };
    for (const auto& c : cases) {
        use();
        pc::waitNs(m, c.from);
        // Inside a retrace the call returns without advancing time; otherwise it waits for the
        // next start, which is period + start when the clock sits exactly on a frame boundary.
        pc::waitForRetrace(m);
        EXPECT_EQ(pc::nowNs(m), c.to) << "from " << c.from;
        EXPECT_TRUE(pc::inRetrace(m));
    }
}

TEST_F(ClockTest, SingleWritesAreThenPacedByTheRefresh) {
    // Writes made in the same retrace go through at once; the first after it waits a frame.
    const uint64_t period = pc::framePeriodNs(m);
    pc::waitForRetrace(m);
    const uint64_t first = pc::nowNs(m);
    pc::waitForRetrace(m);
    EXPECT_EQ(pc::nowNs(m), first);
    // One retrace length after its start the clock sits exactly on the frame boundary, just past
    // the window, so the next call waits for the next frame's retrace, one whole period later.
    pc::waitNs(m, pc::retraceNs(m));
    pc::waitForRetrace(m);
    EXPECT_EQ(pc::nowNs(m), first + period);
}

TEST_F(ClockTest, CalendarStartsAtTheProfilesTimeAndRunsWithTheMachineClock) {
    use("time=1994-06-01T21:30:00");
    // At time 0 the calendar reads the profile's time as seconds since 1970.
    EXPECT_EQ(pc::calendarSeconds(m), 770506200);
    // 2,999,999,999 ns is one nanosecond short of three seconds, and the calendar counts whole
    // seconds, so it shows only two more.
    pc::waitNs(m, 2999999999);
    EXPECT_EQ(pc::calendarSeconds(m), 770506202);
    pc::waitNs(m, 1);
    // timeSeconds reads the same calendar through the installed machine.
    EXPECT_EQ(pc::timeSeconds(), 770506203);
}

TEST_F(ClockTest, VirtualClockWithoutATimeStartsAtTheSameMomentEveryRun) {
    const pc::Machine other = make();
    // Two machines made separately agree on the start, and the expected value below is fixed, so
    // every run begins at the same calendar second.
    EXPECT_EQ(m.state().clock.startEpoch, other.state().clock.startEpoch);
    EXPECT_EQ(pc::calendarSeconds(m), 802008000);  // 1995-06-01 12:00:00
}

TEST_F(ClockTest, LocalDateTimeBreaksTheMachineClockDown) {
    constexpr uint64_t kSecond = 1000000000;
    const struct {
        const char* start;
        uint64_t after;
        std::array<int, 7> fields;  // year, month, day, hour, minute, second, weekday (0 = Sunday)
    } cases[] = {
        {"time=1994-06-01T21:30:00", 3603 * kSecond, {1994, 6, 1, 22, 30, 3, 3}},
        {"time=1999-12-31T23:59:59", kSecond, {2000, 1, 1, 0, 0, 0, 6}},
        {"time=1996-02-28T23:59:59", kSecond, {1996, 2, 29, 0, 0, 0, 4}},
        {"time=1970-01-01", 0, {1970, 1, 1, 0, 0, 0, 4}},
    };
    for (const auto& c : cases) {
        use(c.start);
        // 3603 s is one hour and three seconds; the other cases cross a year end and the 1996 leap
        // day, and a date alone starts at midnight; in each the fields equal the profile's time
        // plus the wait, with no offset.
        pc::waitNs(m, c.after);
        const pc::DateTime t = pc::localDateTime();
        EXPECT_EQ((std::array{t.year, t.month, t.day, t.hour, t.minute, t.second, t.weekday}), c.fields) << c.start;
    }
}

}  // namespace
