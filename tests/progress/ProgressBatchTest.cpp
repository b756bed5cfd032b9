// Every change one event makes to the progress reaches the store as one transaction.
#include <gtest/gtest.h>

#include <set>

#include "ProgressFixture.h"

namespace {

// A memory store that notes which keys each transaction of the store would carry.
class TransactionLog final : public rt::KeyValueStore {
public:
    std::int32_t GetInt(const std::string& key, std::int32_t d) const override {
        return values_.GetInt(key, d);
    }
    float GetFloat(const std::string& key, float d) const override { return values_.GetFloat(key, d); }
    std::string GetString(const std::string& key, const std::string& d) const override {
        return values_.GetString(key, d);
    }
    std::optional<rt::StoreValue> Get(const std::string& key) const override { return values_.Get(key); }
    // Like the other writes, this passes through Note, which records the key even when the value
    // stays the same. The log therefore shows writes, not changes.
    void SetInt(const std::string& key, std::int32_t v) override {
        Note(key, [&] { values_.SetInt(key, v); });
    }
    void SetFloat(const std::string& key, float v) override {
        Note(key, [&] { values_.SetFloat(key, v); });
    }
    void SetString(const std::string& key, const std::string& v) override {
        Note(key, [&] { values_.SetString(key, v); });
    }
    bool HasKey(const std::string& key) const override { return values_.HasKey(key); }
    void DeleteKey(const std::string& key) override {
        Note(key, [&] { values_.DeleteKey(key); });
    }
    void DeleteAll() override {
        // "*" stands for all keys, as the store is emptied without naming them.
        Note("*", [&] { values_.DeleteAll(); });
    }
    std::vector<std::pair<std::string, rt::StoreValue>> All() const override { return values_.All(); }
    void BeginBatch() override { ++depth_; }
    void EndBatch() override {
        // Batches may nest; only the outermost end closes the transaction, so a helper with its
        // own batch joins that of its caller.
        if (--depth_ == 0) Close();
    }

    // One set of keys per closed transaction, oldest first. Within a set, neither the order of
    // writes nor repeated writes to a key can be seen.
    std::vector<std::set<std::string>> transactions;

private:
    template <class F>
    void Note(const std::string& key, F set) {
        set();
        open_.insert(key);
        if (depth_ == 0) Close();
    }
    // A batch without writes leaves no entry.
    void Close() {
        if (!open_.empty()) transactions.push_back(open_);
        open_.clear();
    }

    rt::MemoryStore values_;
    int depth_ = 0;
    std::set<std::string> open_;
};

using Keys = std::set<std::string>;

class ProgressBatchTest : public ProgressTest {
protected:
    void SetUp() override {
        ProgressTest::SetUp();
        auto transactions = std::make_unique<TransactionLog>();
        // The platform takes ownership in the next line, so the plain pointer is taken first to
        // keep the log reachable.
        log = transactions.get();
        app->GetPlatform().SetStore(std::move(transactions));
        // The base fixture's memory store has just been replaced, so its pointer must not be used
        // any more.
        store = nullptr;
    }
    TransactionLog* log = nullptr;
};

TEST_F(ProgressBatchTest, OperationsThatChangeSeveralKeysAreOneTransaction) {
    UserDataModel& data = LoadCatalogueAndProgress();
    // Loading may write to the store as well; clearing leaves the operations below as the sole
    // entries.
    log->transactions.clear();

    ApplicationModel::UnLockFurniture(7);
    ApplicationModel::UnlockCarByCarIdx(2);
    data.SetCurrentCarSkinSchedule(100);
    ApplicationModel::ChangeCurrentWillUnlockCarSkinIdx();
    // Four entries for four calls. The schedule key appears twice: alone from the direct setter,
    // which has no batch around it, and again with the next pick, which resets the bar, advances
    // the step and stores the new skin together. If these were saved apart, a crash between them
    // could leave a full bar for a skin just chosen.
    EXPECT_EQ(log->transactions,
              (std::vector<Keys>{{"userUnlockFurnitureList", "userUnlockNewFurnitureList"},
                                 {"userUnlockCarSkinList", "userCurrentCarSkinIdx"},
                                 {"userCurrentCarSkinSchedule"},
                                 {"userCurrentCarSkinSchedule", "userCarSkinScheduleIncreaseIdx",
                                  "userCurrentWillUnlockCarSkinIdx"}}));
}

TEST_F(ProgressBatchTest, TheRepairsOfADamagedSaveAreOneTransaction) {
    // Each list is damaged differently: a duplicate index, text that is not JSON, and an index
    // below zero. These direct writes count as three transactions themselves, hence the clear
    // before loading.
    log->SetString("userUnlockFurnitureList", "[0,1,1,2]");
    log->SetString("userUnlockNewFurnitureList", "nonsense");
    log->SetString("userUnlockCarSkinList", "[0,-1]");
    log->transactions.clear();
    LoadCatalogueAndProgress();
    EXPECT_EQ(log->transactions, (std::vector<Keys>{{"userUnlockFurnitureList", "userUnlockNewFurnitureList",
                                                     "userUnlockCarSkinList"}}));
}

}  // namespace
