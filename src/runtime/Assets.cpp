#include "runtime/Assets.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "runtime/Prefab.h"

namespace rt {

namespace {

namespace fs = std::filesystem;

struct PendingLoad {
    std::shared_ptr<TextLoadOperation> operation;
    std::string assetPath;
};

struct AssetState {
    std::string root = TRUCKLOAD_DEFAULT_ASSETS;
    std::vector<PendingLoad> pending;
    std::map<std::string, std::unique_ptr<Prefab>> prefabs;
};

AssetState& State() {
    static AssetState state;
    return state;
}

// The path in quotes, with control characters spelled out so a message shows it whole.
std::string Quoted(const std::string& assetPath) {
    std::string out = "\"";
    for (unsigned char c : assetPath) {
        if (c >= 0x20) {
            out += static_cast<char>(c);
            continue;
        }
        const char digits[] = "0123456789abcdef";
        out += "\\x";
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out + "\"";
}

// Why an asset path is refused, or empty when it is a plain relative path inside the root.
std::string PathProblem(const std::string& assetPath) {
    if (assetPath.empty()) return "is empty";
    if (assetPath.front() == '/') return "is absolute";
    if (assetPath.find('\\') != std::string::npos) return "contains a backslash";
    if (assetPath.find('\0') != std::string::npos) return "contains a NUL character";
    std::size_t start = 0;
    while (true) {
        const std::size_t end = assetPath.find('/', start);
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
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

std::string ReadFile(const std::string& file, const std::string& assetPath) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in.good() && !in.eof())
        throw AssetError("cannot read asset " + Quoted(assetPath) + " (" + file + ")");
    return text.str();
}

std::string NotFound(const std::string& assetPath, const char* kind) {
    return std::string(kind) + " " + Quoted(assetPath) + " not found under the asset root " + State().root;
}

}  // namespace

void Assets::SetRoot(const std::string& directory) {
    State().root = directory;
    ClearCache();
}

const std::string& Assets::Root() {
    return State().root;
}

std::string Assets::ResolveText(const std::string& assetPath) {
    Validate(assetPath);
    const fs::path base = fs::path(State().root) / assetPath;
    for (const char* extension : {"", ".json", ".txt"}) {
        fs::path candidate = base;
        candidate += extension;
        if (IsFile(candidate)) return candidate.string();
    }
    return {};
}

bool Assets::Exists(const std::string& assetPath) {
    if (!PathProblem(assetPath).empty()) return false;
    return !ResolveText(assetPath).empty();
}

std::string Assets::LoadText(const std::string& assetPath) {
    const std::string file = ResolveText(assetPath);
    if (file.empty()) throw AssetError(NotFound(assetPath, "text asset"));
    return ReadFile(file, assetPath);
}

std::shared_ptr<TextLoadOperation> Assets::LoadTextAsync(const std::string& assetPath) {
    auto operation = std::make_shared<TextLoadOperation>();
    State().pending.push_back({operation, assetPath});
    return operation;
}

void Assets::UpdateAsync() {
    // Loads started from here on wait for the next frame's call.
    std::vector<PendingLoad> due;
    due.swap(State().pending);
    for (auto& [operation, assetPath] : due) {
        try {
            operation->text = LoadText(assetPath);
        } catch (const AssetError& error) {
            operation->failed = true;
            operation->error = error.what();
        }
        operation->isDone = true;
    }
}

const Prefab& Assets::LoadPrefab(const std::string& assetPath) {
    auto& prefabs = State().prefabs;
    if (auto it = prefabs.find(assetPath); it != prefabs.end()) return *it->second;
    Validate(assetPath);
    fs::path file = fs::path(State().root) / assetPath;
    file += ".json";
    if (!IsFile(file)) throw AssetError(NotFound(assetPath, "prefab"));
    auto prefab = std::make_unique<Prefab>(Prefab::FromText(ReadFile(file.string(), assetPath), assetPath));
    return *prefabs.emplace(assetPath, std::move(prefab)).first->second;
}

void Assets::ClearCache() {
    State().prefabs.clear();
}

}  // namespace rt
