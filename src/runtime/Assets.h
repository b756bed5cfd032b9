#pragma once
// Packaged assets under one asset root (shipped with the game, --assets DIR overrides).
//
// Asset paths are relative, '/'-separated, without "..", "." or empty segments and without a
// leading '/'; anything else is refused as an AssetError. A text asset "GameData/Level" is the
// first existing file of <root>/GameData/Level, <root>/GameData/Level.json,
// <root>/GameData/Level.txt. A prefab "Prefabs/Cubes/Sofa" is <root>/Prefabs/Cubes/Sofa.json.
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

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

// The packaged assets of one run: the asset root, the text loads in flight and the prefabs
// parsed so far. Each run has its own (see Runtime), rooted at the shipped assets until told
// otherwise; the static Assets reaches the running application's.
class AssetLibrary {
public:
    AssetLibrary();
    ~AssetLibrary();
    AssetLibrary(const AssetLibrary&) = delete;
    AssetLibrary& operator=(const AssetLibrary&) = delete;

    // Also clears the prefab cache (see ClearCache).
    void SetRoot(const std::string& directory);
    const std::string& Root() const { return root_; }
    // Throws AssetError naming the path when it is invalid or not found.
    std::string LoadText(const std::string& assetPath) const;
    bool Exists(const std::string& assetPath) const;
    std::shared_ptr<TextLoadOperation> LoadTextAsync(const std::string& assetPath);
    void UpdateAsync();
    // Parsed once and cached for the life of the library. Throws AssetError naming the path (and
    // the JSON position) on error.
    const Prefab& LoadPrefab(const std::string& assetPath);
    // Drops the cached prefabs: references LoadPrefab gave out before are no longer valid.
    void ClearCache();
    // File system path a text asset resolves to (empty when none exists).
    std::string ResolveText(const std::string& assetPath) const;

private:
    struct PendingLoad {
        std::shared_ptr<TextLoadOperation> operation;
        std::string assetPath;
    };
    std::string NotFound(const std::string& assetPath, const char* kind) const;

    std::string root_;
    std::vector<PendingLoad> pending_;
    std::map<std::string, std::unique_ptr<Prefab>> prefabs_;
};

// The running application's AssetLibrary.
class Assets {
public:
    static void SetRoot(const std::string& directory);
    static const std::string& Root();
    static std::string LoadText(const std::string& assetPath);
    static bool Exists(const std::string& assetPath);
    static std::shared_ptr<TextLoadOperation> LoadTextAsync(const std::string& assetPath);
    static void UpdateAsync();
    static const Prefab& LoadPrefab(const std::string& assetPath);
    static void ClearCache();
    static std::string ResolveText(const std::string& assetPath);
};

}  // namespace rt
