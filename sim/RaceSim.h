// Whole races run by the game's own rules, many at a time, counted by ratio; the same on any number of threads.
#pragma once

#include "rules/GameState.h"

#include <array>
#include <cstdint>
#include <optional>

namespace racesim {

inline constexpr std::uint32_t kDayMilliseconds = 86'400'000;
inline constexpr std::uint32_t kTickMilliseconds = 800;  // the race timer's interval
inline constexpr std::uint32_t kMaxTicks = 100'000;      // a race still tied by then counts as unfinished
inline constexpr std::uint64_t kBlockRaces = 4096;       // races per block; a block has its own generator
inline constexpr std::uint32_t kAnyMoment = 0xFFFFFFFFu; // tickLatency: every tick reads a random moment

// How the races are drawn. Each race draws its odds at a random moment of the day as the game does
// (or takes fixed ones), and starts at another random moment; tick k then reads the clock at
// start + 800 * k ms plus a latency of 0..tickLatency ms, as a precise timer and the tick's sound cue give;
// or, with kAnyMoment, a moment of its own, unrelated to the one before, as an ideal generator would.
struct Options {
    std::uint64_t races = 1'000'000;
    std::uint64_t seed = 1;
    std::uint32_t tickLatency = 2;
    std::optional<rules::PerHorse> ratios;  // the same odds for every race instead of drawn ones
    unsigned threads = 1;                    // 0: every core
};

// Per pair of ratios (r, s): a sum over races of a count at r times a count at s in the same race.
using RatioPairs = std::array<std::array<std::uint64_t, 101>, 101>;

// What a number of races came to. Whole counts only, so tallies add up the same in any order.
struct Tally {
    std::array<std::uint64_t, 101> runners{};  // horses that ran at each ratio (index = ratio)
    std::array<std::uint64_t, 101> wins{};     // of those, the winners
    // The horses of one race are not independent (one winner among five), so a band's margins are
    // worked out from races: these pairs give every band's spread from race to race.
    RatioPairs runnerPairs{};  // runners at r times runners at s
    RatioPairs winnerPairs{};  // winners at r times runners at s
    std::array<std::uint64_t, 5> laneWins{};   // wins of horse 1..5
    std::uint64_t races = 0;
    std::uint64_t tiesAtPost = 0;  // races without a winner on the first tick a horse reached the line
    std::uint64_t ticks = 0;       // ticks of all races together
    std::uint32_t longest = 0;     // ticks of the longest race
    std::uint64_t unfinished = 0;  // races still tied after kMaxTicks

    void add(const Tally& other);
    bool operator==(const Tally&) const = default;
};

// Runs options.races races; blocks of kBlockRaces races are shared out to the threads.
Tally simulate(const Options& options);

// The blocks' generator: SplitMix64, one stream per (seed, block).
class Stream {
public:
    Stream(std::uint64_t seed, std::uint64_t block);
    std::uint64_t next();
    std::uint32_t below(std::uint32_t n);  // 0..n-1

private:
    std::uint64_t m_state;
};

// Win chance and mean payout of a stake of 1 (ratio on a win, -1 on a loss) over ratios lo..hi,
// each with the half-width of its 95% confidence interval. The races are the samples: each gives the
// band's runners, winners and payout in it, and the figures are ratios of those sums, so their margins
// come from how the sums vary from race to race (a band that holds every horse wins exactly one race
// in five, with no margin at all).
struct BandFigures {
    std::uint64_t runners = 0;
    double winChance = 0;
    double winChanceMargin = 0;
    double meanPayout = 0;
    double meanPayoutMargin = 0;
};
BandFigures band(const Tally& tally, int lo, int hi);

}  // namespace racesim
