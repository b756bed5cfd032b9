// A save file of any bytes: the store opens it or says why not, never crashes, and leaves a file
// that passes the integrity check and holds what the store shows once it says it saved.
#include <sqlite3.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>

#include "FuzzQuiet.h"
#include "runtime/KeyValueStore.h"

namespace {

namespace fs = std::filesystem;

const fs::path& Folder() {
    static const fs::path folder = [] {
        fs::path dir = fs::temp_directory_path() / ("truckload-fuzz-save-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        return dir;
    }();
    return folder;
}

std::string FirstValue(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    std::string out;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            if (const auto* text = sqlite3_column_text(statement, 0))
                out = reinterpret_cast<const char*>(text);
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QuietLog();
    std::error_code ec;
    fs::remove_all(Folder(), ec);
    fs::create_directories(Folder());
    const std::string path = (Folder() / "progress.db").string();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

    rt::SqliteStore::Options options;
    options.writer = rt::StoreWriterKind::Synchronous;
    try {
        rt::SqliteStore store(path, options);
        const auto before = store.All();
        store.SetInt("userNormalPassLevel", 7);
        if (store.Flush(1.0)) {
            if (FirstValue(path, "PRAGMA integrity_check") != "ok") __builtin_trap();
            if (FirstValue(path, "SELECT count(*) FROM kv") != std::to_string(store.All().size()))
                __builtin_trap();
        }
        (void)before;
    } catch (const std::runtime_error&) {
        // Unreadable or not a store: said so, file left alone.
    }
    return 0;
}
