// The save file as a player meets it: files that read but cannot be written, damage the quick
// check misses, locks, a second game on the same save.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "StoreFixture.h"
#include "runtime/KeyValueStore.h"
#include "runtime/Log.h"

namespace fs = std::filesystem;

namespace {

// Serves as both user and group id in InChild. It must not be 0, since root passes the permission
// checks these tests depend on.
constexpr uid_t kNobody = 65534;

using store_test::AsideSaves;
using store_test::ErrorCapture;
using store_test::ReadBytes;
using store_test::TempDir;
using store_test::WriteBytes;

using Values = std::map<std::string, rt::StoreValue>;

// Holds integers, strings and a float so that the three setters are all used. Values are compared
// exactly, which works for the float because 0.5 has an exact binary form.
const Values kProgress = {{"userNormalPassLevel", 12},
                          {"userBonusPassLevel", 1},
                          {"userKeyCount", 2},
                          {"userMoneyCount", 540},
                          {"userUnlockFurnitureList", std::string("[0,1,2,3,7]")},
                          {"userUnlockCarSkinList", std::string("[0,2]")},
                          {"isOpenSound", std::string("True")},
                          {"volume", 0.5f}};

rt::SqliteStore::Options Synchronous() {
    rt::SqliteStore::Options options;
    options.writer = rt::StoreWriterKind::Synchronous;
    return options;
}

// The store is closed on return, so callers may damage, copy or chmod the file straight away
// without a Flush.
void WriteProgress(const std::string& path, const Values& values = kProgress) {
    rt::SqliteStore store(path, Synchronous());
    for (const auto& [key, value] : values) {
        if (const auto* i = std::get_if<std::int32_t>(&value))
            store.SetInt(key, *i);
        else if (const auto* f = std::get_if<float>(&value))
            store.SetFloat(key, *f);
        else
            store.SetString(key, std::get<std::string>(value));
    }
}

// A map makes the comparison with kProgress independent of the order in which All lists the keys.
Values Contents(const rt::KeyValueStore& store) {
    Values out;
    for (auto& [key, value] : store.All()) out.emplace(key, value);
    return out;
}

// Runs SQL on a connection of its own; returns the first column of the first row, or the error.
std::string Sql(const std::string& path, const std::string& sql) {
    // Without the create flag a missing file yields an error instead of a new empty database. A
    // write-protected file is still opened, for reading.
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    std::string out;
    // The lambda captures nothing, so it converts to the C callback SQLite wants, and the result
    // travels through the target pointer. Returning 0 lets the query go on; a NULL or empty value
    // leaves the text open for a later row.
    auto first = [](void* target, int, char** values, char**) {
        auto& text = *static_cast<std::string*>(target);
        if (text.empty() && values[0]) text = values[0];
        return 0;
    };
    char* error = nullptr;
    if (sqlite3_exec(db, sql.c_str(), first, &out, &error) != SQLITE_OK) out = std::string("error: ") + error;
    // The message is allocated by SQLite and has to be released with its own function, which
    // accepts null.
    sqlite3_free(error);
    sqlite3_close(db);
    return out;
}

// Another program holding a write transaction on the file until Release or the end of scope.
class WriteLock {
public:
    explicit WriteLock(const std::string& path) {
        sqlite3_open(path.c_str(), &db_);
        // IMMEDIATE takes the write lock at once, without changing any data. A plain BEGIN would
        // wait for the first write and block nobody.
        held_ = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~WriteLock() { Release(); }
    WriteLock(const WriteLock&) = delete;
    WriteLock& operator=(const WriteLock&) = delete;
    // Tells whether the lock was obtained at construction; Release does not change the answer.
    bool Held() const { return held_; }
    void Release() {
        // Makes a second call harmless, so the destructor can follow an explicit Release.
        if (!db_) return;
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db_);
        db_ = nullptr;
    }

private:
    sqlite3* db_ = nullptr;
    bool held_ = false;
};

// A save with the progress in a folder of its own that is then made read-only.
std::string SaveInAReadOnlyFolder(const TempDir& dir,
                                  const std::function<void(const std::string&)>& alter = {}) {
    const fs::path folder = dir.Path() / "saves";
    fs::create_directory(folder);
    const std::string path = (folder / "progress.db").string();
    WriteProgress(path);
    // The alteration has to come before the folder is closed, as it may open the database and
    // rewrite the file.
    if (alter) alter(path);
    // The file itself stays writable for everyone, so the folder is the sole obstacle: SQLite
    // cannot create its companion files there.
    chmod(path.c_str(), 0666);
    chmod(folder.c_str(), 0555);
    return path;
}

// Root means no change of user: the child keeps the identity of whoever runs the tests.
enum class As { Root, Unprivileged };

// Runs `body` in a child process, as an unprivileged user when asked (root reads and writes
// through any permission bits), stopped after `seconds`; returns what the body reported as
// wrong, "" when all was well.
std::string InChild(As who, const std::function<std::string()>& body, unsigned seconds = 60) {
    // The pipe carries the problem text back, because a gtest failure recorded in the child would
    // be lost to the parent's results.
    int fds[2];
    if (pipe(fds) != 0) return "no pipe";
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        // The default action of SIGALRM ends the process even if the body is stuck in a loop, and
        // that closes the pipe the parent is reading.
        alarm(seconds);
        // The group goes first, since a process that has given up root may no longer change it.
        // When the tests already run without root, no switch is needed.
        if (who == As::Unprivileged && geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0))
            _exit(3);
        std::string problem;
        // An exception must not leave the child's branch, or the forked copy would carry on with
        // the test run.
        try {
            problem = body();
        } catch (const std::exception& e) {
            problem = std::string("threw: ") + e.what();
        }
        if (!problem.empty() && write(fds[1], problem.data(), problem.size()) < 0) _exit(4);
        // _exit skips the exit handlers and buffered output inherited from the parent, which would
        // otherwise run or be printed twice.
        _exit(problem.empty() ? 0 : 1);
    }
    // While the parent holds a write end of its own, the read loop below would not see the end of
    // the pipe.
    close(fds[1]);
    std::string problem;
    char buffer[512];
    // The pipe is drained before waiting. The other way round, a text larger than the pipe's
    // buffer would block the child while the parent waits for it.
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;)
        problem.append(buffer, static_cast<std::size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM)
        return "still at it after " + std::to_string(seconds) + " s";
    // Exit code 1 with a text is an ordinary failure and falls through. A non-zero code without
    // text is reported as the raw wait status, so on Linux exit code 3 shows as 768.
    if (!WIFEXITED(status) || (WEXITSTATUS(status) != 0 && problem.empty()))
        return "the child ended with status " + std::to_string(status);
    return problem;
}

std::string AsUnprivileged(const std::function<std::string()>& body) {
    return InChild(As::Unprivileged, body);
}

// What a readable save that cannot be written must give: its values, one notice, no file
// moved, and the changes kept in memory.
std::string PlayedFromWithANotice(const std::string& path) {
    // Declared before the store, so it sees the lines logged while opening and outlives the
    // store's destructor.
    ErrorCapture log;
    rt::SqliteStore store(path);
    if (Contents(store) != kProgress) return "the values did not load";
    if (store.Notice().find("cannot be saved") == std::string::npos) return "notice: " + store.Notice();
    if (log.errors.size() != 1) return std::to_string(log.errors.size()) + " error lines at open";
    if (!store.RecoveryMessage().empty()) return "treated as damage: " + store.RecoveryMessage();
    if (!AsideSaves(fs::path(path).parent_path()).empty()) return "a file was moved aside";
    // The change is still pending when the store closes, so a caller can check afterwards that the
    // file kept its old value.
    store.SetInt("userNormalPassLevel", 13);
    if (store.GetInt("userNormalPassLevel") != 13) return "a set was not visible at once";
    if (store.PendingCount() == 0) return "the set is not reported pending";
    return {};
}

// --- Readable saves are never moved aside -----------------------------------------------------

TEST(StoreSaveFileTest, AWriteProtectedFileIsPlayedFromWithOneNotice) {
    TempDir dir;
    const std::string path = dir.File("progress.db");
    WriteProgress(path);
    chmod(path.c_str(), 0444);
    EXPECT_EQ(AsUnprivileged([&] { return PlayedFromWithANotice(path); }), "");
    // The child set 13, so 12 shows that nothing reached the file.
    EXPECT_EQ(Sql(path, "SELECT value FROM kv WHERE key = 'userNormalPassLevel'"), "12");
}

TEST(StoreSaveFileTest, AFileInAReadOnlyFolderIsPlayedFromWithOneNotice) {
    TempDir dir;
    const std::string path = SaveInAReadOnlyFolder(dir);
    EXPECT_EQ(AsUnprivileged([&] { return PlayedFromWithANotice(path); }), "");
}

TEST(StoreSaveFileTest, AFileTheGameCannotReadIsLeftAloneWithAClearError) {
    TempDir dir;
    const std::string path = dir.File("progress.db");
    WriteProgress(path);
    // Takes away read permission for everyone, the owner included. The child has to be
    // unprivileged, as root would read the file regardless.
    chmod(path.c_str(), 0200);
    const std::string bytes = ReadBytes(path);
    EXPECT_EQ(
        AsUnprivileged([&]() -> std::string {
            try {
                rt::SqliteStore store(path);
                return "opened";
            } catch (const std::runtime_error& e) {
                const std::string what = e.what();
                if (what.find(path) == std::string::npos || what.find("left as it is") == std::string::npos)
                    return "message: " + what;
            }
            return {};
        }),
        "");
    EXPECT_TRUE(AsideSaves(dir.Path()).empty());
    EXPECT_TRUE(ReadBytes(path) == bytes);
    // Whoever may read it plays from it as it is.
    rt::SqliteStore store(path);
    EXPECT_EQ(Contents(store), kProgress);
    EXPECT_TRUE(store.Notice().empty()) << store.Notice();
}

TEST(StoreSaveFileTest, CompanionsThatAreFoldersLeaveTheSaveReadable) {
    for (const char* suffix : {"-wal", "-shm"}) {
        TempDir dir;
        const std::string path = dir.File("progress.db");
        WriteProgress(path);
        // A folder under the companion's name stops SQLite from using that file whatever the
        // user's rights, so no child process is needed here.
        fs::create_directory(path + suffix);
        EXPECT_EQ(PlayedFromWithANotice(path), "") << suffix;
    }
}

// A journal left by a crash in the old journal mode is rolled back, as SQLite itself does.
TEST(StoreSaveFileTest, ARollbackJournalSaveWithALeftoverJournalOpens) {
    TempDir dir;
    const std::string source = dir.File("source.db");
    const std::string path = dir.File("progress.db");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(source.c_str(), &db), SQLITE_OK);
    // A cache of one page has no room for the changed rows, so the updates below push uncommitted
    // pages into the file.
    std::string sql =
        "PRAGMA journal_mode=DELETE; PRAGMA cache_size=1;"
        "CREATE TABLE kv (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value);";
    for (int i = 0; i < 200; ++i)
        sql += "INSERT INTO kv VALUES ('key" + std::to_string(i) + "', 2, '" + std::string(100, 'a') + "');";
    sql += "BEGIN;";
    for (int i = 0; i < 200; ++i)
        sql += "UPDATE kv SET value = '" + std::string(100, 'b') + "' WHERE key = 'key" + std::to_string(i) +
               "';";
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    // A copy taken mid-transaction: pages already spilled into the file, the journal beside it.
    fs::copy_file(source, path);
    // Both copies are taken while the transaction stands still, so the journal matches the pages
    // in the copied file.
    fs::copy_file(source + "-journal", path + "-journal");
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);

    ErrorCapture log;
    rt::SqliteStore store(path);
    // The message is evaluated just when the expectation fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(log.errors.empty()) << log.errors.front();
    EXPECT_TRUE(AsideSaves(dir.Path()).empty());
    const auto all = store.All();
    ASSERT_EQ(all.size(), 200u);
    for (const auto& [key, value] : all)
        EXPECT_EQ(std::get<std::string>(value), std::string(100, 'a')) << key;
    store.SetInt("userMoneyCount", 5);
    EXPECT_TRUE(store.Flush(10.0));
}

// --- Saves that open but refuse writes ----------------------------------------------------------

TEST(StoreSaveFileTest, ADamagedHeaderByteOrATriggerThatRefusesWritesIsFoundAtOpen) {
    // Both cases leave the values readable and make writes fail, so the store has to find out at
    // open and not at the first set.
    const std::vector<std::pair<const char*, std::function<void(const std::string&)>>> cases = {
        {"write version byte",
         [](const std::string& path) {
             std::string bytes = ReadBytes(path);
             // Offset 18 of an SQLite header is the write version. A value above 2 there, with the
             // read version untouched, makes SQLite treat the file as read-only.
             bytes[18] = 3;
             WriteBytes(path, bytes);
         }},
        {"trigger",
         [](const std::string& path) {
             // The trigger is a valid part of the schema, so the file is sound, yet an insert into
             // kv is aborted.
             Sql(path,
                 "CREATE TRIGGER no_writes BEFORE INSERT ON kv BEGIN SELECT RAISE(ABORT, 'read only'); END");
         }},
    };
    for (const auto& [name, damage] : cases) {
        TempDir dir;
        const std::string path = dir.File("progress.db");
        WriteProgress(path);
        damage(path);
        EXPECT_EQ(PlayedFromWithANotice(path), "") << name;
    }
}

// A save another program holds a write transaction on.
class LockedSaveTest : public ::testing::Test {
protected:
    // A fatal failure here skips the test body, which would prove nothing without the lock.
    void SetUp() override { ASSERT_TRUE(other.Held()); }

    TempDir dir;
    // Members are initialised in the order declared: folder, save, lock, then log. The save has to
    // be complete before the lock is taken, or its own writes would be refused.
    const std::string path = [this] {
        const std::string file = dir.File("progress.db");
        WriteProgress(file);
        return file;
    }();
    WriteLock other{path};
    ErrorCapture log;
};

// Sets return at once, wait in memory, and go in with the first write after the lock is gone.
TEST_F(LockedSaveTest, SetsNeverBlockAndThePendingChangesGoInLater) {
    {
        rt::SqliteStore store(path);
        EXPECT_NE(store.Notice().find("cannot be saved"), std::string::npos) << store.Notice();
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < 5; ++i) store.SetInt("userNormalPassLevel", 13 + i);
        store.SetString("userUnlockFurnitureList", "[0,1,2,3,7,8]");
        // Each of these waited 2 s for the lock before.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
        // The last of the five sets wins: 13 + 4 = 17.
        EXPECT_EQ(store.GetInt("userNormalPassLevel"), 17);
        EXPECT_FALSE(store.Flush(0.5));
        // The lock holds off writers but not readers, so another connection can confirm that the
        // file still has the old value.
        EXPECT_EQ(Sql(path, "SELECT value FROM kv WHERE key = 'userNormalPassLevel'"), "12");

        other.Release();
        store.SetInt("userMoneyCount", 600);
        EXPECT_TRUE(store.Flush(10.0));
        EXPECT_EQ(store.PendingCount(), 0u);
    }
    // Checked after the store has closed, so a line from its destructor would count too.
    EXPECT_EQ(log.errors.size(), 1u) << "one notice, no line per write";
    rt::SqliteStore reopened(path);
    EXPECT_EQ(reopened.GetInt("userNormalPassLevel"), 17);
    EXPECT_EQ(reopened.GetString("userUnlockFurnitureList"), "[0,1,2,3,7,8]");
    EXPECT_EQ(reopened.GetInt("userMoneyCount"), 600);
}

TEST_F(LockedSaveTest, WhatIsStillPendingAtExitIsNamedAfterABoundedWait) {
    // The span covers opening, two sets and closing, so the limit is far looser than the 0.2 s
    // exit wait.
    const auto start = std::chrono::steady_clock::now();
    {
        rt::SqliteStore::Options options;
        options.exitWaitSeconds = 0.2;
        rt::SqliteStore store(path, options);
        store.SetInt("userNormalPassLevel", 13);
        store.SetInt("userKeyCount", 3);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(8));
    // The first line is the notice from opening and the second comes from closing. The assertion
    // also guards the index used next.
    ASSERT_EQ(log.errors.size(), 2u);
    EXPECT_NE(log.errors[1].find("2 changes could not be saved to " + path), std::string::npos)
        << log.errors[1];
}

TEST(StoreSaveFileTest, ASecondGameOnTheSameSaveIsToldAndWritesNothing) {
    TempDir dir;
    const std::string path = dir.File("progress.db");
    WriteProgress(path);
    rt::SqliteStore first(path);
    first.SetInt("userNormalPassLevel", 20);
    ASSERT_TRUE(first.Flush(10.0));
    {
        // This scope closes the second store before the first writes again, so a write made on
        // closing would show up in the final query as 99.
        ErrorCapture log;
        rt::SqliteStore second(path);
        EXPECT_NE(second.Notice().find("Another game is using the save " + path), std::string::npos)
            << second.Notice();
        EXPECT_FALSE(second.CanSave());
        // Being refused as a writer does not stop the second store from reading what the first has
        // flushed.
        EXPECT_EQ(second.GetInt("userNormalPassLevel"), 20);
        second.SetInt("userNormalPassLevel", 99);
        EXPECT_EQ(second.GetInt("userNormalPassLevel"), 99);
    }
    first.SetInt("userMoneyCount", 1);
    ASSERT_TRUE(first.Flush(10.0));
    EXPECT_EQ(Sql(path, "SELECT value FROM kv WHERE key = 'userNormalPassLevel'"), "20");
}

// --- Damage a quick check misses ----------------------------------------------------------------

// Changes one byte of a key in the index only: the table still holds every row.
void DamageTheIndex(const std::string& path) {
    const int pageSize = std::stoi(Sql(path, "PRAGMA page_size"));
    // SQLite creates this index itself for the text primary key, hence its generated name. Its
    // root page is where the keys are looked for.
    const int indexPage =
        std::stoi(Sql(path, "SELECT rootpage FROM sqlite_master WHERE name LIKE 'sqlite_autoindex%'"));
    std::string bytes = ReadBytes(path);
    // SQLite numbers pages from 1, so with 4096-byte pages, page 3 starts at byte 8192.
    const std::size_t pageStart =
        static_cast<std::size_t>(indexPage - 1) * static_cast<std::size_t>(pageSize);
    const std::size_t at = bytes.find("userNormalPassLevel", pageStart);
    // The same key text also stands in the table, so a match past this page would damage the wrong
    // copy. A search without a match fails here as well.
    ASSERT_LT(at, pageStart + static_cast<std::size_t>(pageSize));
    // The key becomes "userXormalPassLevel". Its length is unchanged, so the layout of the page
    // stays valid.
    bytes[at + 4] = 'X';
    WriteBytes(path, bytes);
}

TEST(StoreSaveFileTest, ADamagedIndexIsFoundAndEveryKeyIsCarriedOver) {
    TempDir dir;
    const std::string path = dir.File("progress.db");
    WriteProgress(path);
    DamageTheIndex(path);
    // Confirms the premise: if the quick check reported this damage, the test would not show that
    // the store looks deeper.
    ASSERT_EQ(Sql(path, "PRAGMA quick_check"), "ok") << "damage of the kind the quick check misses";

    rt::SqliteStore store(path);
    EXPECT_NE(store.RecoveryMessage().find("integrity check"), std::string::npos) << store.RecoveryMessage();
    EXPECT_EQ(Contents(store), kProgress);
    store.SetInt("userNormalPassLevel", 13);
    ASSERT_TRUE(store.Flush(10.0));
    EXPECT_EQ(Sql(path, "PRAGMA integrity_check"), "ok");
    // With a broken index a set may miss the existing row and add a second one, so a count of 1
    // shows the key was replaced.
    EXPECT_EQ(Sql(path, "SELECT count(*) FROM kv WHERE key = 'userNormalPassLevel'"), "1");
    // The damaged file is kept aside rather than deleted.
    EXPECT_EQ(AsideSaves(dir.Path()).size(), 1u);
}

TEST(StoreSaveFileTest, ADamagedSaveInAReadOnlyFolderIsPlayedFromItsKeysThatStillRead) {
    TempDir dir;
    const std::string path = SaveInAReadOnlyFolder(dir, DamageTheIndex);
    EXPECT_EQ(AsUnprivileged([&]() -> std::string {
                  rt::SqliteStore store(path);
                  if (store.Notice().find("cannot be moved aside") == std::string::npos)
                      return "notice: " + store.Notice();
                  // Nothing can be moved or replaced in this folder, so the store has to admit
                  // that it cannot save while still offering the keys.
                  if (store.CanSave()) return "it claims to save";
                  if (Contents(store) != kProgress) return "the keys were not carried";
                  return {};
              }),
              "");
    EXPECT_TRUE(AsideSaves(fs::path(path).parent_path()).empty());
}

// Found by fuzzing: an index whose keys come back out of order sent the carrying-over round in
// circles, and start-up never ended.
TEST(StoreSaveFileTest, AnIndexGoingRoundInCirclesStillOpensAtOnce) {
    TempDir dir;
    const std::string path = dir.File("progress.db");
    // The macro has to expand to a string literal, as the two are joined at compile time. Working
    // on a copy keeps the sample unchanged.
    fs::copy_file(TRUCKLOAD_TEST_DATA "/store/index-out-of-order.db", path);
    // The child is there for its time limit: an endless loop is stopped after 10 seconds and
    // reported, instead of hanging the test run.
    EXPECT_EQ(InChild(
                  As::Root,
                  [&]() -> std::string {
                      ErrorCapture log;
                      rt::SqliteStore store(path);
                      if (store.RecoveryMessage().empty()) return "the damage went unnoticed";
                      return store.GetFloat("volume") == 0.5f ? "" : "a key that still reads was lost";
                  },
                  10),
              "");
}

// One changed byte anywhere: the store always opens onto a sound file, and no key vanishes
// without the damage being reported.
TEST(StoreSaveFileTest, RandomByteFlipsNeverLoseAKeySilently) {
    TempDir dir;
    const std::string original = dir.File("original.db");
    WriteProgress(original);
    const std::string bytes = ReadBytes(original);
    // The fixed seed gives the same random sequence in each run, so a failing round can be
    // repeated.
    std::mt19937 random(20261223);
    int reported = 0;
    for (int round = 0; round < 300; ++round) {
        std::string damaged = bytes;
        const std::size_t at = std::uniform_int_distribution<std::size_t>(0, bytes.size() - 1)(random);
        // XOR with a non-zero number is certain to change the byte, for example 0x41 ^ 0x01 =
        // 0x40. Zero would leave the file intact.
        damaged[at] = static_cast<char>(damaged[at] ^ std::uniform_int_distribution<int>(1, 255)(random));
        const std::string path = dir.File("flip" + std::to_string(round) + ".db");
        WriteBytes(path, damaged);
        ErrorCapture log;
        try {
            rt::SqliteStore store(path, Synchronous());
            if (!store.RecoveryMessage().empty()) {
                ++reported;
            } else {
                // Presence is checked and not the value: a flip inside stored text can leave the
                // database structure valid, so it may go unreported.
                for (const auto& [key, value] : kProgress)
                    EXPECT_TRUE(store.HasKey(key)) << key << " vanished after a flip at byte " << at;
            }
            // A flip may leave a save that reads but refuses writes. That outcome is accepted, and
            // the write check is skipped.
            if (store.CanSave()) {
                store.SetInt("userNormalPassLevel", 13);
                if (store.Flush(5.0)) {
                    EXPECT_EQ(Sql(path, "PRAGMA integrity_check"), "ok") << "flip at byte " << at;
                }
            }
        } catch (const std::exception& e) {
            // Records the failure without ending the test, so the remaining rounds still run.
            ADD_FAILURE() << "flip at byte " << at << ": " << e.what();
        }
    }
    // Guards against an empty success: if no round reported damage, the test would have exercised
    // no recovery.
    EXPECT_GT(reported, 0);
}

}  // namespace
