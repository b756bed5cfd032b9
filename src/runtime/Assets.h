#pragma once
// Packaged assets under one asset root (shipped with the game, --assets DIR overrides).
//
// Asset paths are relative, '/'-separated, without "..", "." or empty segments and without a
// leading '/'; anything else is refused as an AssetError. A text asset "GameData/Level" is the
// first existing file of <root>/GameData/Level, <root>/GameData/Level.json,
// <root>/GameData/Level.txt. A prefab "Prefabs/Cubes/Sofa" is <root>/Prefabs/Cubes/Sofa.json.
#include <memory>
#include <stdexcept>
#include <string>

namespace rt {

class AssetError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Completes on a later frame than the one that started it (Assets::UpdateAsync is called once
// per frame by the application loop).
struct TextLoadOperation {
    bool isDone = false;
    bool failed = false;
    std::string text;
    std::string error;
};

class Prefab;

class Assets {
public:
    // Also clears the prefab cache (see ClearCache).
    static void SetRoot(const std::string& directory);
    static const std::string& Root();
    // Throws AssetError naming the path when it is invalid or not found.
    static std::string LoadText(const std::string& assetPath);
    static bool Exists(const std::string& assetPath);
    static std::shared_ptr<TextLoadOperation> LoadTextAsync(const std::string& assetPath);
    static void UpdateAsync();
    // Parsed once and cached. Throws AssetError naming the path (and the JSON position) on error.
    static const Prefab& LoadPrefab(const std::string& assetPath);
    // Drops the cached prefabs: references LoadPrefab gave out before are no longer valid.
    static void ClearCache();
    // File system path a text asset resolves to (empty when none exists).
    static std::string ResolveText(const std::string& assetPath);
};

}  // namespace rt
