/*
 * Turns relative asset paths into text or parsed prefabs read from below a root directory. Paths
 * are judged by their spelling before the disk is searched, and a load that is refused or finds no
 * file raises AssetError. Text is read afresh on each load, while prefabs are kept by path. An
 * asynchronous load is only a queued request: UpdateAsync later makes the ordinary blocking read
 * and puts the text or the error in the shared operation. The static functions at the end forward
 * to the current runtime's library.
 */
#include "runtime/Assets.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "runtime/Prefab.h"
#include "runtime/Runtime.h"

namespace rt {

namespace {

namespace fs = std::filesystem;

// The path in quotes, with control characters spelled out so a message shows it whole.
std::string Quoted(const std::string& assetPath) {
    std::string out = "\"";
    // Unsigned, so bytes from 0x80 up, as in UTF-8 names, do not turn negative and get escaped as
    // control characters.
    for (unsigned char c : assetPath) {
        if (c >= 0x20) {
            out += static_cast<char>(c);
            continue;
        }
        const char digits[] = "0123456789abcdef";
        out += "\\x";
        // The high four bits give the first digit and the low four the second: a newline, 0x0a,
        // becomes \x0a.
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out + "\"";
}

// Why an asset path is refused, or empty when it is a plain relative path inside the root.
std::string PathProblem(const std::string& assetPath) {
    // Must come first, since front() may not be called on an empty string.
    if (assetPath.empty()) return "is empty";
    if (assetPath.front() == '/') return "is absolute";
    if (assetPath.find('\\') != std::string::npos) return "contains a backslash";
    if (assetPath.find('\0') != std::string::npos) return "contains a NUL character";
    std::size_t start = 0;
    while (true) {
        const std::size_t end = assetPath.find('/', start);
        // For the last segment end is npos, and substr cuts the oversized length to what is left.
        // "a//b" and "a/" both yield an empty segment and are refused.
        const std::string segment = assetPath.substr(start, end - start);
        if (segment.empty()) return "has an empty segment";
        if (segment == "." || segment == "..") return "has a \"" + segment + "\" segment";
        if (end == std::string::npos) return {};
        start = end + 1;
    }
}

void Validate(const std::string& assetPath) {
    if (std::string problem = PathProblem(assetPath); !problem.empty())
        throw AssetError("invalid asset path " + Quoted(assetPath) + ": it " + problem);
}

bool IsFile(const fs::path& path) {
    // With an error code, a file system error reads as "not a file" instead of throwing.
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

std::string ReadFile(const std::string& file, const std::string& assetPath) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // Catches a file that could not be opened. An empty file sets the fail bit on text, not on in,
    // and so returns an empty string.
    if (!in.good() && !in.eof())
        throw AssetError("cannot read asset " + Quoted(assetPath) + " (" + file + ")");
    return text.str();
}

AssetLibrary& Current() {
    return Runtime::Current().assets;
}

}  // namespace

// --- AssetLibrary ------------------------------------------------------------------------------

AssetLibrary::AssetLibrary() : root_(TRUCKLOAD_DEFAULT_ASSETS) {}

// Defined here, where Prefab is a complete type; the header only declares it, and the cache's
// unique_ptrs need the full type to delete.
AssetLibrary::~AssetLibrary() = default;

std::string AssetLibrary::NotFound(const std::string& assetPath, const char* kind) const {
    return std::string(kind) + " " + Quoted(assetPath) + " not found under the asset root " + root_;
}

void AssetLibrary::SetRoot(const std::string& directory) {
    root_ = directory;
    // Cache keys do not include the root, so prefabs from the old root would otherwise answer for
    // the new one.
    ClearCache();
}

std::string AssetLibrary::ResolveText(const std::string& assetPath) const {
    Validate(assetPath);
    const fs::path base = fs::path(root_) / assetPath;
    for (const char* extension : {"", ".json", ".txt"}) {
        fs::path candidate = base;
        // Appends to the whole name, so "Level.1" is tried as "Level.1.json" and keeps its own
        // dot. The bare name is tried first and wins.
        candidate += extension;
        if (IsFile(candidate)) return candidate.string();
    }
    return {};
}

bool AssetLibrary::Exists(const std::string& assetPath) const {
    // Needed because ResolveText throws on an invalid path, while this method answers false.
    if (!PathProblem(assetPath).empty()) return false;
    return !ResolveText(assetPath).empty();
}

std::string AssetLibrary::LoadText(const std::string& assetPath) const {
    const std::string file = ResolveText(assetPath);
    if (file.empty()) throw AssetError(NotFound(assetPath, "text asset"));
    return ReadFile(file, assetPath);
}

std::shared_ptr<TextLoadOperation> AssetLibrary::LoadTextAsync(const std::string& assetPath) {
    auto operation = std::make_shared<TextLoadOperation>();
    // Nothing is checked yet: a bad path shows up later as a failed operation, and the root that
    // counts is the one set when UpdateAsync runs.
    pending_.push_back({operation, assetPath});
    return operation;
}

void AssetLibrary::UpdateAsync() {
    // Loads started from here on wait for the next frame's call.
    std::vector<PendingLoad> due;
    due.swap(pending_);
    for (auto& [operation, assetPath] : due) {
        try {
            operation->text = LoadText(assetPath);
        } catch (const AssetError& error) {
            operation->failed = true;
            operation->error = error.what();
        }
        // Set last, on success and failure alike; each request is tried once and not queued again.
        operation->isDone = true;
    }
}

const Prefab& AssetLibrary::LoadPrefab(const std::string& assetPath) {
    // A hit skips validation, as only paths that passed it are ever stored.
    if (auto it = prefabs_.find(assetPath); it != prefabs_.end()) return *it->second;
    Validate(assetPath);
    fs::path file = fs::path(root_) / assetPath;
    // Only this extension is tried, so the path is given without it.
    file += ".json";
    if (!IsFile(file)) throw AssetError(NotFound(assetPath, "prefab"));
    auto prefab = std::make_unique<Prefab>(Prefab::FromText(ReadFile(file.string(), assetPath), assetPath));
    // The map holds pointers, so references given out stay valid as it grows. If reading or
    // parsing throws, nothing is stored and the next call tries again.
    return *prefabs_.emplace(assetPath, std::move(prefab)).first->second;
}

void AssetLibrary::ClearCache() {
    prefabs_.clear();
}

// --- Assets ------------------------------------------------------------------------------------

void Assets::SetRoot(const std::string& directory) {
    Current().SetRoot(directory);
}
const std::string& Assets::Root() {
    return Current().Root();
}
std::string Assets::LoadText(const std::string& assetPath) {
    return Current().LoadText(assetPath);
}
bool Assets::Exists(const std::string& assetPath) {
    return Current().Exists(assetPath);
}
std::shared_ptr<TextLoadOperation> Assets::LoadTextAsync(const std::string& assetPath) {
    return Current().LoadTextAsync(assetPath);
}
void Assets::UpdateAsync() {
    Current().UpdateAsync();
}
const Prefab& Assets::LoadPrefab(const std::string& assetPath) {
    // The reference belongs to the library that is current now and ends with that library's cache.
    return Current().LoadPrefab(assetPath);
}
void Assets::ClearCache() {
    Current().ClearCache();
}
std::string Assets::ResolveText(const std::string& assetPath) {
    return Current().ResolveText(assetPath);
}

}  // namespace rt
