#pragma once
// What a piece template (a cover, a furniture model, a bonus piece) must carry for the puzzle to
// use it: one collision box on the piece layer, the one the piece measures its height by, with a
// positive height. Start-up checks every template before the first board.
#include "runtime/Prefab.h"

class PieceTemplateCheck {
public:
    static constexpr int kPieceLayer = 11;

    // Throws rt::AssetError naming the template's asset path and what is wrong.
    static void Validate(const rt::Prefab& prefab);
};
