#pragma once
// Renders a recipe (SoundRecipe.h) to mono samples in [-1, 1]: the layers summed, the sound's
// lowpass and echo applied, any DC removed, levelled to the recipe's loudness, and faded in over
// 2 ms and out over 10 ms so that no file starts or ends with a click. Deterministic: the same
// recipe gives the same samples on every run.
#include <vector>

#include "SoundRecipe.h"

namespace sounds {

// Throws RecipeError when the levelled sound would peak above -1 dBFS.
std::vector<float> Render(const Recipe& recipe, int rate);

}  // namespace sounds
