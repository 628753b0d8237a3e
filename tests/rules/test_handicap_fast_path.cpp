// The fast handicap path gives the exact path's handicap for every ratio in every field five ratios can make.
#include "rules/Extended.h"
#include "rules/Handicaps.h"
#include "rules/Odds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Every value the quotients of four ratios 1..100 can add up to.
std::vector<std::uint64_t> sumsOfFourQuotients()
{
    std::vector<std::uint64_t> sums{0};
    for (int added = 0; added < 4; ++added) {
        std::vector<std::uint64_t> next;
        next.reserve(sums.size() * 100);
        for (std::uint64_t s : sums)
            for (std::int32_t r = 1; r <= 100; ++r)
                next.push_back(s + rules::quotientUnits(r));
        std::sort(next.begin(), next.end());
        next.erase(std::unique(next.begin(), next.end()), next.end());
        sums = std::move(next);
    }
    return sums;
}

// Every reachable pair of a ratio and the quotient sum of a field holding it: the fast path's handicap
// is the exact one, on the halves (where the extended arithmetic decides) and everywhere else.
TEST(HandicapFastPath, EqualsTheExactPathOnEveryReachablePair)
{
    const std::vector<std::uint64_t> others = sumsOfFourQuotients();
    long pairs = 0;
    long halves = 0;
    int mismatches = 0;
    for (std::int32_t ratio = 1; ratio <= 100; ++ratio) {
        const std::uint64_t own = rules::quotientUnits(ratio);
        for (std::uint64_t rest : others) {
            const std::uint64_t sum = own + rest;
            const std::int32_t fast = rules::fastHandicap(ratio, sum);
            const std::int32_t exact = rules::exactHandicap(ratio, sum);
            ++pairs;
            const double percentage = rules::sharePercentage(own, sum);
            halves += std::abs(percentage - std::floor(percentage) - 0.5) < 1e-9 ? 1 : 0;
            if (fast != exact && ++mismatches <= 10)
                ADD_FAILURE() << "ratio " << ratio << ", quotient sum " << sum << ": fast " << fast << ", exact "
                              << exact;
        }
    }
    EXPECT_EQ(mismatches, 0);
    // The enumeration reached every pair, the halves among them.
    EXPECT_EQ(pairs, 1523700);
    EXPECT_GT(halves, 1000);
}

// The game's handicap texts come from the fast path and keep the halves' known answers.
TEST(HandicapFastPath, FeedsTheGamesHandicapTexts)
{
    struct Case {
        rules::PerHorse ratios;
        rules::PerHorse handicaps;
    };
    const Case cases[] = {
        {{7, 93, 50, 25, 25}, {3, 47, 25, 13, 13}},    // 3.5 computed just below the half
        {{1, 99, 50, 25, 25}, {1, 50, 25, 13, 13}},    // 0.5 and 49.5 computed on the half
        {{100, 1, 1, 1, 1}, {96, 1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rules::handicaps(c.ratios), c.handicaps);
        rules::GameState state;
        state.ratio = c.ratios;
        const auto texts = rules::ComputeHandicaps(state);
        for (std::size_t h = 0; h < texts.size(); ++h)
            EXPECT_EQ(texts[h], std::to_string(c.handicaps[h]));
    }
}

TEST(HandicapFastPath, RefusesWhatNoFieldGives)
{
    EXPECT_THROW(rules::fastHandicap(0, rules::quotientUnits(1) * 5), std::invalid_argument);
    EXPECT_THROW(rules::fastHandicap(101, rules::quotientUnits(100) * 5), std::invalid_argument);
    EXPECT_THROW(rules::fastHandicap(50, rules::quotientUnits(50) - 1), std::invalid_argument);
    EXPECT_THROW(rules::handicaps({1, 2, 3, 4, 0}), std::invalid_argument);
}

}  // namespace
