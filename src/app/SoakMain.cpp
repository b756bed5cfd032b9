// truckload-soak: a bot plays LEVELS levels of the shipped content through the scenario runner,
// headless in virtual time, checking the board after every move at rest, and prints at intervals
// how long it has run, how many moves it has made and the process's resident memory. It fails on
// the first broken check, and when resident memory grows by more than the limit after warming up.
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "app/ScenarioRunner.h"
#include "app/ScenarioSoak.h"

namespace {

struct SoakOptions {
    int levels = 0;
    std::uint32_t seed = 20240611u;
    int every = 500;
    long growthLimitKb = 4 * 1024;
};

void PrintUsage(std::ostream& out) {
    out << "usage: truckload-soak LEVELS [--seed N] [--every N] [--growth-limit KB]\n"
           "\n"
           "  LEVELS            levels to play (at least 1)\n"
           "  --seed N          the bot's random seed (default 20240611)\n"
           "  --every N         print the figures every N levels (default 500)\n"
           "  --growth-limit KB most resident memory may grow after the first tenth of the levels\n"
           "                    (default 4096)\n";
}

// The range is checked while the value is still a long long, before it is narrowed. Text left over
// after the digits, as in "10k", gives nothing.
std::optional<long> Number(const std::string& text, long low, long high) {
    long long value = 0;
    const char* end = text.data() + text.size();
    const auto [last, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || last != end || value < low || value > high) return std::nullopt;
    return static_cast<long>(value);
}

// Nothing on a wrong line (the reason is on stderr).
std::optional<SoakOptions> ReadOptions(const std::vector<std::string>& args) {
    SoakOptions options;
    bool levelsGiven = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool takesValue = arg == "--seed" || arg == "--every" || arg == "--growth-limit";
        // Checked once for all three options, so args[++i] below cannot run past the end.
        if (takesValue && i + 1 >= args.size()) {
            std::cerr << "truckload-soak: " << arg << " needs a number\n";
            return std::nullopt;
        }
        std::optional<long> value;
        if (arg == "--seed") {
            // `arg` still refers to the option after ++i, so a bad value is reported by the
            // option's name: "--every 0" complains about '--every'.
            value = Number(args[++i], 0, 4294967295L);
            if (value) options.seed = static_cast<std::uint32_t>(*value);
        } else if (arg == "--every") {
            value = Number(args[++i], 1, 1000000000L);
            if (value) options.every = static_cast<int>(*value);
        } else if (arg == "--growth-limit") {
            value = Number(args[++i], 0, 1000000000L);
            if (value) options.growthLimitKb = *value;
        } else if (!levelsGiven && !arg.empty() && arg[0] != '-') {
            value = Number(arg, 1, 1000000000L);
            if (value) options.levels = static_cast<int>(*value);
            levelsGiven = true;
        }
        // Also reached by an unknown option and by a second level count, since neither sets
        // `value`.
        if (!value) {
            std::cerr << "truckload-soak: unexpected or malformed '" << arg << "'\n";
            return std::nullopt;
        }
    }
    if (!levelsGiven) {
        std::cerr << "truckload-soak: LEVELS is missing\n";
        return std::nullopt;
    }
    return options;
}

// The clock starts when this is constructed and the heading is printed then, so it has to exist
// before the first row.
class Figures {
public:
    Figures() : start_(std::chrono::steady_clock::now()) {
        std::printf("%8s %10s %10s %10s %12s\n", "levels", "seconds", "moves", "checks", "resident kB");
    }

    // Returns the very reading it printed, so that the caller's comparisons agree with the table.
    long Print(const ScenarioSoak::Counts& counts) const {
        const long resident = ResidentKb();
        std::printf("%8d %10.1f %10lld %10lld %12ld\n", counts.levels, Seconds(),
                    static_cast<long long>(counts.moves), static_cast<long long>(counts.checks), resident);
        // Without the flush, rows could sit in the buffer for a long time when the output is a
        // pipe or a file.
        std::fflush(stdout);
        return resident;
    }

    double Seconds() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    }

private:
    std::chrono::steady_clock::time_point start_;
};

// Plays until the wanted number of levels or the first fault, then compares memory at the end with
// memory after the warm-up. Returns 1 for a fault or too much growth, otherwise 0.
int Soak(const SoakOptions& options) {
    std::printf("truckload-soak: %d levels, seed %u, figures every %d levels\n", options.levels, options.seed,
                options.every);
    ScenarioRunner runner;
    ScenarioSoak soak(runner, options.seed);
    Figures figures;
    if (!soak.Start()) {
        std::cerr << "truckload-soak: " << soak.Fault() << '\n';
        return 1;
    }
    // 1000 levels warm up for 100. Fewer than 10 would divide to 0, so at least one level is
    // taken, which also never exceeds the total.
    const int warmUp = std::max(1, options.levels / 10);
    // Stands in as the baseline until the warm-up level is reached, where the loop replaces it.
    long residentAfterWarmUp = figures.Print(soak.Progress());
    long peak = residentAfterWarmUp;
    while (soak.Progress().levels < options.levels) {
        if (!soak.PlayLevel()) {
            figures.Print(soak.Progress());
            // The count holds levels already left, so one more is the level being played, or the
            // one whose start check just failed.
            std::cerr << "truckload-soak: level " << soak.Progress().levels + 1 << ": " << soak.Fault() << '\n';
            return 1;
        }
        const int levels = soak.Progress().levels;
        // One condition for all three reasons, so a level that meets several gets a single row.
        // With 1000 levels and the default interval, rows follow at 100, 500 and 1000.
        if (levels % options.every == 0 || levels == warmUp || levels == options.levels) {
            const long resident = figures.Print(soak.Progress());
            if (levels == warmUp) residentAfterWarmUp = resident;
            // Sampled at printed rows only, so a rise and fall between two rows does not show in
            // the peak.
            if (levels >= warmUp) peak = std::max(peak, resident);
        }
    }
    const long end = ResidentKb();
    // Negative when memory has shrunk since the warm-up, which is why the summary prints it with a
    // sign.
    const long growth = end - residentAfterWarmUp;
    std::printf(
        "truckload-soak: %d levels in %.1f s, %lld moves, %lld boards checked at rest, no fault; resident "
        "memory %ld kB after %d levels, %ld kB at the end (%+ld kB), at most %ld kB\n",
        soak.Progress().levels, figures.Seconds(), static_cast<long long>(soak.Progress().moves),
        static_cast<long long>(soak.Progress().checks), residentAfterWarmUp, warmUp, end, growth, peak);
    // Growth equal to the limit still passes: by default 4096 kB is accepted and 4097 kB fails.
    // The peak plays no part in this.
    if (growth > options.growthLimitKb) {
        std::cerr << "truckload-soak: resident memory grew " << growth << " kB after level " << warmUp
                  << ", more than " << options.growthLimitKb << " kB\n";
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    // Help is looked for before the options are read, so it wins even on a line that is otherwise
    // malformed.
    for (const std::string& arg : args) {
        if (arg == "--help" || arg == "-h") {
            PrintUsage(std::cout);
            return 0;
        }
    }
    const std::optional<SoakOptions> options = ReadOptions(args);
    if (!options) {
        PrintUsage(std::cerr);
        // A wrong command line exits with 2, apart from the 1 of a failed run.
        return 2;
    }
    try {
        // The runner is built inside this call, so an exception from its setup also ends in the
        // handler below.
        return Soak(*options);
    } catch (const std::exception& e) {
        std::cerr << "truckload-soak: " << e.what() << '\n';
        return 1;
    }
}
