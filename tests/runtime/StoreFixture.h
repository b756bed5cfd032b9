#pragma once
// Scratch folders, captured error lines and byte-level file helpers of the store tests.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/Log.h"

namespace store_test {

namespace fs = std::filesystem;

// A scratch folder of its own, open to every user (some cases run as an unprivileged one), gone
// with everything in it at the end, whatever permissions a case left behind.
class TempDir {
public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "truckload-store-XXXXXX").string();
        path_ = mkdtemp(pattern.data());
        chmod(path_.c_str(), 0777);
    }
    ~TempDir() {
        std::error_code ec;
        fs::permissions(path_, fs::perms::all, ec);
        for (const auto& entry : fs::recursive_directory_iterator(path_, ec))
            fs::permissions(entry.path(), fs::perms::all, ec);
        fs::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string File(const std::string& name) const { return (path_ / name).string(); }
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
};

// Collects error lines for the lifetime of the object.
class ErrorCapture {
public:
    ErrorCapture() {
        rt::Log::SetSink([this](rt::LogLevel level, std::string_view message) {
            if (level == rt::LogLevel::Error) errors.emplace_back(message);
        });
    }
    ~ErrorCapture() { rt::Log::SetSink(nullptr); }
    ErrorCapture(const ErrorCapture&) = delete;
    ErrorCapture& operator=(const ErrorCapture&) = delete;
    std::vector<std::string> errors;
};

inline std::string ReadBytes(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

inline void WriteBytes(const std::string& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// Every file moved aside, companions included.
inline std::vector<fs::path> AsideFiles(const fs::path& dir) {
    std::vector<fs::path> out;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().filename().string().find(".corrupt-") != std::string::npos)
            out.push_back(entry.path());
    return out;
}

// The database files moved aside, without the companions that travel with them.
inline std::vector<fs::path> AsideSaves(const fs::path& dir) {
    std::vector<fs::path> out;
    for (const fs::path& file : AsideFiles(dir)) {
        const std::string name = file.filename().string();
        if (!name.ends_with("-wal") && !name.ends_with("-shm") && !name.ends_with("-journal"))
            out.push_back(file);
    }
    return out;
}

}  // namespace store_test
