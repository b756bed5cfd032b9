#pragma once
#include <string>
#include <vector>

struct GameClip {
    std::string name;
    double maxSeconds;
};

// Every clip the game plays, by the names its sound sources use; the frequent ones short, the
// jingle and the gift sounds longer.
inline const std::vector<GameClip> kGameClips = {
    {"gem0", 0.5},     {"gem1", 0.5},    {"gem2", 0.5},      {"gem3", 0.5},   {"brake", 0.5},
    {"button", 0.2},   {"close", 0.5},   {"completed", 2.0}, {"depart", 1.5}, {"drop", 0.5},
    {"flip", 0.3},     {"gift", 1.5},    {"gift02", 1.5},    {"next", 1.0},   {"shake", 0.5},
    {"window01", 0.5}, {"window02", 0.5}};
