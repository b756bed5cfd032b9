/*
 * Converts level source text into a draft file, reads the draft back as a level list, and only
 * then renames it over the target. The order is what protects the old file, since an exception at
 * any step before the rename leaves it untouched. The handler then removes the draft and reports
 * the error.
 */
#include "LevelParse.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "progress/LevelDataModel.h"
#include "progress/ParseLevelModel.h"

namespace levels {

namespace {

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error(path.string() + ": cannot be read back");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A new, empty file of our own beside the target (the converter appends, and a rename within
// one folder replaces the target whole), with the permissions the target has or would get.
std::filesystem::path CreateDraft(const std::string& savePath) {
    // mkstemp fills in the six X characters in place, so `pattern` must be writable and afterwards
    // holds the real path.
    std::string pattern = savePath + ".part-XXXXXX";
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0)
        throw std::runtime_error(savePath + ": cannot create a file beside it: " + std::strerror(errno));
    ::close(fd);
    std::error_code ec;
    // mkstemp creates the file for its owner alone, so the permissions are set here; the rename
    // would otherwise pass the narrow ones on to the target.
    const std::filesystem::file_status target = std::filesystem::status(savePath, ec);
    if (std::filesystem::exists(target)) {
        std::filesystem::permissions(pattern, target.permissions(), ec);
    } else {
        // umask can be read only by setting it, so it is put back at once. A mask of 022 gives
        // 0666 & ~022, that is 0644.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::chmod(pattern.c_str(), 0666 & ~mask);
    }
    return pattern;
}

}  // namespace

bool ConvertLevelSource(const std::string& dataPath, const std::string& savePath, std::ostream& out,
                        std::ostream& err) {
    const std::filesystem::path target(savePath);
    std::filesystem::path draft;
    std::error_code ignored;
    try {
        draft = CreateDraft(savePath);
        ParseLevelModel::ParseLevel(dataPath, draft.string());
        std::size_t count = LevelDataModel::ParseList(ReadFile(draft), dataPath).size();
        std::filesystem::rename(draft, target);
        out << "wrote " << count << " levels from " << dataPath << " to " << savePath << "\n";
        return true;
    } catch (const std::exception& error) {
        // The draft path is empty when CreateDraft threw, and there is nothing to remove. The
        // error code overload keeps a failed removal from throwing and hiding the first error.
        if (!draft.empty()) std::filesystem::remove(draft, ignored);
        err << "error: " << error.what() << "\n";
        return false;
    }
}

}  // namespace levels
