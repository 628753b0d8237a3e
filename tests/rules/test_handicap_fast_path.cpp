// The fast handicap path gives the exact path's handicap for every ratio in every field five ratios can make.
#include "rules/Extended.h"
#include "rules/Handicaps.h"
#include "rules/Odds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <compare>
#include <vector>

namespace {

// The sanitizers slow the exact path twentyfold; there the proof samples (see below), the plain run is whole.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// A sum of quotients and the sum of the ratios behind it.
struct Sum {
    std::uint64_t quotients = 0;
    std::int64_t ratios = 0;
    auto operator<=>(const Sum&) const = default;
};

// Every value the quotients of four ratios 1..100 can add up to, with its ratio sum.
std::vector<Sum> sumsOfFour()
{
    std::vector<Sum> sums{Sum{}};
    for (int added = 0; added < 4; ++added) {
        std::vector<Sum> next;
        next.reserve(sums.size() * 100);
        for (const Sum& s : sums)
            for (std::int32_t r = 1; r <= 100; ++r)
                next.push_back({s.quotients + rules::quotientUnits(r), s.ratios + r});
        std::sort(next.begin(), next.end());
        next.erase(std::unique(next.begin(), next.end()), next.end());
        sums = std::move(next);
    }
    return sums;
}

// Every reachable pair of a ratio and the quotient sum of a field holding it: the fast path's handicap
// is the exact one, on the halves (where the extended arithmetic decides) and everywhere else.
// Under the sanitizers the exact path runs on every half and on every 64th of the other pairs.
TEST(HandicapFastPath, EqualsTheExactPathOnEveryReachablePair)
{
    const std::vector<Sum> others = sumsOfFour();
    // A quotient sum stands for one ratio sum only, so the pairs are those of ratio and quotient sum.
    for (std::size_t i = 1; i < others.size(); ++i)
        ASSERT_NE(others[i].quotients, others[i - 1].quotients) << "two ratio sums share a quotient sum";

    long pairs = 0, halves = 0, checked = 0;
    int mismatches = 0;
    for (std::int32_t ratio = 1; ratio <= 100; ++ratio) {
        const std::uint64_t own = rules::quotientUnits(ratio);
        for (const Sum& rest : others) {
            const std::uint64_t sum = own + rest.quotients;
            const std::int64_t ratioSum = ratio + rest.ratios;
            const bool half = (200 * ratio) % (2 * ratioSum) == ratioSum;  // 100 * ratio / ratioSum is k + 1/2
            const std::int32_t fast = rules::fastHandicap(ratio, sum);
            ++pairs;
            halves += half ? 1 : 0;
            if (kSanitized && !half && pairs % 64 != 0)
                continue;
            ++checked;
            const std::int32_t exact = rules::exactHandicap(ratio, sum);
            if (fast != exact && ++mismatches <= 10)
                ADD_FAILURE() << "ratio " << ratio << ", quotient sum " << sum << ": fast " << fast << ", exact "
                              << exact;
        }
    }
    EXPECT_EQ(mismatches, 0) << "of " << checked << " pairs checked";
    // The enumeration reached every pair, and the halves among them.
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
