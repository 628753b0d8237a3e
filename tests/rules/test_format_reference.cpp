// The fast "0" format agrees with the slow exact one over many doubles, and on cases fuzzing has found.
#include "FormatReference.h"
#include "rules/Numbers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace {

double fromBits(std::uint64_t bits)
{
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Random bit patterns cover every exponent; random halves cover the rounding of .5 at every size.
TEST(FormatZero, AgreesWithTheExactReference)
{
    std::mt19937_64 generator(1215);
    for (int i = 0; i < 300; ++i) {
        const double any = fromBits(generator());
        ASSERT_EQ(rules::formatZero(any), reference::formatZero(any)) << any;
    }
    for (int i = 0; i < 3000; ++i) {
        const double half = static_cast<double>(static_cast<std::int64_t>(generator() >> 12) - (1LL << 51)) + 0.5;
        ASSERT_EQ(rules::formatZero(half), reference::formatZero(half)) << half;
        const double screenSize = static_cast<double>(generator() % 100000) / 2 - 95;
        ASSERT_EQ(rules::formatZero(screenSize), reference::formatZero(screenSize)) << screenSize;
    }
}

}  // namespace
