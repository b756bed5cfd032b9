#pragma once
// The shipped sound files against their recipes: one "<clip>.wav" per recipe in one folder.
#include <string>
#include <vector>

#include "SoundRecipe.h"
#include "SoundStats.h"

namespace sounds {

// Rendering may differ from the shipped file by this many 16-bit steps (floating-point
// differences between compilers); a retuned recipe differs by far more.
constexpr int kShippedTolerance = 2;

struct WrittenSound {
    std::string name;
    std::string path;
    std::size_t bytes = 0;
    SoundStats stats;
};

std::string SoundPath(const std::string& folder, const std::string& name);

// Renders the recipes named in `names` (every recipe when empty) into `folder`. Throws
// RecipeError for an unknown name or a recipe that cannot be rendered.
std::vector<WrittenSound> WriteSounds(const RecipeBook& book, const std::string& folder,
                                      const std::vector<std::string>& names = {});

// One line per fault: a recipe without its file, a file that is not mono 16-bit PCM at the
// book's rate, a file that no longer matches its recipe, a ".wav" that no recipe makes.
std::vector<std::string> CheckSounds(const RecipeBook& book, const std::string& folder);

}  // namespace sounds
