// The number parser and the row of a setting letter, called directly.
#include <gtest/gtest.h>

#include "settings/settings.h"

namespace {

// checkinteger reads at most five leading characters: a newline ends the number, any other
// non-digit among them, space and minus included, gives 0, and a sixth character is never looked
// at, so 12345a is 12345; the result is then held to max, as 300 becomes 255.
TEST(CheckInteger, TakesUpToFiveDigitsAndClampsToTheMaximum) {
    struct Case {
        const char* text;
        int16_t max;
        int16_t expected;
    };
    const Case cases[] = {
        {"", 32000, 0},
        {"12", 32000, 12},
        {"12a", 32000, 0},
        {"-5", 32000, 0},
        {"123456", 32000, 12345},
        {"99999", 32000, 32000},
        {"40000", 32000, 32000},
        {"007", 32000, 7},
        {"12\n", 32000, 12},
        {"12\nx", 32000, 12},
        {" 12", 32000, 0},
        {"1234a", 32000, 0},
        {"12345a", 32000, 12345},
        {"300", 255, 255},
        {"3", 3, 3},
        {"4", 3, 3},
    };
    for (const Case& c : cases) EXPECT_EQ(checkinteger(c.max, c.text), c.expected) << '"' << c.text << '"';
}

// Each letter A..P maps to a screen row, A to 9 and P to 24.
TEST(FindYSpot, LettersAToPAreRows9To24) {
    for (int letter = 'A'; letter <= 'P'; ++letter) EXPECT_EQ(findYSpot(letter), letter - 'A' + 9);
}

}  // namespace
