#include "LevelParse.h"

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

}  // namespace

bool ConvertLevelSource(const std::string& dataPath, const std::string& savePath, std::ostream& out,
                        std::ostream& err) {
    // The converter appends, so it writes into a fresh file beside the target.
    const std::filesystem::path target(savePath);
    const std::filesystem::path draft(savePath + ".part");
    std::error_code ignored;
    std::filesystem::remove(draft, ignored);
    try {
        ParseLevelModel::ParseLevel(dataPath, draft.string());
        std::size_t count = LevelDataModel::ParseList(ReadFile(draft), dataPath).size();
        std::filesystem::rename(draft, target);
        out << "wrote " << count << " levels from " << dataPath << " to " << savePath << "\n";
        return true;
    } catch (const std::exception& error) {
        std::filesystem::remove(draft, ignored);
        err << "error: " << error.what() << "\n";
        return false;
    }
}

}  // namespace levels
