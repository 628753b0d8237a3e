// Whole races by the game's rules, counted: equal handicaps give equal chances, higher handicaps lower ones.
#include "rules/Numbers.h"
#include "rules/Odds.h"
#include "sim/RaceSim.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

namespace {

constexpr std::uint64_t kRaces = 100'000;

// Races with the same odds every time, every tick reading a moment of its own: what the stride, move
// and judge rules do, apart from the clock the game re-seeds from (whose tick-to-tick pattern favours
// some lanes; the simulator shows by how much).
racesim::Tally racesWith(const rules::PerHorse& ratios, std::uint64_t races, unsigned threads = 2)
{
    racesim::Options options;
    options.races = races;
    options.seed = 20261216;
    options.tickLatency = racesim::kAnyMoment;
    options.ratios = ratios;
    options.threads = threads;
    return racesim::simulate(options);
}

std::array<double, 5> winShares(const racesim::Tally& tally)
{
    std::array<double, 5> shares{};
    for (std::size_t h = 0; h < shares.size(); ++h)
        shares[h] = static_cast<double>(tally.laneWins[h]) / static_cast<double>(tally.races);
    return shares;
}

rules::PerHorse handicapsOf(const rules::PerHorse& ratios)
{
    rules::GameState state;
    state.ratio = ratios;
    return rules::readHandicaps(rules::ComputeHandicaps(state));
}

// With five equal handicaps, horses 2 to 5 win equally often within sampling error. Horse 1, 2 px
// narrower, starts with its nose 2 px behind and wins about 0.9 percentage points less than each of
// them: 19.25% against 20.19% over ten million races.
TEST(RaceOdds, EqualHandicapsGiveEqualChancesButHorseOneIsANoseBehind)
{
    const rules::PerHorse ratios{50, 50, 50, 50, 50};
    ASSERT_EQ(handicapsOf(ratios), (rules::PerHorse{20, 20, 20, 20, 20}));
    const racesim::Tally tally = racesWith(ratios, kRaces);
    ASSERT_EQ(tally.races, kRaces);
    ASSERT_EQ(tally.unfinished, 0u);
    const auto shares = winShares(tally);

    // Chi-square of horses 2..5 against their mean, 3 degrees of freedom: 16.27 is its 0.1% point.
    double others = 0;
    for (std::size_t h = 1; h < 5; ++h)
        others += static_cast<double>(tally.laneWins[h]);
    const double expected = others / 4;
    double chiSquare = 0;
    for (std::size_t h = 1; h < 5; ++h) {
        const double d = static_cast<double>(tally.laneWins[h]) - expected;
        chiSquare += d * d / expected;
    }
    EXPECT_LT(chiSquare, 16.27) << "horses 2-5: " << shares[1] << ' ' << shares[2] << ' ' << shares[3] << ' '
                                << shares[4];

    // 0.94 points expected; one standard error of the gap is about 0.13 points at 100,000 races.
    const double gap = 100 * (expected / static_cast<double>(kRaces) - shares[0]);
    EXPECT_GT(gap, 0.4) << "horse 1 wins " << 100 * shares[0] << "%";
    EXPECT_LT(gap, 1.5) << "horse 1 wins " << 100 * shares[0] << "%";
}

// Handicaps rising from horse 1 to horse 5 make the win chances fall in that order, each clearly
// below the one before: 44%, 30%, 16%, 6.9%, 2.5% over ten million races.
TEST(RaceOdds, RisingHandicapsGiveFallingChances)
{
    const rules::PerHorse ratios{10, 20, 30, 40, 50};
    ASSERT_EQ(handicapsOf(ratios), (rules::PerHorse{7, 13, 20, 27, 33}));
    const auto shares = winShares(racesWith(ratios, kRaces));
    for (std::size_t h = 1; h < shares.size(); ++h)
        EXPECT_GT(shares[h - 1] - shares[h], 0.02) << "horse " << h << ": " << shares[h - 1] << ", horse " << h + 1
                                                   << ": " << shares[h];
}

// A band's margins come from the races, whose horses are not independent: they agree with the spread
// of the band's sums from race to race worked out directly, and a band of every horse, which wins
// exactly one race in five, has none at all.
TEST(RaceOdds, BandMarginsComeFromRaces)
{
    struct Race {
        rules::PerHorse ratios;
        int winner;
    };
    const Race races[] = {
        {{5, 5, 40, 60, 90}, 1}, {{5, 30, 30, 30, 99}, 3}, {{12, 5, 5, 5, 70}, 5},
        {{40, 41, 42, 43, 44}, 2}, {{5, 6, 7, 8, 9}, 4}, {{5, 5, 5, 5, 100}, 2},
    };
    // The tally's sums, by what each one counts.
    racesim::Tally tally;
    for (const Race& race : races) {
        ++tally.races;
        for (std::size_t h = 0; h < race.ratios.size(); ++h) {
            const auto r = static_cast<std::size_t>(race.ratios[h]);
            const bool won = race.winner == static_cast<int>(h) + 1;
            tally.runners[r] += 1;
            tally.wins[r] += won ? 1 : 0;
            for (std::int32_t s : race.ratios) {
                tally.runnerPairs[r][static_cast<std::size_t>(s)] += 1;
                tally.winnerPairs[r][static_cast<std::size_t>(s)] += won ? 1 : 0;
            }
        }
    }

    constexpr double z = 1.959963984540054;
    const double m = static_cast<double>(std::size(races));
    for (const auto& [lo, hi] : {std::pair{1, 100}, std::pair{1, 10}, std::pair{30, 50}, std::pair{5, 5}}) {
        SCOPED_TRACE(testing::Message() << "ratios " << lo << "-" << hi);
        struct Sums {
            double runners = 0, wins = 0, payout = 0;
        };
        std::vector<Sums> perRace;
        Sums all;
        for (const Race& race : races) {
            Sums s;
            for (std::size_t h = 0; h < race.ratios.size(); ++h) {
                const int r = race.ratios[h];
                if (r < lo || r > hi)
                    continue;
                const bool won = race.winner == static_cast<int>(h) + 1;
                s.runners += 1;
                s.wins += won ? 1 : 0;
                s.payout += won ? r : -1;
            }
            perRace.push_back(s);
            all.runners += s.runners;
            all.wins += s.wins;
            all.payout += s.payout;
        }
        const double chance = all.wins / all.runners, payout = all.payout / all.runners;
        double chanceSquares = 0, payoutSquares = 0;
        for (const Sums& s : perRace) {
            chanceSquares += (s.wins - chance * s.runners) * (s.wins - chance * s.runners);
            payoutSquares += (s.payout - payout * s.runners) * (s.payout - payout * s.runners);
        }
        const double scale = m / (m - 1) / (all.runners * all.runners);

        const racesim::BandFigures f = racesim::band(tally, lo, hi);
        EXPECT_DOUBLE_EQ(f.winChance, chance);
        EXPECT_DOUBLE_EQ(f.meanPayout, payout);
        EXPECT_NEAR(f.winChanceMargin, z * std::sqrt(chanceSquares * scale), 1e-6);
        EXPECT_NEAR(f.meanPayoutMargin, z * std::sqrt(payoutSquares * scale), 1e-6);
    }
    EXPECT_NEAR(racesim::band(tally, 1, 100).winChanceMargin, 0, 1e-6);

    // The same over simulated races: every horse together wins one race in five, exactly.
    racesim::Options options;
    options.races = 20'000;
    const racesim::BandFigures every = racesim::band(racesim::simulate(options), 1, 100);
    EXPECT_DOUBLE_EQ(every.winChance, 0.2);
    EXPECT_NEAR(every.winChanceMargin, 0, 1e-6);
    EXPECT_GT(every.meanPayoutMargin, 0);
}

// A run comes out the same however many threads share it, and another seed gives other races.
TEST(RaceOdds, ResultsDependOnTheSeedNotOnTheThreads)
{
    racesim::Options options;
    options.races = 3 * racesim::kBlockRaces + 100;
    options.seed = 7;
    options.threads = 1;
    const racesim::Tally alone = racesim::simulate(options);
    options.threads = 3;
    EXPECT_EQ(racesim::simulate(options), alone);
    options.seed = 8;
    EXPECT_NE(racesim::simulate(options), alone);

    EXPECT_EQ(alone.races, options.races);
    std::uint64_t runners = 0, wins = 0, laneWins = 0;
    for (std::size_t r = 1; r <= 100; ++r) {
        runners += alone.runners[r];
        wins += alone.wins[r];
    }
    for (std::uint64_t w : alone.laneWins)
        laneWins += w;
    EXPECT_EQ(runners, 5 * alone.races);
    EXPECT_EQ(wins, alone.races - alone.unfinished);
    EXPECT_EQ(laneWins, wins);
    EXPECT_GE(alone.longest, 4u);  // three strides of at most 99 px cannot cover 327 px
}

}  // namespace
