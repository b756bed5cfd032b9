// truckload-sounds: synthesises the game's sounds from their recipes and checks the shipped files.
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "SoundBank.h"
#include "SoundRecipe.h"
#include "ToolArguments.h"

namespace {

// Both macros must expand to string literals, because they are joined with the text around them at
// compile time.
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

// Any command other than "write" runs the check, so this relies on the syntax table in main
// listing just those two. A RecipeError from LoadRecipes is not caught here and passes to the
// caller.
int Run(const tools::ToolArguments& args) {
    const std::string recipes = tools::OptionOr(args, "--recipes", TRUCKLOAD_SOUND_RECIPES);
    const std::string folder = tools::OptionOr(args, "--out", TRUCKLOAD_SOUND_DIR);
    const sounds::RecipeBook book = sounds::LoadRecipes(recipes);
    if (args.command == "write") {
        // Without operands the list of names is empty, which by the usage text means every recipe.
        PrintTable(sounds::WriteSounds(book, folder, args.operands));
        return 0;
    }
    // Each problem is printed before the exit code is chosen, so one run shows them all. The hint
    // then repeats the recipe file and folder in use, not the defaults.
    const std::vector<std::string> problems = sounds::CheckSounds(book, folder);
    for (const std::string& problem : problems) std::cerr << "error: " << problem << "\n";
    if (!problems.empty()) {
        std::cerr << "regenerate the sounds with: truckload-sounds write --recipes " << recipes << " --out "
                  << folder << "\n";
        return tools::kContentFault;
    }
    std::cout << book.recipes.size() << " sounds match their recipes\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // In line with the usage text, nullopt lets write take any number of names and 0 lets check
    // take none.
    const tools::ToolSyntax syntax{{{"write", std::nullopt}, {"check", 0}},
                                   {{"--recipes", "a file"}, {"--out", "a directory"}}};
    return tools::RunTool(argc, argv, syntax, PrintUsage, Run);
}
