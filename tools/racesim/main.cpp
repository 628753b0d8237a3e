// racesim: runs many races by the game's rules and prints what each ratio's horse wins and pays.
#include "sim/RaceSim.h"

#include "rules/Handicaps.h"
#include "rules/Odds.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

void usage()
{
    std::puts("usage: racesim [--races N] [--seed N|clock] [--threads N] [--latency MS] [--csv FILE] [--ratios A,B,C,D,E]\n"
              "  --races N     races to run (default 1000000)\n"
              "  --seed N      the simulation's seed; 'clock' takes it from the time (default 1)\n"
              "  --threads N   threads for the run on every core (default: every core)\n"
              "  --latency MS  each tick reads the clock 0..MS ms after its due moment (default 2);\n"
              "                'any': every tick reads a random moment of the day, unrelated to the last\n"
              "  --csv FILE    also write one line per ratio 1..100, for the plot\n"
              "  --ratios A,B,C,D,E  the same odds (1..100) for every race instead of drawn ones");
}

// Accepts a whole decimal number and writes to the result only on success, so a failed call leaves
// the caller's value alone.
bool readNumber(const char* text, std::uint64_t& value)
{
    char* end = nullptr;
    // strtoull sets errno on overflow but does not clear it on success, so an old error would
    // otherwise look like a new one.
    errno = 0;
    const unsigned long long v = std::strtoull(text, &end, 10);
    // Refuses overflow, text without digits and trailing characters as in 12x. The leading minus
    // needs its own test because strtoull accepts it and would turn -1 into 2^64 - 1.
    if (errno != 0 || end == text || *end != '\0' || text[0] == '-')
        return false;
    value = v;
    return true;
}

// Five ratios 1..100 separated by commas.
bool readRatios(const char* text, rules::PerHorse& ratios)
{
    // Consumed from the front, one ratio per pass. The output is filled along the way, so after a
    // failure it may hold the first few ratios; the caller therefore parses into a local array.
    std::string rest = text;
    for (std::size_t h = 0; h < ratios.size(); ++h) {
        const std::size_t comma = rest.find(',');
        const bool last = h + 1 == ratios.size();
        // A comma must follow each ratio but the last. With 10,20,30,40 the fourth pass finds none
        // and fails; with a sixth number the fifth pass still finds one and fails.
        if ((comma == std::string::npos) != last)
            return false;
        std::uint64_t value = 0;
        if (!readNumber(rest.substr(0, comma).c_str(), value) || value < 1 || value > 100)
            return false;
        ratios[h] = static_cast<std::int32_t>(value);
        rest = last ? "" : rest.substr(comma + 1);
    }
    return true;
}

// Wall-clock and processor seconds (all threads together; std::clock, which counts wall time on Windows).
struct Seconds {
    double wall = 0;
    double processor = 0;
};

// Runs the work once on the calling thread and returns when it is done. Wall time comes from the
// steady clock, which adjustments of the system time don't disturb. Where std::clock counts
// processor time, four busy threads can use about four processor seconds per wall second.
Seconds secondsOf(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    const std::clock_t startCpu = std::clock();
    work();
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
            static_cast<double>(std::clock() - startCpu) / CLOCKS_PER_SEC};
}

// Both bounds are inclusive. The win chance arrives as a fraction and is printed as a percentage,
// while the payout is printed as it comes.
void printBand(const racesim::Tally& tally, int lo, int hi)
{
    const racesim::BandFigures f = racesim::band(tally, lo, hi);
    char label[16];
    std::snprintf(label, sizeof label, "%d-%d", lo, hi);
    std::printf("  %-7s %11llu   %6.2f%% +- %5.2f   %+8.3f +- %.3f\n", label,
                static_cast<unsigned long long>(f.runners), 100 * f.winChance, 100 * f.winChanceMargin, f.meanPayout,
                f.meanPayoutMargin);
}

bool writeCsv(const racesim::Tally& tally, const char* path)
{
    std::FILE* out = std::fopen(path, "w");
    if (out == nullptr)
        return false;
    std::fprintf(out, "ratio,runners,wins,win_chance,win_chance_margin,mean_payout,mean_payout_margin\n");
    // A band whose two bounds are equal gives the figures of that single ratio. The wins are
    // indexed by the ratio itself, so ratio 1 reads slot 1, not slot 0.
    for (int r = 1; r <= 100; ++r) {
        const racesim::BandFigures f = racesim::band(tally, r, r);
        std::fprintf(out, "%d,%llu,%llu,%.6f,%.6f,%.5f,%.5f\n", r, static_cast<unsigned long long>(f.runners),
                     static_cast<unsigned long long>(tally.wins[static_cast<std::size_t>(r)]), f.winChance,
                     f.winChanceMargin, f.meanPayout, f.meanPayoutMargin);
    }
    // Closing writes out what is still buffered, so a failure here counts as a failure to write
    // the file.
    return std::fclose(out) == 0;
}

// The handicaps of one field, by the game's fast path and by the exact path it was proven against,
// in nanoseconds of processor time, over the same random fields.
struct HandicapCost {
    double fast = 0;
    double exact = 0;
};

volatile std::size_t g_sink;  // keeps the timed work from being optimised away

HandicapCost handicapCost()
{
    constexpr int kFields = 20000;
    // Built from constants, not from the seed option, so the timing does not depend on the command
    // line.
    racesim::Stream stream(1, 0);
    std::vector<rules::PerHorse> fields(kFields);
    for (auto& field : fields)
        for (auto& ratio : field)
            ratio = static_cast<std::int32_t>(stream.below(100)) + 1;
    std::size_t sink = 0;
    rules::GameState state;
    constexpr int kRounds = 20;  // the fast path is too quick to time in one round
    const Seconds fast = secondsOf([&] {
        for (int round = 0; round < kRounds; ++round)
            for (const auto& field : fields) {
                state.ratio = field;
                // Adding something from the result to the sink makes the call's outcome count as
                // used.
                sink += rules::ComputeHandicaps(state)[0].size();
            }
    });
    const Seconds exact = secondsOf([&] {
        for (const auto& field : fields) {
            // The sum belongs to the whole field, so it is computed once and shared by its horses.
            // The time measured is thus that of a complete field, as on the fast path.
            const std::uint64_t sum = rules::quotientSum(field);
            for (std::int32_t ratio : field)
                sink += static_cast<std::size_t>(rules::exactHandicap(ratio, sum));
        }
    });
    g_sink = sink;
    // The fast path handled 20,000 x 20 = 400,000 fields and the exact path 20,000, hence the
    // different divisors: 0.02 s would mean 50 ns per field for the former and 1000 ns for the
    // latter.
    return {fast.processor * 1e9 / (kFields * kRounds), exact.processor * 1e9 / kFields};
}

}  // namespace

// What the command line asks for.
struct Command {
    racesim::Options options;
    // hardware_concurrency may return 0 when the count is unknown, so at least one thread is
    // assumed.
    unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    // Points into argv and is not owned; null means that no file was asked for.
    const char* csv = nullptr;
};

// Reads the command line into `command`; gives the status to end with at once, or -1 to go on.
int readCommandLine(int argc, char** argv, Command& command)
{
    racesim::Options& options = command.options;
    // Apart from the help options, arguments are taken in pairs of name and value. A repeated
    // option overrides its earlier value.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        std::uint64_t number = 0;
        // Tested before the missing-value check, because help takes no value and may stand last.
        if (arg == "--help" || arg == "-h") {
            usage();
            return 0;
        }
        if (value == nullptr) {
            usage();
            return 2;
        }
        ++i;
        // The options with word, path or list values must come before the numeric test further
        // down, which would reject them.
        if (arg == "--seed" && std::strcmp(value, "clock") == 0) {
            options.seed = static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
        } else if (arg == "--latency" && std::strcmp(value, "any") == 0) {
            options.tickLatency = racesim::kAnyMoment;
        } else if (arg == "--csv") {
            command.csv = value;
        } else if (arg == "--ratios") {
            rules::PerHorse ratios{};
            if (!readRatios(value, ratios)) {
                std::fprintf(stderr, "racesim: --ratios needs five ratios 1..100, as in 10,20,30,40,50\n");
                return 2;
            }
            options.ratios = ratios;
        } else if (!readNumber(value, number)) {
            // The condition does the parsing too: once it has succeeded, the branches below find
            // the value in number.
            std::fprintf(stderr, "racesim: %s needs a whole number, not '%s'\n", arg.c_str(), value);
            return 2;
        } else if (arg == "--races" && number > 0) {
            options.races = number;
        } else if (arg == "--seed") {
            options.seed = number;
        } else if (arg == "--threads" && number > 0 && number <= 1024) {
            command.cores = static_cast<unsigned>(number);
        } else if (arg == "--latency" && number < 800) {
            // A number outside an option's range matches no branch and ends in the usage text, as
            // an unknown option with a number does: --latency 799 is taken, --latency 800 is not.
            options.tickLatency = static_cast<std::uint32_t>(number);
        } else {
            usage();
            return 2;
        }
    }
    return -1;
}

// The simulated races' figures: how the odds were drawn and the ticks read, the bands, the lanes.
void printTally(const racesim::Tally& tally, const racesim::Options& options)
{
    std::printf("%llu races, seed %llu: ", static_cast<unsigned long long>(tally.races),
                static_cast<unsigned long long>(options.seed));
    if (options.ratios) {
        const rules::PerHorse& r = *options.ratios;
        std::printf("the odds %d, %d, %d, %d, %d in every race;\n", r[0], r[1], r[2], r[3], r[4]);
    } else {
        std::printf("odds drawn as the game draws them at a random moment of the day;\n");
    }
    if (options.tickLatency == racesim::kAnyMoment)
        std::printf("every tick reads the clock at a random moment of its own.\n\n");
    else
        std::printf("ticks %u ms apart from another random moment, each read 0..%u ms late.\n\n",
                    racesim::kTickMilliseconds, options.tickLatency);
    std::printf("  ratio       horses   win chance (95%%)   mean payout of 1 (95%%)\n");
    // Ten bands of ten, from 1-10 to 91-100. The wider bands after them count the same horses
    // again, grouped differently, and the last one covers the whole range.
    for (int lo = 1; lo <= 91; lo += 10)
        printBand(tally, lo, lo + 9);
    std::printf("\n");
    printBand(tally, 1, 10);
    printBand(tally, 11, 50);
    printBand(tally, 51, 100);
    printBand(tally, 1, 100);

    // Held as a double so that the divisions below keep their fractions. The command line refuses
    // zero races, which would make them meaningless.
    const double races = static_cast<double>(tally.races);
    std::printf("\nwins by horse:");
    for (std::size_t h = 0; h < tally.laneWins.size(); ++h)
        std::printf("  %zu: %.2f%%", h + 1, 100.0 * static_cast<double>(tally.laneWins[h]) / races);
    std::printf("\nno winner on the first tick a horse reached the line (a tie at the front runs on): %.3f%%\n",
                100.0 * static_cast<double>(tally.tiesAtPost) / races);
    std::printf("race length: mean %.3f ticks, longest %u ticks; unfinished after %u ticks: %llu\n",
                static_cast<double>(tally.ticks) / races, tally.longest, racesim::kMaxTicks,
                static_cast<unsigned long long>(tally.unfinished));
}

int main(int argc, char** argv)
{
    Command command;
    if (const int status = readCommandLine(argc, argv, command); status >= 0)
        return status;
    racesim::Options& options = command.options;
    const unsigned cores = command.cores;

    // The same races are run twice with options that differ only in the thread count, which gives
    // both the speed comparison and a check that threading does not change the results.
    racesim::Tally single, every;
    options.threads = 1;
    const Seconds singleSeconds = secondsOf([&] { single = racesim::simulate(options); });
    options.threads = cores;
    // With one core a second run would repeat the first, so its time and, below, its tally are
    // reused. The final comparison then holds trivially.
    const Seconds everySeconds = cores > 1 ? secondsOf([&] { every = racesim::simulate(options); }) : singleSeconds;
    if (cores == 1)
        every = single;
    printTally(every, options);

    const double races = static_cast<double>(every.races);
    // Per thread means the wall-clock rate divided by the thread count: 8 million races a second
    // on 4 threads prints as 2 million.
    std::printf("races per second: %.0f on 1 thread, %.0f on %u threads (%.0f per thread); "
                "per processor second: %.0f and %.0f; same results: %s\n",
                races / singleSeconds.wall, races / everySeconds.wall, cores, races / everySeconds.wall / cores,
                races / singleSeconds.processor, races / everySeconds.processor, single == every ? "yes" : "NO");

    const HandicapCost cost = handicapCost();
    std::printf("handicaps of one field, per second: %.0f by the game's fast path (%.0f ns), %.0f by the exact "
                "path (%.2f us)\n",
                1e9 / cost.fast, cost.fast, 1e9 / cost.exact, cost.exact / 1000);

    // Written after the report, so a path that cannot be opened costs the file but not the printed
    // figures.
    if (command.csv != nullptr && !writeCsv(every, command.csv)) {
        std::fprintf(stderr, "racesim: cannot write %s\n", command.csv);
        return 1;
    }
    // Differing tallies make the program fail, so a script can detect them from the exit status
    // without reading the output.
    return single == every ? 0 : 1;
}
