// The number texts: the "0" format, the strict integer reading and the generator.
#include "rules/Numbers.h"
#include "rules/Random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

using rules::EConvertError;

// The generator follows seed := seed * 134775813 + 1 and draws the high half of seed * n.
TEST(Random, DrawsFromAKnownSeed)
{
    rules::Random random(45296789);
    const std::uint32_t expected[] = {48, 27, 35, 2, 69};
    for (std::uint32_t e : expected)
        EXPECT_EQ(random.below(100), e);

    rules::Random edge(0xFFFFFFFFu);
    EXPECT_EQ(edge.below(100), 96u);
    EXPECT_EQ(edge.below(7), 1u);
    EXPECT_EQ(edge.below(1), 0u);
    EXPECT_EQ(edge.below(0xFFFFFFFFu), 567969322u);
    EXPECT_EQ(edge.seed(), 567969323u);
}

// Re-seeding sets the seed to the milliseconds since UTC midnight read from the clock.
TEST(Random, ReseedsFromTheClock)
{
    struct Case {
        rules::TimeOfDay at;
        std::uint32_t seed;
    };
    const Case cases[] = {{{0, 0, 0, 0}, 0}, {{12, 34, 56, 789}, 45296789}, {{23, 59, 59, 999}, 86399999}};
    for (const Case& c : cases) {
        rules::Random random(7);
        random.reseed(rules::fixedClock(c.at));
        EXPECT_EQ(random.seed(), c.seed);
    }
}

// "0" rounds to 18 significant digits, then halves away from zero, and never writes "-0".
TEST(FormatZero, RoundsAsTheGameWritesNumbers)
{
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {
        {0.0, "0"},
        {-0.0, "0"},
        {0.5, "1"},
        {12.5, "13"},
        {-2.5, "-3"},
        {2.5, "3"},
        {-0.4, "0"},
        {-0.5, "-1"},
        {0.49999999999999994, "0"},
        {3.4999999999999996, "3"},
        {13.0, "13"},
        {305.0, "305"},
        {719.5, "720"},
        {1125899906842624.5, "1125899906842625"},
        {-1125899906842623.5, "-1125899906842624"},
        {281474976710656.0625, "281474976710656"},
        {1e20, "100000000000000000000"},
        {123456789012345678901.0, "123456789012345684000"},  // only 18 digits survive
        {1180591620717411303424.0, "1180591620717411300000"},
        {5e-324, "0"},
        {std::numeric_limits<double>::quiet_NaN(), "NAN"},
        {std::numeric_limits<double>::infinity(), "INF"},
        {-std::numeric_limits<double>::infinity(), "-INF"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rules::formatZero(c.value), c.text) << c.value;

    const std::string largest = rules::formatZero(std::numeric_limits<double>::max());
    EXPECT_EQ(largest.size(), 309u);
    EXPECT_EQ(largest.substr(0, 19), "1797693134862315710");
}

// Accepted texts: leading blanks, a signed decimal in range, or a hexadecimal prefix and a 32-bit pattern.
TEST(StrToInt, ReadsTheTextsItAccepts)
{
    struct Case {
        const char* text;
        std::int32_t value;
    };
    const Case cases[] = {
        {"0", 0},           {"7", 7},           {" 7", 7},           {"   -5", -5},
        {"+5", 5},          {"-0", 0},          {"007", 7},          {"2147483647", 2147483647},
        {"-2147483648", std::numeric_limits<std::int32_t>::min()},   {"$10", 16},
        {"x1f", 31},        {"X1F", 31},        {"0x10", 16},        {"0XfF", 255},
        {"$FFFFFFFF", -1},  {"$80000000", std::numeric_limits<std::int32_t>::min()},
        {"$7FFFFFFF", 2147483647},              {"$000000000010", 16}, {"  $a", 10},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rules::strToInt(c.text), c.value) << '"' << c.text << '"';
}

// Every other text is refused with "'<text>' is not a valid integer value".
TEST(StrToInt, RefusesEveryOtherTextWithTheExactMessage)
{
    const char* refused[] = {
        "",          " ",          "7 ",        "- 5",        "-",          "+",        "abc",
        "2147483648", "-2147483649", "9999999999", "$100000000", "$",      "0x",       "x",
        "-$10",      "+0x1",        "1.5",       "1e3",        "\t7",      "7\n",      "0x-1",
        "٣",         "$G",          "--1",       "00x1",
    };
    for (const char* text : refused) {
        try {
            rules::strToInt(text);
            ADD_FAILURE() << "accepted \"" << text << '"';
        } catch (const EConvertError& e) {
            EXPECT_EQ(std::string(e.what()), "'" + std::string(text) + "' is not a valid integer value");
        }
    }
    const std::string huge(10000, '9');
    EXPECT_THROW(rules::strToInt(huge), EConvertError);
}

TEST(IntToStr, WritesDecimalDigits)
{
    EXPECT_EQ(rules::intToStr(0), "0");
    EXPECT_EQ(rules::intToStr(-42), "-42");
    EXPECT_EQ(rules::intToStr(std::numeric_limits<std::int32_t>::min()), "-2147483648");
    EXPECT_EQ(rules::intToStr(2147483647), "2147483647");
}

}  // namespace
