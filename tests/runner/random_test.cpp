// random and randomize: the standard generator's 0..32767 scaled by n.
#include <gtest/gtest.h>

#include "pc/machine.h"
#include "pc/sys.h"
#include "runner/runner.h"
#include "tests/support/virtual_machine.h"

namespace {

using RandomTest = velmora::test::VirtualMachineTest;

TEST_F(RandomTest, ResultsStayWithinTheirRange) {
    randomize();
    bool seen[3] = {};
    for (int i = 0; i < 2000; ++i) {
        EXPECT_EQ(random(1), 0);
        EXPECT_EQ(random(0), 0);
        const int16_t r = random(3);
        ASSERT_GE(r, 0);
        ASSERT_LE(r, 2);
        seen[r] = true;
        const int16_t big = random(32000);
        ASSERT_GE(big, 0);
        ASSERT_LT(big, 32000);
    }
    EXPECT_TRUE(seen[0] && seen[1] && seen[2]);
}

TEST_F(RandomTest, TheGeneratorIsTheDosCompilersOne) {
    // seed 1: the first values of the classic DOS linear congruential generator
    pc::dosSrand(1);
    const int expected[] = {346, 130, 10982, 1090, 11656};
    for (int e : expected) EXPECT_EQ(pc::dosRand(), e);
}

TEST_F(RandomTest, ChoicesWithinOneSecondRepeat) {
    randomize();
    const int16_t a = random(30000), b = random(30000);
    randomize();  // same second of the machine clock: same seed
    EXPECT_EQ(random(30000), a);
    EXPECT_EQ(random(30000), b);
}

}  // namespace
