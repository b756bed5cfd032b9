/*
 * Checks the key-value store that keeps its entries in one file. A change outside a batch rewrites
 * the file by way of a draft named with ".new", and opening a store reads the file back, moving a
 * damaged one aside and carrying over what still reads. The tests work in a temporary folder and
 * look at the disk by decoding the raw bytes or by opening another store on the same path. They
 * also cover writes that fail and are made good later.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "StoreFixture.h"
#include "runtime/FileStore.h"

namespace fs = std::filesystem;

namespace {

using store_test::AsideFiles;
using store_test::ErrorCapture;
using store_test::ReadBytes;
using store_test::TempDir;
using store_test::WriteBytes;

TEST(FileStoreTest, ValuesKeepTheirTypesAcrossReopening) {
    TempDir dir;
    const std::string path = dir.File("progress.kv");
    // The explicit length of 12 keeps the bytes after the embedded zero. The text also imitates
    // the file's own closing line, so a reader that searched for that line instead of taking the
    // value as data would stop early.
    const std::string binary("a\0b\n\"end 3\n\xff", 12);
    {
        rt::FileStore store(path);
        store.SetInt("userNormalPassLevel", 12);
        store.SetInt("min", INT32_MIN);
        store.SetFloat("tenth", 0.1f);
        store.SetFloat("inf", -INFINITY);
        store.SetFloat("nan", NAN);
        store.SetString("userUnlockFurnitureList", "[0,1,2,3,7]");
        store.SetString("", binary);
        store.SetString("empty", "");
        store.SetInt("gone", 1);
        store.DeleteKey("gone");
    }
    // The first store is gone by now, so these values come from the file.
    rt::FileStore store(path);
    EXPECT_EQ(store.Notice(), "");
    EXPECT_EQ(store.GetInt("userNormalPassLevel"), 12);
    EXPECT_EQ(store.GetInt("min"), INT32_MIN);
    EXPECT_EQ(store.GetFloat("tenth"), 0.1f);
    // Asking for another type gives the fallback, not a converted value.
    EXPECT_EQ(store.GetInt("tenth", -1), -1);
    EXPECT_EQ(store.GetFloat("inf"), -INFINITY);
    // NaN is unequal to itself, so an equality check could not pass.
    EXPECT_TRUE(std::isnan(store.GetFloat("nan")));
    EXPECT_EQ(store.GetString("userUnlockFurnitureList"), "[0,1,2,3,7]");
    EXPECT_EQ(store.GetString(""), binary);
    EXPECT_TRUE(store.HasKey("empty"));
    EXPECT_FALSE(store.HasKey("gone"));
    EXPECT_EQ(store.All().size(), 8u);
}

TEST(FileStoreTest, EachChangeReplacesTheFileWholeAndABatchWritesOnce) {
    TempDir dir;
    const std::string path = dir.File("progress.kv");
    int writes = 0;
    // The callback runs after each successful write, which lets the test count them.
    rt::FileStore store(path, [&writes] { ++writes; });
    EXPECT_FALSE(fs::exists(path)) << "nothing is written before the first change";

    store.SetInt("userMoneyCount", 5);
    store.SetInt("userMoneyCount", 5 + 20);
    EXPECT_EQ(writes, 2);
    EXPECT_EQ(rt::FileStore::Decode(ReadBytes(path)).problem, "");
    EXPECT_FALSE(fs::exists(path + ".new"));
    {
        // Changes inside a batch stay in memory and mark the store dirty; the end of the outermost
        // batch writes them together, taking the count from 2 to 3.
        rt::StoreBatch outer(store);
        store.SetInt("userKeyCount", 3);
        {
            rt::StoreBatch inner(store);
            store.SetInt("userNormalPassLevel", 4);
        }
        EXPECT_EQ(writes, 2) << "an inner batch waits for the outer one";
        EXPECT_TRUE(store.Dirty());
    }
    EXPECT_EQ(writes, 3);
    EXPECT_FALSE(store.Dirty());
    store.DeleteKey("never there");
    EXPECT_EQ(writes, 3) << "removing a missing key changes nothing";
    const auto decoded = rt::FileStore::Decode(ReadBytes(path));
    // The file must hold exactly what memory holds, entry for entry.
    EXPECT_EQ(decoded.entries, store.All());
}

// A file that is not whole is moved aside, whatever still reads is carried into a fresh file.
TEST(FileStoreTest, DamagedFilesAreMovedAsideAndWhatStillReadsIsCarried) {
    rt::MemoryStore saved;
    saved.SetInt("userNormalPassLevel", 7);
    saved.SetInt("userMoneyCount", 120);
    saved.SetString("userUnlockFurnitureList", "[0,1,2,3]");
    const std::string whole = rt::FileStore::Encode(saved.All());
    std::string flipped = whole;
    // The key has 14 letters and its value follows directly, so this turns 120 into 920. The
    // length stays the same, and just the checksum can tell.
    flipped[flipped.find("userMoneyCount120") + 14] =
        '9';  // the money's value no longer matches its checksum
    std::string badCount = whole;
    // The closing line holds the number of entries; claiming 4 where 3 stand leaves each entry
    // readable but the file not whole.
    badCount.replace(badCount.find("end 3"), 5, "end 4");
    const std::string level = "userNormalPassLevel7\n";

    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> carried;
    };
    // Each list is in key order, as the store returns its entries. The cut inside an entry keeps
    // five letters of the second key, so just the money before it survives.
    const std::vector<Case> cases = {
        {"not a store", "SQLite format 3\0...", {}},
        {"cut inside an entry", whole.substr(0, whole.find(level) + 5), {"userMoneyCount"}},
        {"cut before its end",
         whole.substr(0, whole.find("end ")),
         {"userMoneyCount", "userNormalPassLevel", "userUnlockFurnitureList"}},
        {"a value changed", flipped, {"userNormalPassLevel", "userUnlockFurnitureList"}},
        {"a wrong count", badCount, {"userMoneyCount", "userNormalPassLevel", "userUnlockFurnitureList"}},
        {"bytes after its end",
         whole + "x",
         {"userMoneyCount", "userNormalPassLevel", "userUnlockFurnitureList"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.File("progress.kv");
        WriteBytes(path, c.bytes);
        // Set up before the store, because the damage is reported while the store is being opened.
        ErrorCapture errors;
        rt::FileStore store(path);

        std::vector<std::string> keys;
        for (const auto& [key, value] : store.All()) keys.push_back(key);
        EXPECT_EQ(keys, c.carried);
        if (store.HasKey("userNormalPassLevel")) {
            EXPECT_EQ(store.GetInt("userNormalPassLevel"), 7);
        }
        const auto aside = AsideFiles(dir.Path());
        // Stops the test here when nothing was moved aside, since the lines below read the first
        // element.
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(ReadBytes(aside[0].string()), c.bytes) << "the damaged file is kept as it was";
        EXPECT_NE(store.RecoveryMessage().find(aside[0].string()), std::string::npos)
            << store.RecoveryMessage();
        EXPECT_EQ(store.Notice(), store.RecoveryMessage());
        EXPECT_EQ(errors.errors, std::vector<std::string>{store.RecoveryMessage()});
        // Opening alone has already written the fresh file; the test has made no change to the
        // store.
        const auto fresh = rt::FileStore::Decode(ReadBytes(path));
        EXPECT_EQ(fresh.problem, "");
        EXPECT_EQ(fresh.entries, store.All());
    }
}

// A file of no bytes counts as a store without entries, not as damage, so nothing is moved aside
// or reported.
TEST(FileStoreTest, AnEmptyFileIsAnEmptyStore) {
    TempDir dir;
    const std::string path = dir.File("progress.kv");
    WriteBytes(path, "");
    rt::FileStore store(path);
    EXPECT_TRUE(store.All().empty());
    EXPECT_EQ(store.Notice(), "");
    EXPECT_TRUE(AsideFiles(dir.Path()).empty());
}

TEST(FileStoreTest, AFailedWriteKeepsTheChangesUntilTheFileTakesThem) {
    TempDir dir;
    const std::string path = dir.File("progress.kv");
    int writes = 0;
    rt::FileStore store(path, [&writes] { ++writes; });
    // A folder in the draft's place makes the write fail while the store's own path stays free.
    fs::create_directory(path + ".new");  // where the draft would go
    ErrorCapture errors;
    store.SetInt("userNormalPassLevel", 1);
    store.SetInt("userNormalPassLevel", 2);
    EXPECT_TRUE(store.Dirty());
    EXPECT_FALSE(store.Flush(1.0));
    EXPECT_EQ(writes, 0);
    // Two changes and a flush have failed by now, yet the error is reported a single time.
    EXPECT_EQ(errors.errors.size(), 1u) << "said once";
    EXPECT_NE(store.Notice().find("cannot be saved"), std::string::npos) << store.Notice();
    EXPECT_EQ(store.GetInt("userNormalPassLevel"), 2);

    fs::remove(path + ".new");
    // With the obstacle gone one write is enough, as the store kept the latest value, 2, in
    // memory.
    EXPECT_TRUE(store.Flush(1.0));
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(rt::FileStore(path).GetInt("userNormalPassLevel"), 2);
}

// A path that names a folder makes the constructor throw instead of going through the recovery
// used for damaged files.
TEST(FileStoreTest, AFolderIsNoStore) {
    TempDir dir;
    EXPECT_THROW(rt::FileStore(dir.Path().string()), std::runtime_error);
}

}  // namespace
