// The reader of the numbers the front ends and the console send.
#include <gtest/gtest.h>

#include <climits>
#include <optional>

#include "options/number_text.h"

namespace qorat {
namespace {

TEST(NumberText, DecimalTextAsFarAsItGoes) {
    // Each case pairs a text with what readNumber gives for it, or nullopt when nothing is read.
    struct Case {
        const char* text;
        std::optional<double> read;
    };
    const Case cases[] = {
        {"12", 12},
        {"  \t12", 12},
        {"+12", 12},
        {"-12", -12},
        {"12abc", 12},
        {"1.5", 1.5},
        {"1.", 1},
        {".5", 0.5},
        {"-.5", -0.5},
        {"2e3", 2000},
        {"2E-1", 0.2},
        {"2e", 2},
        {"2e+", 2},
        {"1:30", 1},
        {"0x10", 0},
        {"", std::nullopt},
        {" ", std::nullopt},
        {".", std::nullopt},
        {"-", std::nullopt},
        {"+.", std::nullopt},
        {"x1", std::nullopt},
        {"inf", std::nullopt},
        {"nan", std::nullopt},
        {"e5", std::nullopt},
    };
    // The bounds of -1e9 to 1e9 clamp none of these cases, so each shows only how far the text is
    // read: a sign, digits, a fraction and an exponent are taken only while digits back them, so
    // "2e+" reads 2, "1:30" reads 1 and "0x10" reads 0, while text with no leading digit, and
    // words such as inf or nan, give nullopt.
    for (const Case& c : cases) EXPECT_EQ(readNumber(c.text, -1e9, 1e9), c.read) << c.text;
}

// A number outside the bounds is clamped to the nearer bound rather than refused, even one past
// the range of a double: "1e400" with bounds 0 to 100 reads 100.
TEST(NumberText, KeptWithinBounds) {
    struct Case {
        const char* text;
        double low, high, read;
    };
    const Case cases[] = {
        {"1e400", 0, 100, 100},
        {"-1e400", 0, 100, 0},
        {"99999999999999999999", 1, 1024, 1024},
        {"-5", 1, 1024, 1},
        {"50", 0, 5000, 50},
    };
    for (const Case& c : cases) EXPECT_EQ(readNumber(c.text, c.low, c.high), c.read) << c.text;
}

// The fraction is cut toward zero, so -7.9 gives -7 and -0.5 gives 0, and a magnitude past
// MostWholeNumber clamps to plus or minus MostWholeNumber.
TEST(NumberText, WholeNumbersDropTheFraction) {
    struct Case {
        const char* text;
        std::optional<long long> read;
    };
    const Case cases[] = {
        {"7.9", 7},
        {"-7.9", -7},
        {"-0.5", 0},
        {"1e3", 1000},
        {"99999999999999999999", MostWholeNumber},
        {"-99999999999999999999", -MostWholeNumber},
        {"x", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(readWholeNumber(c.text), c.read) << c.text;
    // Bounds wider than the reader's own are narrowed to them, so that every result fits.
    EXPECT_EQ(readWholeNumber("1e300", 0, LLONG_MAX), MostWholeNumber);
    // A value below the lower bound is raised to it: 12 with bounds 20 to 30 gives 20.
    EXPECT_EQ(readWholeNumber("12", 20, 30), 20);
}

}  // namespace
}  // namespace qorat
