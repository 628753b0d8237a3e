// The handicaps: each horse's whole-percent share of the ratio sum, rounded as in 64-bit extended precision.
#include "rules/Extended.h"
#include "rules/Numbers.h"
#include "rules/Odds.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstdlib>
#include <cstring>
#include <random>

namespace {

std::array<std::string, 5> handicapsFor(const rules::PerHorse& ratios)
{
    rules::GameState state;
    state.ratio = ratios;
    return rules::ComputeHandicaps(state);
}

// The halfway shares come out below, on or above the half exactly as extended precision gives them.
TEST(Handicaps, RoundEachShareOnItsOwn)
{
    struct Case {
        rules::PerHorse ratios;
        std::array<std::string, 5> handicaps;
    };
    const Case cases[] = {
        {{1, 99, 50, 25, 25}, {"1", "50", "25", "13", "13"}},
        {{7, 93, 50, 25, 25}, {"3", "47", "25", "13", "13"}},
        {{3, 97, 50, 25, 25}, {"2", "49", "25", "13", "13"}},
        {{42, 42, 42, 42, 42}, {"20", "20", "20", "20", "20"}},
        {{1, 100, 100, 100, 100}, {"0", "25", "25", "25", "25"}},
        {{100, 1, 1, 1, 1}, {"96", "1", "1", "1", "1"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(handicapsFor(c.ratios), c.handicaps);
}

TEST(Handicaps, KeepTheComputedPercentageJustBelowTheHalf)
{
    const auto percentages = rules::handicapPercentages({7, 93, 50, 25, 25});
    EXPECT_EQ(percentages[0], 3.4999999999999996);
    EXPECT_EQ(percentages[2], 25.0);
}

TEST(Handicaps, RefuseRatiosOutsideTheirRange)
{
    EXPECT_THROW(handicapsFor({0, 1, 1, 1, 1}), std::invalid_argument);
    EXPECT_THROW(handicapsFor({1, 1, 1, 1, 101}), std::invalid_argument);
}

// The race reads the handicap texts back strictly: whole numbers as the odds wrote them, nothing else.
TEST(Handicaps, ReadBackAsTheRaceReceivesThem)
{
    EXPECT_EQ(rules::readHandicaps(handicapsFor({10, 30, 5, 40, 15})), (rules::PerHorse{10, 30, 5, 40, 15}));
    EXPECT_EQ(rules::readHandicaps({"0", "96", "7", "12", "1"}), (rules::PerHorse{0, 96, 7, 12, 1}));
    EXPECT_THROW(rules::readHandicaps({"10", "30", "5 ", "40", "15"}), rules::EConvertError);
    EXPECT_THROW(rules::readHandicaps({"10", "30", "5", "40", ""}), rules::EConvertError);
}

#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__) && LDBL_MANT_DIG == 64
// The same computation done by the x87 unit in 80-bit extended precision.
std::array<double, 5> x87Percentages(const rules::PerHorse& ratios)
{
    double quotients[5];
    long double sum = 0;
    for (int h = 0; h < 5; ++h) {
        volatile double q = ratios[static_cast<std::size_t>(h)] / 5.0;
        quotients[h] = q;
        sum += quotients[h];
    }
    std::array<double, 5> result{};
    for (int h = 0; h < 5; ++h) {
        volatile long double share = static_cast<long double>(quotients[h]) / sum;
        volatile long double percent = share * 100.0L;
        result[static_cast<std::size_t>(h)] = static_cast<double>(percent);
    }
    return result;
}

// How many fields to try: a million, fewer where an emulated processor runs the tests
// (GALLOPIX_X87_FIELDS).
int fieldsToTry()
{
    const char* text = std::getenv("GALLOPIX_X87_FIELDS");
    const long fields = text ? std::strtol(text, nullptr, 10) : 0;
    return fields > 0 && fields <= 1000000 ? static_cast<int>(fields) : 1000000;
}

// The portable arithmetic agrees bit for bit with the x87 unit over a million random fields.
TEST(Handicaps, MatchTheX87UnitOverAMillionFields)
{
    std::mt19937 generator(20261215);
    std::uniform_int_distribution<int> ratio(1, 100);
    const int fields = fieldsToTry();
    int mismatches = 0;
    for (int field = 0; field < fields && mismatches < 5; ++field) {
        rules::PerHorse ratios{};
        for (auto& r : ratios)
            r = ratio(generator);
        const auto portable = rules::handicapPercentages(ratios);
        const auto x87 = x87Percentages(ratios);
        if (std::memcmp(portable.data(), x87.data(), sizeof(double) * 5) != 0) {
            ++mismatches;
            ADD_FAILURE() << "ratios " << ratios[0] << ' ' << ratios[1] << ' ' << ratios[2] << ' ' << ratios[3]
                          << ' ' << ratios[4];
        }
    }
    EXPECT_EQ(mismatches, 0);
}
#endif

}  // namespace
