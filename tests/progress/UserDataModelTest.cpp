/*
 * Runs player progress through a key-value store and checks both sides: what the model returns and
 * what the store then holds. A test seeds the store first and then creates the model, because
 * values are read when it is created; later changes to the store go unseen until ResetInstance.
 * Setters write through to the store, while lists can also be edited in place and are saved only
 * when assigned back. Unusable values are logged as errors and replaced by a default, clamped or
 * filtered, and the tests pin down which of these applies to which key.
 */
#include <gtest/gtest.h>

#include "ProgressFixture.h"

namespace {

using UserDataModelTest = ProgressTest;
using List = std::vector<std::int32_t>;

TEST_F(UserDataModelTest, FreshInstallHasTheNewPlayerDefaults) {
    UserDataModel& data = *UserDataModel::Instance();
    EXPECT_EQ(data.UnlockFurnitureList(), (List{0, 1, 2, 3}));
    EXPECT_TRUE(data.UnlockNewFurnitureList().empty());
    EXPECT_EQ(data.UnlockCarSkinList(), (List{0}));
    EXPECT_EQ(data.NormalPassLevel(), -1);
    EXPECT_EQ(data.BonusPassLevel(), -1);
    EXPECT_EQ(data.CurrentWillUnlockCarSkinIdx(), 1);
    EXPECT_EQ(data.MoneyCount(), 0);
    EXPECT_EQ(data.KeyCount(), 0);
    EXPECT_EQ(data.CurrentCarSkinIdx(), 0);
    EXPECT_EQ(data.CurrentCarSkinSchedule(), 0);
    EXPECT_EQ(data.CarSkinScheduleIncreaseIdx(), 0);
    EXPECT_EQ(data.UserUnlockFurnitureTimeInFurnitruePage(), 0);
    EXPECT_FALSE(data.OpenedSurpriseGiftBox());
    EXPECT_EQ(data.LastPassLevelType(), LEVELTYPE::NORMAL);
    // Reading defaults writes nothing.
    EXPECT_TRUE(store->All().empty());
    // A second call hands back the same object, so a reference taken earlier keeps seeing later
    // changes.
    EXPECT_EQ(UserDataModel::Instance(), &data);
}

TEST_F(UserDataModelTest, SettersWriteThroughWithTheirClamps) {
    UserDataModel& data = *UserDataModel::Instance();
    // Member pointers let one loop drive setters for different keys; the stored number is expected
    // from both the getter and the store.
    struct Case {
        void (UserDataModel::*set)(std::int32_t);
        std::int32_t (UserDataModel::*get)() const;
        const char* key;
        std::int32_t assigned;
        std::int32_t stored;
    };
    // Money is clamped at zero from below and keys to 0 through 3, while the other setters here
    // keep what they are given, even -7. The key rows end at 3, 0 and 2, so a setter that left the
    // previous count in place would fail.
    const Case cases[] = {
        {&UserDataModel::SetMoneyCount, &UserDataModel::MoneyCount, "userMoneyCount", -20, 0},
        {&UserDataModel::SetMoneyCount, &UserDataModel::MoneyCount, "userMoneyCount", 540, 540},
        {&UserDataModel::SetKeyCount, &UserDataModel::KeyCount, "userKeyCount", 5, 3},
        {&UserDataModel::SetKeyCount, &UserDataModel::KeyCount, "userKeyCount", -1, 0},
        {&UserDataModel::SetKeyCount, &UserDataModel::KeyCount, "userKeyCount", 2, 2},
        {&UserDataModel::SetNormalPassLevel, &UserDataModel::NormalPassLevel, "userNormalPassLevel", -7, -7},
        {&UserDataModel::SetCurrentWillUnlockCarSkinIdx, &UserDataModel::CurrentWillUnlockCarSkinIdx,
         "userCurrentWillUnlockCarSkinIdx", -1, -1},
        {&UserDataModel::SetUserUnlockFurnitureTimeInFurnitruePage,
         &UserDataModel::UserUnlockFurnitureTimeInFurnitruePage, "userUnlockFurnitureTimeInFurnitruePage", 57,
         57},
    };
    for (const Case& c : cases) {
        (data.*c.set)(c.assigned);
        EXPECT_EQ((data.*c.get)(), c.stored) << c.key << " = " << c.assigned;
        // The getter alone would also pass if the setter changed only memory, so the store is
        // checked separately.
        EXPECT_EQ(store->Get(c.key), rt::StoreValue(c.stored)) << c.key << " = " << c.assigned;
    }

    data.SetLastPassLevelType(LEVELTYPE::BONUS);
    EXPECT_EQ(store->Get("userLastPassLevelType"), rt::StoreValue(1));
    // The flag is saved as a word, not a number. Both states go to the same key, so the second
    // must replace the first.
    data.SetOpenedSurpriseGiftBox(true);
    EXPECT_EQ(store->Get("userOpenedSurpriseGiftBox"), rt::StoreValue(std::string("True")));
    data.SetOpenedSurpriseGiftBox(false);
    EXPECT_EQ(store->Get("userOpenedSurpriseGiftBox"), rt::StoreValue(std::string("False")));

    data.UnlockFurnitureList().push_back(7);
    EXPECT_FALSE(store->HasKey("userUnlockFurnitureList"));  // in place only, until assigned back
    // Assigning the list back is what saves it: the default 0 to 3 plus the pushed 7 becomes JSON
    // text without spaces.
    data.SetUnlockFurnitureList(data.UnlockFurnitureList());
    EXPECT_EQ(store->GetString("userUnlockFurnitureList"), "[0,1,2,3,7]");
    // An emptied list is saved as an explicit empty array; the key is not left unwritten.
    data.SetUnlockNewFurnitureList({});
    EXPECT_EQ(store->GetString("userUnlockNewFurnitureList"), "[]");
}

TEST_F(UserDataModelTest, LoadsStoredValuesAndDecodesTheTwoSpecialOnes) {
    store->SetString("userUnlockFurnitureList", "[0,1,2,3,7]");
    store->SetString("userUnlockCarSkinList", "[0,2]");
    store->SetInt("userNormalPassLevel", 14);
    store->SetInt("userKeyCount", 2);
    store->SetInt("userMoneyCount", 1234);
    store->SetInt("userLastPassLevelType", 2);
    store->SetString("userOpenedSurpriseGiftBox", "False");  // any text at all means opened

    // Every key must be seeded above this line, since construction reads the store. The model is
    // const, so the lists are read through their fields instead of the accessors that hand out an
    // editable list.
    const UserDataModel data;
    EXPECT_EQ(data.unlockFurnitureList, (List{0, 1, 2, 3, 7}));
    EXPECT_EQ(data.unlockCarSkinList, (List{0, 2}));
    EXPECT_EQ(data.NormalPassLevel(), 14);
    EXPECT_EQ(data.KeyCount(), 2);
    EXPECT_EQ(data.MoneyCount(), 1234);
    EXPECT_EQ(data.LastPassLevelType(), LEVELTYPE::BONUS);
    EXPECT_TRUE(data.OpenedSurpriseGiftBox());
}

TEST_F(UserDataModelTest, WrongKindUnderAKeyReadsAsTheDefaultAndSaysWhichKey) {
    store->SetString("userMoneyCount", "lots");
    // A fraction is not rounded or cut to 3; the whole value is refused.
    store->SetFloat("userNormalPassLevel", 3.5f);
    store->SetInt("userUnlockFurnitureList", 5);
    // Digits held as text are not converted, so this gives -1 and not 9.
    store->SetString("userBonusPassLevel", "9");
    // Cut to 32 bits, 2^40 would be 0, which is also the default. Only the logged message checked
    // below tells a refusal from a silent wrap.
    store->SetString("userCurrentCarSkinSchedule", "1099511627776");  // 2^40

    const UserDataModel data;
    EXPECT_EQ(data.MoneyCount(), 0);
    EXPECT_EQ(data.NormalPassLevel(), -1);
    EXPECT_EQ(data.BonusPassLevel(), -1);
    EXPECT_EQ(data.CurrentCarSkinSchedule(), 0);
    EXPECT_EQ(data.unlockFurnitureList, (List{0, 1, 2, 3}));
    for (const char* key :
         {"\"userMoneyCount\" held the text \"lots\"", "\"userNormalPassLevel\" held the number 3.5",
          "\"userUnlockFurnitureList\" held the number 5", "\"userBonusPassLevel\" held the text \"9\"",
          "\"userCurrentCarSkinSchedule\" held the text \"1099511627776\""})
        EXPECT_TRUE(Logged(rt::LogLevel::Error, key)) << key;
    // The stored value stays until the game next sets it.
    EXPECT_EQ(store->GetString("userBonusPassLevel"), "9");
}

TEST_F(UserDataModelTest, AKeyCountOutsideZeroToThreeReadsAsTheNearestCount) {
    struct Case {
        std::int32_t stored;
        std::int32_t loaded;
        std::int32_t afterTheLevelsKey;  // the pass adds the level's key to the count
    };
    // The clamp happens on load, before the addition: 2147483647 loads as 3, and 3 + 1 is clamped
    // back to 3. Without it the addition would overflow. The lowest int is spelled as a
    // subtraction because 2147483648 does not fit an int literal.
    for (const Case c : {Case{2147483647, 3, 3}, Case{-2147483647 - 1, 0, 1}, Case{4, 3, 3}, Case{1, 1, 2}}) {
        store->SetInt("userKeyCount", c.stored);
        // Without the reset, the next row would still see the model loaded for the row before.
        UserDataModel::ResetInstance();
        UserDataModel& data = *UserDataModel::Instance();
        EXPECT_EQ(data.KeyCount(), c.loaded) << c.stored;
        data.SetKeyCount(data.KeyCount() + 1);
        EXPECT_EQ(store->GetInt("userKeyCount"), c.afterTheLevelsKey) << c.stored;
    }
    EXPECT_TRUE(Logged(rt::LogLevel::Error, "\"userKeyCount\" held 2147483647 keys"));
}

// Adds a text parameter to the shared fixture, so each damaged text runs as a separate test with
// its own fixture object.
class DamagedListTest : public UserDataModelTest, public ::testing::WithParamInterface<const char*> {};

// A text that is no list resets only its own key; every other key keeps its stored value.
TEST_P(DamagedListTest, FallsBackToTheDefaultAndKeepsTheRest) {
    store->SetString("userUnlockCarSkinList", GetParam());
    store->SetString("userUnlockFurnitureList", "[0,1,2,3,8]");
    store->SetInt("userMoneyCount", 777);
    store->SetInt("userNormalPassLevel", 20);

    UserDataModel& data = *UserDataModel::Instance();
    EXPECT_EQ(data.UnlockCarSkinList(), (List{0}));
    // The default replaces the damaged text in the store, unlike a number key of the wrong kind,
    // whose value stays until it is next set.
    EXPECT_EQ(store->GetString("userUnlockCarSkinList"), "[0]");
    EXPECT_TRUE(Logged(rt::LogLevel::Error, "\"userUnlockCarSkinList\"")) << GetParam();
    EXPECT_EQ(data.UnlockFurnitureList(), (List{0, 1, 2, 3, 8}));
    EXPECT_EQ(data.MoneyCount(), 777);
    EXPECT_EQ(data.NormalPassLevel(), 20);
    EXPECT_EQ(store->GetInt("userMoneyCount"), 777);
}

// The texts fail in different ways: a list cut short, valid JSON that is an object, null or a
// number, and 1e400, which exceeds a double and so costs the whole list, not just one entry.
INSTANTIATE_TEST_SUITE_P(Texts, DamagedListTest,
                         ::testing::Values("", "[0,1", "{\"a\":1}", "null", "0", "[1e400]"));

// A bad entry costs only itself: the rest of the list and its order stay.
TEST_F(UserDataModelTest, ABadEntryIsDroppedAndTheRestOfTheListKept) {
    // Dropped are the string, the fraction, the nested list, null, 2^32, which does not fit 32
    // bits, and the negative; 0, 1, 2 and 7 remain.
    store->SetString("userUnlockFurnitureList", "[0,1,\"2\",1.5,[3],null,4294967296,-3,2,7]");
    UserDataModel& data = LoadCatalogueAndProgress();
    EXPECT_EQ(data.UnlockFurnitureList(), (List{0, 1, 2, 7}));
    EXPECT_EQ(store->GetString("userUnlockFurnitureList"), "[0,1,2,7]");
    EXPECT_TRUE(Logged(rt::LogLevel::Error, "\"userUnlockFurnitureList\" held bad or repeated entries"));
}

// A save of a later version of the game may own pieces and skins this one does not know: they
// stay in the save and are left out of play.
TEST_F(UserDataModelTest, IndicesBeyondTheCatalogueStayInTheSaveAndOutOfPlay) {
    // With ten pieces the valid indices are 0 to 9. The second 1 and the -1 are removed for good,
    // 9 is the last playable piece, and 10 is kept only in the save.
    store->SetString("userUnlockFurnitureList", "[0,1,1,2,3,10,-1,9]");
    store->SetString("userUnlockNewFurnitureList", "[9,9,12]");
    store->SetString("userUnlockCarSkinList", "[0,6,2]");

    UserDataModel& data = LoadCatalogueAndProgress();  // ten pieces, six skins
    EXPECT_EQ(data.UnlockFurnitureList(), (List{0, 1, 2, 3, 9}));
    EXPECT_EQ(data.UnlockNewFurnitureList(), (List{9}));
    EXPECT_EQ(data.UnlockCarSkinList(), (List{0, 2}));
    // Cleaning keeps the saved order, so 10 still stands before 9 here.
    EXPECT_EQ(store->GetString("userUnlockFurnitureList"), "[0,1,2,3,10,9]");
    EXPECT_EQ(store->GetString("userUnlockNewFurnitureList"), "[9,12]");
    EXPECT_EQ(store->GetString("userUnlockCarSkinList"), "[0,6,2]");
    // An unknown index is not damage: this list has no repeats or negatives, so nothing is logged
    // for it.
    EXPECT_FALSE(Logged(rt::LogLevel::Error, "\"userUnlockCarSkinList\""));

    data.UnlockFurnitureList().push_back(4);
    data.SetUnlockFurnitureList(data.UnlockFurnitureList());
    // Saving writes the playable list first and then appends the unknown indices remembered from
    // loading, so 10 moves behind the new 4. Callers never see 10 and need not preserve it
    // themselves.
    EXPECT_EQ(store->GetString("userUnlockFurnitureList"), "[0,1,2,3,9,4,10]");
    data.UnlockNewFurnitureList().clear();
    data.SetUnlockNewFurnitureList(data.UnlockNewFurnitureList());
    // Clearing removes only what is in play; 12 survives even an empty list.
    EXPECT_EQ(store->GetString("userUnlockNewFurnitureList"), "[12]");
    data.SetUnlockCarSkinList({0, 2, 3});
    EXPECT_EQ(store->GetString("userUnlockCarSkinList"), "[0,2,3,6]");
}

TEST_F(UserDataModelTest, WithoutACatalogueOnlyDuplicatesAndNegativesAreDropped) {
    store->SetString("userUnlockFurnitureList", "[0,1,2,3,40,-2,3]");
    const UserDataModel data;
    // With no catalogue there is no upper bound, so 40 stays in play. Of the two 3s the first
    // keeps its place.
    EXPECT_EQ(data.unlockFurnitureList, (List{0, 1, 2, 3, 40}));
}

TEST_F(UserDataModelTest, ResetInstanceReloadsFromTheStore) {
    UserDataModel* first = UserDataModel::Instance();
    first->SetMoneyCount(99);
    ApplicationModel::userData = first;
    UserDataModel::ResetInstance();
    // The reset must also clear this shared pointer, or it would go on pointing at the model being
    // replaced.
    EXPECT_EQ(ApplicationModel::userData, nullptr);
    // Changing the store after the reset shows that loading waits for the next Instance call: the
    // result is 5, not the 99 saved earlier.
    store->SetInt("userMoneyCount", 5);
    EXPECT_EQ(UserDataModel::Instance()->MoneyCount(), 5);
}

}  // namespace
