/*
 * Runs one set of expectations against the in-memory, SQLite and file-backed key-value stores,
 * then checks what concerns the SQLite store alone: types kept across a reopen, batches written as
 * one transaction, rows put in by raw SQL, and a damaged file set aside for a fresh one. The
 * shared tests get their store from a factory that receives a new temporary directory, so each
 * case starts empty. The SQLite tests work on real files and look at them through a second store,
 * a copy or a raw handle. The last tests check which store the global preferences use and where
 * the default save file goes.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "StoreFixture.h"
#include "runtime/Application.h"
#include "runtime/FileStore.h"
#include "runtime/KeyValueStore.h"
#include "runtime/Log.h"
#include "runtime/Runtime.h"

namespace fs = std::filesystem;

namespace {

using store_test::AsideFiles;
using store_test::ErrorCapture;
using store_test::ReadBytes;
using store_test::TempDir;
using store_test::WriteBytes;

// --- Behaviour shared by both stores ----------------------------------------------------------

struct StoreKind {
    // Becomes the suffix of the generated test names, so GoogleTest needs it to be unique in the
    // table and made of letters, digits or underscores.
    const char* name;
    // Builds the store under test. The file-backed kinds place their file in the given directory;
    // the memory kind ignores it.
    std::function<std::unique_ptr<rt::KeyValueStore>(const TempDir&)> make;
};

class StoreContract : public ::testing::TestWithParam<StoreKind> {
protected:
    // Runs before each test body, so no test sees keys written by another.
    void SetUp() override { store = GetParam().make(dir); }
    // Must stay declared before the store: members are destroyed in reverse order, so the store
    // closes its file before the directory object goes.
    TempDir dir;
    std::unique_ptr<rt::KeyValueStore> store;
};

TEST_P(StoreContract, MissingKeysGiveTheCallersDefault) {
    EXPECT_FALSE(store->HasKey("userMoneyCount"));
    EXPECT_FALSE(store->Get("userMoneyCount").has_value());
    // The default of -1 tells a missing key from a stored 0.
    EXPECT_EQ(store->GetInt("userMoneyCount", -1), -1);
    EXPECT_EQ(store->GetFloat("userMoneyCount", 2.5f), 2.5f);
    EXPECT_EQ(store->GetString("isOpenSound", "True"), "True");
}

// A read succeeds only for the type last written under the key. Nothing is converted: the int 7
// does not read as 7.0f, 1.5f is not cut to 1, and the text "12" is not parsed.
TEST_P(StoreContract, ReadsOfAnotherTypeGiveTheDefault) {
    store->SetInt("n", 7);
    store->SetFloat("f", 1.5f);
    store->SetString("s", "12");
    EXPECT_EQ(store->GetInt("n"), 7);
    EXPECT_EQ(store->GetFloat("n", -1.0f), -1.0f);
    EXPECT_EQ(store->GetString("n", "none"), "none");
    EXPECT_EQ(store->GetFloat("f"), 1.5f);
    EXPECT_EQ(store->GetInt("f", -1), -1);
    EXPECT_EQ(store->GetInt("s", -1), -1);
    EXPECT_EQ(store->GetString("s"), "12");

    // Writing another type under a used key replaces both value and type, so the old 7 must not
    // show through GetInt.
    store->SetString("n", "now text");
    EXPECT_EQ(store->GetInt("n", -1), -1);
    EXPECT_EQ(store->GetString("n"), "now text");
    EXPECT_TRUE(std::holds_alternative<std::string>(*store->Get("n")));
}

TEST_P(StoreContract, ExtremeValuesAndAwkwardKeysRoundTrip) {
    // The explicit length of 8 keeps the zero byte and what follows it; built from the bare
    // literal, the string would stop after "a".
    const std::string binary("a\0b\"'\n\xc3\xa9", 8);
    // The quote and bracket would end a statement that had the key pasted into its SQL text, so
    // the round trip works only if the key travels as data.
    const std::string sqlKey = "x'); DROP TABLE kv; --";
    store->SetInt("min", INT32_MIN);
    store->SetInt("max", INT32_MAX);
    // 0.1f has no exact binary form and is compared with plain equality below, so a store that
    // rounds on the way out or in fails here.
    store->SetFloat("tenth", 0.1f);
    store->SetFloat("inf", INFINITY);
    store->SetString(sqlKey, binary);
    store->SetString("", "empty key");

    EXPECT_EQ(store->GetInt("min"), INT32_MIN);
    EXPECT_EQ(store->GetInt("max"), INT32_MAX);
    EXPECT_EQ(store->GetFloat("tenth"), 0.1f);
    EXPECT_EQ(store->GetFloat("inf"), INFINITY);
    EXPECT_EQ(store->GetString(sqlKey), binary);
    EXPECT_EQ(store->GetString(""), "empty key");
    EXPECT_EQ(store->All().size(), 6u);
}

TEST_P(StoreContract, DeleteAndListInKeyOrder) {
    store->SetInt("b", 2);
    store->SetString("c", "3");
    store->SetFloat("a", 1.0f);
    // The second write to "b" replaces the first: four writes leave three entries, and "b" holds
    // 20. The keys are written out of order so that the sorted listing is not just the order of
    // insertion.
    store->SetInt("b", 20);

    auto all = store->All();
    // An assertion rather than an expectation, because the indexing below would run past the end
    // of a shorter list.
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].first, "a");
    EXPECT_EQ(all[1].first, "b");
    EXPECT_EQ(std::get<std::int32_t>(all[1].second), 20);
    EXPECT_EQ(all[2].first, "c");

    store->DeleteKey("b");
    // Deleting an absent key must do nothing, which the count of 2 below confirms.
    store->DeleteKey("never there");
    EXPECT_FALSE(store->HasKey("b"));
    EXPECT_EQ(store->All().size(), 2u);
    store->DeleteAll();
    EXPECT_TRUE(store->All().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Stores, StoreContract,
    ::testing::Values(StoreKind{"Memory", [](const TempDir&) { return std::make_unique<rt::MemoryStore>(); }},
                      StoreKind{"Sqlite",
                                [](const TempDir& dir) {
                                    return std::make_unique<rt::SqliteStore>(dir.File("progress.db"));
                                }},
                      StoreKind{"File",
                                [](const TempDir& dir) {
                                    return std::make_unique<rt::FileStore>(dir.File("progress.kv"));
                                }}),
    [](const auto& param) { return std::string(param.param.name); });

// --- SQLite file ------------------------------------------------------------------------------

TEST(StoreSqliteTest, ValuesKeepTheirTypesAcrossReopening) {
    TempDir dir;
    const std::string path = dir.File("progress.db");
    {
        // The block destroys this store before the path is opened again, so the reads below come
        // from the file. No Flush is called, so the writes must have reached the file by the time
        // the destructor is done.
        rt::SqliteStore store(path);
        store.SetInt("userNormalPassLevel", 12);
        // 3.0 has no fraction, so only a recorded type can tell it from the integer 3; GetInt must
        // later give its default.
        store.SetFloat("volume", 3.0f);
        // SQLite turns a NaN bound as a double into NULL, so this value needs special care to
        // survive. It is checked with isnan since NaN equals nothing, itself included.
        store.SetFloat("nan", NAN);
        store.SetString("userUnlockFurnitureList", "[0,1,2,3,7]");
        store.SetInt("gone", 1);
        store.DeleteKey("gone");
    }
    rt::SqliteStore store(path);
    EXPECT_TRUE(store.RecoveryMessage().empty());
    EXPECT_EQ(store.GetInt("userNormalPassLevel"), 12);
    EXPECT_EQ(store.GetFloat("volume"), 3.0f);
    EXPECT_EQ(store.GetInt("volume", -1), -1);
    EXPECT_TRUE(std::isnan(store.GetFloat("nan")));
    EXPECT_EQ(store.GetString("userUnlockFurnitureList"), "[0,1,2,3,7]");
    EXPECT_FALSE(store.HasKey("gone"));
}

// Takes snapshots of the database files during and after a batch and reads them with a separate
// store. Key by key, the results tell an old value (0), an absent one (-1) and a committed one (1)
// apart.
TEST(StoreSqliteTest, ABatchReachesTheFileAsOneTransactionWhenItEnds) {
    TempDir dir;
    const std::string path = dir.File("progress.db");
    rt::SqliteStore::Options options;
    // With the synchronous writer a snapshot can be taken right after a call, with no Flush to
    // wait for.
    options.writer = rt::StoreWriterKind::Synchronous;
    rt::SqliteStore store(path, options);
    // Opens the copy and not the live path, so the reading store cannot lock or alter the database
    // under test.
    auto onDisk = [&](const std::string& key) {
        rt::SqliteStore::Options reader;
        reader.writer = rt::StoreWriterKind::Synchronous;
        return rt::SqliteStore(path + "-copy", reader).GetInt(key, -1);
    };
    auto copy = [&] {
        // Committed changes may still sit in the write-ahead log, so the main file alone could
        // look out of date. The -shm file is left out because SQLite can rebuild it from the log.
        for (const char* suffix : {"", "-wal"}) {
            // The error_code overload keeps a -wal file that does not exist from ending the test
            // with an exception.
            std::error_code ec;
            fs::copy_file(path + suffix, path + "-copy" + suffix, fs::copy_options::overwrite_existing, ec);
        }
    };
    store.SetInt("userLastPassLevelType", 0);
    {
        rt::StoreBatch pass(store);
        store.SetInt("userLastPassLevelType", 1);
        {
            // Ending the inner batch must not commit: the snapshot taken after it still lacks
            // userBonusPassLevel. The end of the outer batch writes both changes.
            rt::StoreBatch inner(store);
            store.SetInt("userBonusPassLevel", 1);
        }
        EXPECT_EQ(store.GetInt("userBonusPassLevel"), 1) << "read your writes inside a batch";
        copy();
        EXPECT_EQ(onDisk("userLastPassLevelType"), 0)
            << "a change of the batch reached the file before its end";
        EXPECT_EQ(onDisk("userBonusPassLevel"), -1);
        // While the batch is open its changes are not in the file, so Flush has to report false.
        EXPECT_FALSE(store.Flush(1.0));
    }
    copy();
    EXPECT_EQ(onDisk("userLastPassLevelType"), 1);
    EXPECT_EQ(onDisk("userBonusPassLevel"), 1);
    EXPECT_TRUE(store.Flush(1.0));
}

// Rows written by other hands: a value that does not fit its declared type keeps the kind SQLite
// holds it in instead of being turned into something else, and an unknown type still shows.
TEST(StoreSqliteTest, RowsThatDoNotFitTheirTypeKeepTheirOwnKind) {
    TempDir dir;
    const std::string path = dir.File("progress.db");
    { rt::SqliteStore store(path); }
    // The store in the block above exists just to create the kv table and is closed again, so this
    // raw handle can insert rows without going through the setters.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(
        sqlite3_exec(db,
                     "INSERT INTO kv VALUES ('big', 0, 1099511627776), ('text', 0, '9'), ('real', 0, 2.5),"
                     "('blob', 2, x'00ff'), ('odd', 7, 12), ('none', 0, NULL)",
                     nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_close(db);

    rt::SqliteStore store(path);
    // 1099511627776 is 2^40 and does not fit 32 bits, so it comes back as decimal text. A plain
    // narrowing would have given 0, a believable but wrong number.
    EXPECT_EQ(store.Get("big"), rt::StoreValue(std::string("1099511627776")));
    EXPECT_EQ(store.GetInt("big", -1), -1);
    EXPECT_EQ(store.Get("text"), rt::StoreValue(std::string("9")));
    EXPECT_EQ(store.Get("real"), rt::StoreValue(2.5f));
    // The length of 2 is needed because the first byte is zero.
    EXPECT_EQ(store.Get("blob"), rt::StoreValue(std::string("\0\xff", 2)));
    EXPECT_EQ(store.Get("odd"), rt::StoreValue(12));
    // A row whose value is NULL counts as an absent key.
    EXPECT_FALSE(store.HasKey("none"));
}

TEST(StoreSqliteTest, AFileThatCannotBeCreatedThrows) {
    TempDir dir;
    // SQLite creates files but not folders, so opening fails. With no bad file to set aside, the
    // constructor throws instead of recovering.
    EXPECT_THROW(rt::SqliteStore(dir.File("missing-folder/progress.db")), std::runtime_error);
}

// One way to leave an unusable database at a path where nothing exists yet. It may write a -wal
// companion as well.
struct Corruption {
    const char* name;
    std::function<void(const std::string& path)> damage;
};

class StoreRecoveryTest : public ::testing::TestWithParam<Corruption> {};

TEST_P(StoreRecoveryTest, BadFileIsKeptAsideAndAFreshStoreStarts) {
    TempDir dir;
    const std::string path = dir.File("progress.db");
    GetParam().damage(path);
    // Read before the store is opened, because opening moves the file away and puts a fresh one at
    // the same path.
    const std::string badBytes = ReadBytes(path);
    // Noted now for the same reason: the fresh database may have a -wal file of its own later.
    const bool hadWal = fs::exists(path + "-wal");
    const std::string walBytes = hadWal ? ReadBytes(path + "-wal") : "";

    // Has to exist before the store does, since the recovery error is logged while the constructor
    // runs.
    ErrorCapture capture;
    rt::SqliteStore store(path);

    const auto aside = AsideFiles(dir.Path());
    ASSERT_FALSE(aside.empty());
    const std::string main = (dir.Path() / fs::path(path).filename()).string();
    std::string asideMain;
    // The files set aside can include -wal and -shm companions in no assumed order, so the main
    // one is the name holding neither suffix.
    for (const auto& file : aside) {
        const std::string name = file.string();
        if (name.find("-wal") == std::string::npos && name.find("-shm") == std::string::npos)
            asideMain = name;
    }
    ASSERT_FALSE(asideMain.empty());
    // rfind with position 0 is a prefix test: the new name is the old path plus ".corrupt-" and a
    // tail.
    EXPECT_EQ(asideMain.rfind(main + ".corrupt-", 0), 0u) << asideMain;
    EXPECT_TRUE(ReadBytes(asideMain) == badBytes) << "the bad file was changed on its way aside";
    if (hadWal) {
        // SQLite finds a log by adding "-wal" to the database name, so the log must take the new
        // name of its main file to stay paired with it.
        ASSERT_TRUE(fs::exists(asideMain + "-wal"));
        EXPECT_TRUE(ReadBytes(asideMain + "-wal") == walBytes);
    }

    EXPECT_NE(store.RecoveryMessage().find(path), std::string::npos) << store.RecoveryMessage();
    EXPECT_NE(store.RecoveryMessage().find(asideMain), std::string::npos) << store.RecoveryMessage();
    ASSERT_EQ(capture.errors.size(), 1u);
    EXPECT_EQ(capture.errors[0], store.RecoveryMessage());

    EXPECT_TRUE(store.All().empty());
    store.SetInt("userMoneyCount", 40);
    // The first store is still open when the second one reads the path, so the write has to be in
    // the file first.
    ASSERT_TRUE(store.Flush(10.0));
    EXPECT_EQ(rt::SqliteStore(path).GetInt("userMoneyCount"), 40);
}

// Writes 200,000 bytes of values, enough for many pages, so that cutting the file in half loses
// real data. The store is closed on return, before the caller resizes the file.
void FillStore(const std::string& path) {
    rt::SqliteStore store(path);
    for (int i = 0; i < 2000; ++i) store.SetString("key" + std::to_string(i), std::string(100, 'x'));
}

INSTANTIATE_TEST_SUITE_P(Damage, StoreRecoveryTest,
                         ::testing::Values(Corruption{"GarbageBytes",
                                                      [](const std::string& path) {
                                                          // Computed bytes (0, 37, 74 and so on) are the same
                                                          // in each run and do not begin with SQLite's header
                                                          // text.
                                                          std::string junk;
                                                          for (int i = 0; i < 5000; ++i)
                                                              junk += static_cast<char>((i * 37) % 251);
                                                          WriteBytes(path, junk);
                                                          // Makes the test take its branch for a -wal file
                                                          // that must move along with the main one.
                                                          WriteBytes(path + "-wal", "not a journal either");
                                                      }},
                                           Corruption{"TextFile",
                                                      [](const std::string& path) {
                                                          WriteBytes(path, "{\"coins\": 5}\n");
                                                      }},
                                           Corruption{"TruncatedToHalf",
                                                      [](const std::string& path) {
                                                          FillStore(path);
                                                          // The start of the file survives, so it still looks
                                                          // like a database by its header; the damage is that
                                                          // later pages are gone.
                                                          fs::resize_file(path, fs::file_size(path) / 2);
                                                      }},
                                           Corruption{"TruncatedInsideTheHeader",
                                                      [](const std::string& path) {
                                                          FillStore(path);
                                                          // An SQLite header takes 100 bytes, so 60 keep its
                                                          // opening text but not the whole header.
                                                          fs::resize_file(path, 60);
                                                      }}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(StoreSqliteTest, ASecondRecoveryInTheSameSecondKeepsBothBadFiles) {
    TempDir dir;
    const std::string path = dir.File("progress.db");
    ErrorCapture capture;
    WriteBytes(path, std::string(4096, 'A'));
    { rt::SqliteStore first(path); }
    // Takes away the fresh database left by the first recovery, so the path is free for a second,
    // different bad file.
    fs::remove(path);
    WriteBytes(path, std::string(4096, 'B'));
    { rt::SqliteStore second(path); }
    const auto aside = AsideFiles(dir.Path());
    std::vector<std::string> contents;
    // Skips -shm companions, so the two entries expected are the two bad databases.
    for (const auto& file : aside)
        if (file.string().find("-shm") == std::string::npos) contents.push_back(ReadBytes(file.string()));
    ASSERT_EQ(contents.size(), 2u);
    // The listing order is not assumed; differing contents are enough to show that the second file
    // did not overwrite the first.
    EXPECT_TRUE(contents[0] != contents[1]);
}

// --- Prefs ------------------------------------------------------------------------------------

TEST(StorePrefsTest, IsTheStoreOfTheRunningApplication) {
    rt::Platform platform;
    auto memory = std::make_unique<rt::MemoryStore>();
    // Moving the unique_ptr hands over ownership but leaves the object in place, so this reference
    // stays good while the platform keeps the store.
    rt::MemoryStore& chosen = *memory;
    platform.SetStore(std::move(memory));
    {
        rt::Application app(std::move(platform));
        rt::Prefs::Store().SetInt("adremoved", 1);
        EXPECT_EQ(chosen.GetInt("adremoved"), 1);
        app.GetPlatform().SetStore(nullptr);
        EXPECT_FALSE(rt::Prefs::Store().HasKey("adremoved")) << "back to an empty in-memory store";
    }
    // Once the application is gone, Prefs falls back to the detached runtime. Comparing addresses
    // shows it is that very store and not an equal one.
    EXPECT_EQ(&rt::Prefs::Store(), &rt::Runtime::Detached().platform.GetStore());
}

TEST(StorePrefsTest, DefaultSavePathIsInACreatedPerUserFolder) {
    TempDir dir;
    const char* old = std::getenv("XDG_DATA_HOME");
    // Copied at once, because setenv may invalidate the pointer getenv returned.
    const std::string saved = old ? old : "";
    setenv("XDG_DATA_HOME", dir.Path().c_str(), 1);
    const std::string path = rt::Prefs::DefaultSavePath();
    // Put back before the checks, so a failure cannot leak the temporary path into later tests. A
    // variable that was unset is removed again, which differs from setting it to empty text.
    if (old)
        setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");

    EXPECT_EQ(path.rfind(dir.Path().string(), 0), 0u) << path;
    EXPECT_EQ(fs::path(path).filename(), "progress.db");
    // The folder must exist when the path is returned, since opening an SQLite file does not
    // create its parent.
    EXPECT_TRUE(fs::is_directory(fs::path(path).parent_path()));
}

}  // namespace
