/*
 * Turns the arguments after the program name into a CommandLine, or into an exit code when the run
 * ends before it starts. ReadCommandLine is the entry point for a main; it builds a Parser, which
 * walks the arguments once: each is tried as a switch without a value, then as a flag with one,
 * then, for the runner, as the script. Values pass through small converters that return the
 * converted value or throw UsageError, so a caller gets a complete result or none. The RunMode
 * decides which flags exist, the default reward and the usage text.
 */
#include "app/CommandLine.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <sstream>
#include <system_error>

#ifndef TRUCKLOAD_VERSION
// Stands in when the build passes no version, so that --version still has something to print.
#define TRUCKLOAD_VERSION "0.0.0"
#endif

namespace {

// Accepts text only when the whole of it is one number that fits T. std::from_chars takes no
// leading plus and skips no spaces, so "+5" needs the step below and " 5" yields nullopt.
template <class T>
std::optional<T> ParseInteger(const std::string& text) {
    T value{};
    const char* begin = text.data();
    const char* end = begin + text.size();
    if (begin != end && *begin == '+') ++begin;
    const auto [ptr, ec] = std::from_chars(begin, end, value);
    // The ptr test rejects trailing text: for "12px" from_chars reads 12 and stops at 'p'. A
    // number too large for T comes back as an error in ec, and "" or a lone "+" leaves begin equal
    // to end.
    if (begin == end || ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

std::string Quoted(const std::string& text) {
    return "'" + text + "'";
}

// The callers dereference their optional right after calling this, with no else branch, so it must
// keep throwing and never return.
[[noreturn]] void BadValue(const std::string& flag, const std::string& value, const std::string& expected) {
    throw UsageError(flag + ": bad value " + Quoted(value) + " (expected " + expected + ")");
}

std::string AssetsDir(const std::string& flag, const std::string& value) {
    std::error_code ec;
    // The error_code overload does not throw for a path that cannot be examined; such a path
    // counts as no directory and is reported as a usage error like the rest.
    if (value.empty() || !std::filesystem::is_directory(value, ec))
        throw UsageError(flag + ": no such directory " + Quoted(value));
    return value;
}

std::uint64_t Seed(const std::string& flag, const std::string& value) {
    // For an unsigned type from_chars takes no minus sign, so "-1" is refused instead of wrapping
    // round to a huge seed.
    const auto seed = ParseInteger<std::uint64_t>(value);
    if (!seed) BadValue(flag, value, "a non-negative integer");
    return *seed;
}

void Screen(const std::string& flag, const std::string& value, GameOptions& options) {
    constexpr int kMaxSide = 16384;
    // Splits at the first 'x': "720x1280" gives 720 and 1280, while "720x1280x2" leaves "1280x2"
    // for the height, which then fails to parse. A missing side, as in "x1280", is an empty string
    // and fails the same way.
    const auto x = value.find('x');
    if (x == std::string::npos) BadValue(flag, value, "WIDTHxHEIGHT, e.g. 720x1280");
    const auto width = ParseInteger<int>(value.substr(0, x));
    const auto height = ParseInteger<int>(value.substr(x + 1));
    // The two null tests must stay in front, since the range tests dereference both optionals. The
    // limit in the message is written out by hand and has to follow kMaxSide.
    if (!width || !height || *width < 1 || *height < 1 || *width > kMaxSide || *height > kMaxSide)
        BadValue(flag, value, "WIDTHxHEIGHT with sides from 1 to 16384, e.g. 720x1280");
    // Written only once both sides have passed, so a bad value never leaves one side changed.
    options.screenWidth = *width;
    options.screenHeight = *height;
}

AdFill Ads(const std::string& flag, const std::string& value) {
    const auto fill = TestAdService::ParseFill(value);
    if (!fill) BadValue(flag, value, "ready, loading or none");
    return *fill;
}

RewardOutcome Reward(const std::string& flag, const std::string& value) {
    const auto outcome = TestAdService::ParseOutcome(value);
    if (!outcome) BadValue(flag, value, "earned, skipped or player");
    return *outcome;
}

std::int64_t Frames(const std::string& flag, const std::string& value) {
    const auto frames = ParseInteger<std::int64_t>(value);
    // Zero is refused rather than read as "no limit"; having no limit is expressed by leaving the
    // flag out, which keeps CommandLine::frames empty.
    if (!frames || *frames < 1) BadValue(flag, value, "a positive integer");
    return *frames;
}

void ReadableFile(const std::string& path) {
    std::error_code ec;
    // Only regular files pass, so a directory or a named pipe is refused here; standard input is
    // chosen with "-", which does not reach this check.
    if (path.empty() || !std::filesystem::is_regular_file(path, ec))
        throw UsageError("script: no such file " + Quoted(path));
    // Existing is not the same as being readable: opening the file once finds missing permissions
    // now, before the run starts. The stream closes again on return.
    std::ifstream probe(path);
    if (!probe) throw UsageError("script: cannot read " + Quoted(path));
}

// A person playing decides each ad; the runner's videos end by themselves, earned.
RewardOutcome DefaultReward(RunMode mode) {
    return mode == RunMode::Game ? RewardOutcome::Player : RewardOutcome::Earned;
}

// Good for one Parse: results gather in result_, which is not reset. It keeps a reference to the
// argument vector, so the vector must outlive the parser.
class Parser {
public:
    Parser(const std::vector<std::string>& args, RunMode mode) : args_(args), mode_(mode) {
        // Set before any argument is read, so that a --reward on the command line overwrites it.
        result_.options.reward = DefaultReward(mode);
    }

    CommandLine Parse() {
        bool scriptGiven = false;
        // The index is a member because Value moves it on when a flag takes the next argument; the
        // loop's own increment then steps past that value.
        for (index_ = 0; index_ < args_.size(); ++index_) {
            const std::string& arg = args_[index_];
            if (Switch(arg)) continue;
            // The size test keeps a bare "--" out of Flag; it falls through to the
            // unknown-argument error in both modes.
            if (arg.size() > 2 && arg.rfind("--", 0) == 0) {
                Flag(arg);
            } else if (mode_ == RunMode::Sim && (arg == "-" || arg.rfind("-", 0) != 0)) {
                // A separate flag is needed because result_.script already starts as "-": the text
                // alone cannot tell an explicit "-" from no script at all.
                if (scriptGiven) throw UsageError("more than one script given: " + Quoted(arg));
                if (arg != "-") ReadableFile(arg);
                result_.script = arg;
                scriptGiven = true;
            } else {
                throw UsageError("unknown argument " + Quoted(arg));
            }
        }
        return result_;
    }

private:
    // The flags without a value; false when `arg` is none of the mode's.
    bool Switch(const std::string& arg) {
        // Matches whole arguments only, so "--stats=1" is no switch; it goes on to Flag, which
        // rejects it as unknown. Finding --help does not end the parse, so a wrong argument after
        // it still throws and the usage error wins.
        const bool game = mode_ == RunMode::Game;
        bool* flag = nullptr;
        if (arg == "--help" || arg == "-h") flag = &result_.help;
        if (arg == "--version") flag = &result_.version;
        if (arg == "--stats") flag = &result_.stats;
        if (arg == "--redraw-all") flag = &result_.redrawAll;
        if (game && arg == "--uncapped") flag = &result_.uncapped;
        if (game && arg == "--fullscreen") flag = &result_.fullscreen;
        if (game && arg == "--fps") flag = &result_.options.showFps;
        if (!game && arg == "--render") flag = &result_.render;
        if (!flag) return false;
        *flag = true;
        return true;
    }

    void Flag(const std::string& arg) {
        std::string flag = arg;
        std::optional<std::string> inlineValue;
        // Cuts at the first '=', so "--store=a=b.db" gives the flag "--store" and the value
        // "a=b.db". "--store=" gives a present but empty value, which is then refused, and does
        // not reach for the next argument.
        if (const auto eq = arg.find('='); eq != std::string::npos) {
            flag = arg.substr(0, eq);
            inlineValue = arg.substr(eq + 1);
        }
        GameOptions& o = result_.options;
        if (flag == "--assets") {
            // Value is called inside the branch that knows the flag, so an unknown flag is
            // reported as such and never consumes the argument after it.
            o.assetsDir = AssetsDir(flag, Value(flag, inlineValue));
        } else if (flag == "--store") {
            const std::string path = Value(flag, inlineValue);
            if (path.empty()) BadValue(flag, path, "a file path");
            o.storePath = path;
        } else if (flag == "--seed") {
            o.seed = Seed(flag, Value(flag, inlineValue));
        } else if (flag == "--screen") {
            Screen(flag, Value(flag, inlineValue), o);
        } else if (flag == "--ads") {
            o.ads = Ads(flag, Value(flag, inlineValue));
        } else if (flag == "--reward") {
            o.reward = Reward(flag, Value(flag, inlineValue));
        } else if (flag == "--frames" && mode_ == RunMode::Game) {
            result_.frames = Frames(flag, Value(flag, inlineValue));
        } else if (flag == "--screenshot" && mode_ == RunMode::Game) {
            result_.screenshot = Value(flag, inlineValue);
            if (result_.screenshot.empty()) BadValue(flag, result_.screenshot, "a file path");
        } else {
            throw UsageError("unknown flag " + Quoted(flag));
        }
    }

    std::string Value(const std::string& flag, const std::optional<std::string>& inlineValue) {
        // An inline value wins and leaves the index alone. Otherwise the next argument is taken as
        // it stands, dash or not: "--seed -1" is reported as a bad value, not as a missing one.
        if (inlineValue) return *inlineValue;
        if (index_ + 1 >= args_.size()) throw UsageError(flag + ": missing value");
        return args_[++index_];
    }

    const std::vector<std::string>& args_;
    RunMode mode_;
    std::size_t index_ = 0;
    CommandLine result_;
};

}  // namespace

const char* ProgramName(RunMode mode) {
    return mode == RunMode::Game ? "truckload" : "truckload-sim";
}

// This text is kept by hand beside the parser: a flag or default changed in Switch, Flag or
// GameOptions has to be changed here too, in the synopsis as well as in the list.
std::string CommandLineUsage(RunMode mode) {
    std::ostringstream out;
    out << "usage: " << ProgramName(mode)
        << " [--assets DIR] [--store FILE] [--seed N] [--screen WxH] [--ads ready|loading|none]"
           " [--reward earned|skipped|player]";
    if (mode == RunMode::Game)
        out << " [--frames N] [--screenshot FILE] [--stats] [--uncapped] [--fullscreen] [--fps] [--redraw-all]";
    else
        out << " [--render] [--stats] [--redraw-all] [SCRIPT | -]";
    out << "\n\n"
           "  --assets DIR     asset root (default: the shipped assets)\n";
    if (mode == RunMode::Game)
        out << "  --store FILE     save file (default: the player's save in the user data folder)\n";
    else
        out << "  --store FILE     SQLite store to use and keep (default: a fresh in-memory store)\n";
    out << "  --seed N         random seed (default: 1)\n"
           "  --screen WxH     screen size in pixels (default: 720x1280)\n"
           "  --ads MODE       test ads: ready, loading or none (default: ready)\n"
           "  --reward MODE    rewarded videos end earned or skipped by themselves, or the player\n"
           "                   watches or skips each and closes each interstitial: player\n";
    out << (mode == RunMode::Game ? "                   (default: player)\n"
                                  : "                   (default: earned)\n");
    if (mode == RunMode::Game)
        out << "  --frames N       stop after N frames (default: run until the window closes)\n"
               "  --screenshot F   write the last frame to the PNG file F\n"
               "  --stats          print start-up, frame times and peak memory as JSON at exit\n"
               "  --uncapped       draw frames as fast as they come instead of 30 a second\n"
               "  --fullscreen     fill the display\n"
               "  --fps            show the frame time and rate from the start (F shows and hides it)\n"
               "  --redraw-all     draw all of every frame (by default only what changed is drawn\n"
               "                   again where the window keeps its last frame)\n";
    else
        out << "  --render         draw every frame offscreen at the screen size (for 'screenshot FILE')\n"
               "  --stats          print start-up, frame times and peak memory as JSON at the end\n"
               "  --redraw-all     with --render, draw all of every frame rather than what changed\n"
               "  SCRIPT           scenario script to run; '-' or nothing reads standard input\n";
    out << "  --version        print the version\n"
           "  --help           show this help\n";
    return out.str();
}

std::string VersionText(RunMode mode) {
    return std::string(ProgramName(mode)) + " " + TRUCKLOAD_VERSION;
}

CommandLine ParseCommandLine(const std::vector<std::string>& args, RunMode mode) {
    return Parser(args, mode).Parse();
}

std::optional<int> ReadCommandLine(int argc, char** argv, RunMode mode, CommandLine& commandLine) {
    // Needs argc to be at least 1, since the range begins after the program name.
    const std::vector<std::string> args(argv + 1, argv + argc);
    try {
        // The assignment happens only when parsing succeeds; after a UsageError the caller's
        // commandLine is as it was passed in.
        commandLine = ParseCommandLine(args, mode);
    } catch (const UsageError& e) {
        std::cerr << ProgramName(mode) << ": " << e.what() << "\n\n" << CommandLineUsage(mode);
        return kExitUsage;
    }
    // Help is tested first, so --help together with --version prints only the usage.
    if (commandLine.help) {
        std::cout << CommandLineUsage(mode);
        return kExitOk;
    }
    if (commandLine.version) {
        std::cout << VersionText(mode) << '\n';
        return kExitOk;
    }
    return std::nullopt;
}
