// truckload-sounds: synthesises the game's sounds from their recipes and checks the shipped files.
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "SoundBank.h"
#include "SoundRecipe.h"
#include "Wav.h"

namespace {

constexpr int kContentFault = 1;
constexpr int kUsageFault = 2;

struct Arguments {
    std::string command;
    std::vector<std::string> names;
    std::string recipes = TRUCKLOAD_SOUND_RECIPES;
    std::string folder = TRUCKLOAD_SOUND_DIR;
    bool help = false;
};

void PrintUsage(std::ostream& out) {
    out << "usage: truckload-sounds write [NAME...] [--recipes FILE] [--out DIR]\n"
           "       truckload-sounds check [--recipes FILE] [--out DIR]\n"
           "\n"
           "  write   renders the recipes (all, or the NAMEs given) into DIR/NAME.wav and prints\n"
           "          the length, peak, loudness and size of each\n"
           "  check   fails when a file in DIR is missing, is not what its recipe renders to, or\n"
           "          is made by no recipe\n"
           "  --recipes FILE   the recipes (default " TRUCKLOAD_SOUND_RECIPES
           ")\n"
           "  --out DIR        the sound folder (default " TRUCKLOAD_SOUND_DIR ")\n";
}

std::optional<Arguments> ReadArguments(const std::vector<std::string>& args, std::ostream& err) {
    Arguments parsed;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            parsed.help = true;
        } else if (arg == "--recipes" || arg == "--out") {
            if (i + 1 >= args.size()) {
                err << "error: " << arg << " needs a path\n";
                return std::nullopt;
            }
            (arg == "--recipes" ? parsed.recipes : parsed.folder) = args[++i];
        } else if (!arg.empty() && arg[0] == '-') {
            err << "error: unknown option " << arg << "\n";
            return std::nullopt;
        } else if (parsed.command.empty()) {
            parsed.command = arg;
        } else {
            parsed.names.push_back(arg);
        }
    }
    if (parsed.help) return parsed;
    if (parsed.command != "write" && parsed.command != "check") {
        err << (parsed.command.empty() ? "error: no command given\n"
                                       : "error: unknown command " + parsed.command + "\n");
        return std::nullopt;
    }
    if (parsed.command == "check" && !parsed.names.empty()) {
        err << "error: check takes no names\n";
        return std::nullopt;
    }
    return parsed;
}

void PrintTable(const std::vector<sounds::WrittenSound>& written) {
    std::printf("%-10s %8s %8s %10s %8s\n", "sound", "seconds", "peak dB", "loudest dB", "bytes");
    std::size_t total = 0;
    for (const auto& sound : written) {
        std::printf("%-10s %8.3f %8.1f %10.1f %8zu\n", sound.name.c_str(), sound.stats.seconds,
                    sound.stats.peakDb, sound.stats.loudnessDb, sound.bytes);
        total += sound.bytes;
    }
    std::printf("%zu files, %zu bytes\n", written.size(), total);
}

int Run(const Arguments& args) {
    const sounds::RecipeBook book = sounds::LoadRecipes(args.recipes);
    if (args.command == "write") {
        PrintTable(sounds::WriteSounds(book, args.folder, args.names));
        return 0;
    }
    const std::vector<std::string> problems = sounds::CheckSounds(book, args.folder);
    for (const std::string& problem : problems) std::cerr << "error: " << problem << "\n";
    if (!problems.empty()) {
        std::cerr << "regenerate the sounds with: truckload-sounds write --recipes " << args.recipes
                  << " --out " << args.folder << "\n";
        return kContentFault;
    }
    std::cout << book.recipes.size() << " sounds match their recipes\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const auto args = ReadArguments(std::vector<std::string>(argv + 1, argv + argc), std::cerr);
    if (!args) {
        PrintUsage(std::cerr);
        return kUsageFault;
    }
    if (args->help) {
        PrintUsage(std::cout);
        return 0;
    }
    try {
        return Run(*args);
    } catch (const std::exception& error) {
        std::cerr << "error: " << error.what() << "\n";
        return kContentFault;
    }
}
