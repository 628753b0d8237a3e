// The race simulator's core: odds, handicaps and ticks through the game's rules, on a simulated clock.
#include "sim/RaceSim.h"

#include "rules/Clock.h"
#include "rules/Odds.h"
#include "rules/Race.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace racesim {

namespace {

rules::TimeOfDay timeOfDay(std::uint32_t ms)
{
    return {static_cast<int>(ms / 3'600'000), static_cast<int>(ms / 60'000 % 60), static_cast<int>(ms / 1000 % 60),
            static_cast<int>(ms % 1000)};
}

struct RaceOutcome {
    int winner = 0;  // 0 when unfinished
    std::uint32_t ticks = 0;
    bool tieAtPost = false;
};

// One block of races, each: odds, handicaps as the race screen reads them, then ticks until a winner.
class Runner {
public:
    Runner(const Options& options, std::uint64_t block)
        : m_options(options), m_stream(options.seed, block), m_clock([this] { return timeOfDay(m_now); })
    {
    }

    void run(std::uint64_t races, Tally& tally)
    {
        for (std::uint64_t i = 0; i < races; ++i) {
            prepare();
            const RaceOutcome outcome = race();
            count(outcome, tally);
        }
    }

private:
    void prepare()
    {
        m_now = m_stream.below(kDayMilliseconds);
        if (m_options.ratios)
            m_state.ratio = *m_options.ratios;
        else
            rules::DrawOdds(m_state, m_clock);
        m_state.handicap = rules::readHandicaps(rules::ComputeHandicaps(m_state));
    }

    RaceOutcome race()
    {
        const std::uint32_t start = m_stream.below(kDayMilliseconds);
        rules::PerHorse positions;
        positions.fill(rules::kStartPosition);
        RaceOutcome outcome;
        bool reached = false;
        for (std::uint32_t tick = 1; tick <= kMaxTicks; ++tick) {
            if (m_options.tickLatency == kAnyMoment) {
                m_now = m_stream.below(kDayMilliseconds);
            } else {
                const std::uint64_t due = start + static_cast<std::uint64_t>(tick) * kTickMilliseconds;
                const std::uint32_t late = m_stream.below(m_options.tickLatency + 1);
                m_now = static_cast<std::uint32_t>((due + late) % kDayMilliseconds);
            }
            const rules::Tick step = rules::raceTick(m_state, positions, m_clock);
            positions = step.positions;
            if (!reached) {
                const rules::PerHorse edges = rules::rightEdges(positions);
                reached = *std::max_element(edges.begin(), edges.end()) >= rules::kFinishLine;
                outcome.tieAtPost = reached && step.winner == 0;
            }
            outcome.ticks = tick;
            if (step.winner != 0) {
                outcome.winner = step.winner;
                break;
            }
        }
        return outcome;
    }

    void count(const RaceOutcome& outcome, Tally& tally) const
    {
        ++tally.races;
        for (std::size_t h = 0; h < m_state.ratio.size(); ++h) {
            const auto ratio = static_cast<std::size_t>(m_state.ratio[h]);
            ++tally.runners[ratio];
            for (std::int32_t other : m_state.ratio)
                ++tally.runnerPairs[ratio][static_cast<std::size_t>(other)];
            if (outcome.winner == static_cast<int>(h) + 1) {
                ++tally.wins[ratio];
                ++tally.laneWins[h];
                for (std::int32_t other : m_state.ratio)
                    ++tally.winnerPairs[ratio][static_cast<std::size_t>(other)];
            }
        }
        tally.tiesAtPost += outcome.tieAtPost ? 1 : 0;
        tally.ticks += outcome.ticks;
        tally.longest = std::max(tally.longest, outcome.ticks);
        tally.unfinished += outcome.winner == 0 ? 1 : 0;
    }

    const Options& m_options;
    Stream m_stream;
    std::uint32_t m_now = 0;  // the simulated moment of the day the clock answers, in ms
    rules::Clock m_clock;
    rules::GameState m_state;
};

}  // namespace

void Tally::add(const Tally& other)
{
    for (std::size_t r = 0; r < runners.size(); ++r) {
        runners[r] += other.runners[r];
        wins[r] += other.wins[r];
        for (std::size_t s = 0; s < runners.size(); ++s) {
            runnerPairs[r][s] += other.runnerPairs[r][s];
            winnerPairs[r][s] += other.winnerPairs[r][s];
        }
    }
    for (std::size_t h = 0; h < laneWins.size(); ++h)
        laneWins[h] += other.laneWins[h];
    races += other.races;
    tiesAtPost += other.tiesAtPost;
    ticks += other.ticks;
    longest = std::max(longest, other.longest);
    unfinished += other.unfinished;
}

Stream::Stream(std::uint64_t seed, std::uint64_t block) : m_state(seed)
{
    // Each block starts from its own point: the seed's stream, moved on by a mixed block number.
    m_state = next() ^ (block * 0xD1B54A32D192ED03ull);
    next();
}

std::uint64_t Stream::next()
{
    std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

std::uint32_t Stream::below(std::uint32_t n)
{
    // The high half of a 32 x 32 bit product: bias below n / 2^32, far under any figure printed.
    return static_cast<std::uint32_t>(((next() >> 32) * n) >> 32);
}

Tally simulate(const Options& options)
{
    const std::uint64_t blocks = (options.races + kBlockRaces - 1) / kBlockRaces;
    unsigned threads = options.threads != 0 ? options.threads : std::max(1u, std::thread::hardware_concurrency());
    threads = static_cast<unsigned>(std::min<std::uint64_t>(threads, std::max<std::uint64_t>(blocks, 1)));

    std::atomic<std::uint64_t> nextBlock{0};
    std::vector<Tally> tallies(threads);
    auto work = [&](Tally& tally) {
        for (std::uint64_t block = nextBlock++; block < blocks; block = nextBlock++) {
            const std::uint64_t first = block * kBlockRaces;
            Runner runner(options, block);
            runner.run(std::min(kBlockRaces, options.races - first), tally);
        }
    };
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < threads; ++t)
        pool.emplace_back(work, std::ref(tallies[t]));
    work(tallies[0]);
    for (auto& thread : pool)
        thread.join();

    Tally total;
    for (const Tally& t : tallies)
        total.add(t);
    return total;
}

namespace {

// A race's share of a band: a weighted count of its winners (weight a per win at ratio r) less a
// weighted count of its runners (weight b per runner). Gives the sum over races of its square.
template <class WinWeight>
double sumOfSquares(const Tally& tally, int lo, int hi, WinWeight a, double b)
{
    // A race has one winner, so a count of winners at r times one at s is the wins at r when r = s,
    // and nothing otherwise.
    double total = 0;
    for (int r = lo; r <= hi; ++r) {
        const auto i = static_cast<std::size_t>(r);
        total += a(r) * a(r) * static_cast<double>(tally.wins[i]);
        for (int s = lo; s <= hi; ++s) {
            const auto j = static_cast<std::size_t>(s);
            total -= 2 * a(r) * b * static_cast<double>(tally.winnerPairs[i][j]);
            total += b * b * static_cast<double>(tally.runnerPairs[i][j]);
        }
    }
    return std::max(0.0, total);
}

}  // namespace

BandFigures band(const Tally& tally, int lo, int hi)
{
    lo = std::max(lo, 1);
    hi = std::min(hi, 100);
    std::uint64_t runners = 0, wins = 0;
    double payout = 0;
    for (int r = lo; r <= hi; ++r) {
        const auto i = static_cast<std::size_t>(r);
        const auto n = tally.runners[i], w = tally.wins[i];
        runners += n;
        wins += w;
        payout += static_cast<double>(w) * r - static_cast<double>(n - w);
    }
    BandFigures f;
    f.runners = runners;
    if (runners == 0)
        return f;
    const double n = static_cast<double>(runners);
    f.winChance = static_cast<double>(wins) / n;
    f.meanPayout = payout / n;
    if (tally.races < 2)
        return f;

    // Each figure F is a ratio of two sums over races, X / N; its variance is that of X_i - F N_i from
    // race to race, times races / (races - 1), over N squared (the delta method for a ratio).
    constexpr double z = 1.959963984540054;  // two-sided 95%
    const double races = static_cast<double>(tally.races);
    const double scale = races / (races - 1) / (n * n);
    // A stake of 1 brings r + 1 back on a win at ratio r, less the stake on every runner.
    const double winSquares = sumOfSquares(tally, lo, hi, [](int) { return 1.0; }, f.winChance);
    const double payoutSquares = sumOfSquares(tally, lo, hi, [](int r) { return r + 1.0; }, 1 + f.meanPayout);
    f.winChanceMargin = z * std::sqrt(winSquares * scale);
    f.meanPayoutMargin = z * std::sqrt(payoutSquares * scale);
    return f;
}

}  // namespace racesim
