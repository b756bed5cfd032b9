/*
 * Checks how an ObjectPool fills itself, hands out copies of a prefab, grows, and copes with
 * copies that fail or vanish. The fixture hangs the pool under a holder node with a template and
 * an amount of three; the tests then advance frames with Step and inspect the pool's list. A copy
 * counts as free while its node is inactive, so it has to be activated before the next request,
 * which Take does. The fill comes on the fourth Step, so tests that need a full pool step four
 * times.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SceneFixture.h"
#include "runtime/Log.h"
#include "runtime/Node.h"
#include "runtime/Prefab.h"
#include "util/ObjectPool.h"

namespace {

class ObjectPoolTest : public scenetest::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        // The sink holds a pointer to this fixture, so TearDown has to remove it. The text is
        // copied because the message is only a view.
        rt::Log::SetSink([this](rt::LogLevel level, std::string_view message) {
            if (level == rt::LogLevel::Error) errors.emplace_back(message);
        });
        holder = scene->CreateNode("Holder");
        pool = scene->CreateNode("Pool", holder)->AddComponent<ObjectPool>();
        pool->pooledObject = &copyTemplate;
        pool->pooledAmount = 3;
    }
    void TearDown() override {
        // The scene goes first: its pool points at copyTemplate, a member that would otherwise be
        // destroyed before the inherited scene.
        scene.reset();
        rt::Log::SetSink(nullptr);
        SceneTest::TearDown();
    }

    // Takes a copy from the pool and puts it in use.
    rt::Node* Take() {
        rt::Node* copy = pool->GetPooledObject();
        if (copy) copy->SetActive(true);
        return copy;
    }

    rt::Prefab copyTemplate =
        rt::Prefab::FromText(R"({"name": "Copy", "children": [{"name": "Part"}]})", "copy");
    rt::Node* holder = nullptr;
    ObjectPool* pool = nullptr;
    std::vector<std::string> errors;
};

TEST_F(ObjectPoolTest, FillsThreeFramesAfterItFirstRunsWithInactiveCopies) {
    Step(3);
    EXPECT_TRUE(pool->pooledObjectLst.empty());
    EXPECT_FALSE(pool->inited);
    Step();
    EXPECT_TRUE(pool->inited);
    ASSERT_EQ(pool->pooledObjectLst.size(), 3u);
    for (rt::Node* copy : pool->pooledObjectLst) {
        EXPECT_FALSE(copy->ActiveSelf());
        EXPECT_EQ(copy->Name(), "Copy");
        EXPECT_NE(copy->FindChild("Part"), nullptr);
    }
}

struct PlaceCase {
    std::string name;
    InitType type;
};

class ObjectPoolPlaceTest : public ObjectPoolTest, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(ObjectPoolPlaceTest, PutsCopiesWhereItsTypeSays) {
    // The custom parent is set for all four types, so the type alone decides the place. No frame
    // has run yet, so the request itself has to make the copy.
    rt::Node* custom = scene->CreateNode("Custom");
    pool->parentTransform = custom;
    pool->initType = GetParam().type;
    rt::Node* copy = pool->GetPooledObject();
    ASSERT_NE(copy, nullptr);
    const rt::Node* expected = nullptr;
    switch (GetParam().type) {
        case InitType::Root:
            expected = &scene->Root();
            break;
        case InitType::Sibling:
            // The pool's own node hangs under holder, so its siblings do too.
            expected = holder;
            break;
        case InitType::Child:
            expected = &pool->GetNode();
            break;
        case InitType::Custom:
            expected = custom;
            break;
    }
    EXPECT_EQ(copy->Parent(), expected);
}

INSTANTIATE_TEST_SUITE_P(Types, ObjectPoolPlaceTest,
                         ::testing::Values(PlaceCase{"Root", InitType::Root},
                                           PlaceCase{"Sibling", InitType::Sibling},
                                           PlaceCase{"Child", InitType::Child},
                                           PlaceCase{"Custom", InitType::Custom}),
                         scenetest::CaseName<::testing::TestParamInfo<PlaceCase>>);

TEST_F(ObjectPoolTest, ARequestBeforeTheFillGrowsAndTheFillStillAddsItsAmount) {
    // One step leaves the pool empty, so Take makes a copy on demand. The fill three steps later
    // still adds its full amount: 1 + 3 = 4.
    Step();
    rt::Node* early = Take();
    ASSERT_NE(early, nullptr);
    Step(3);
    ASSERT_EQ(pool->pooledObjectLst.size(), 4u);
    EXPECT_EQ(pool->pooledObjectLst.front(), early);
    // The early copy is still in use: the next request gets the first of the fill.
    EXPECT_EQ(Take(), pool->pooledObjectLst[1]);
}

TEST_F(ObjectPoolTest, HandsOutTheFirstFreeCopyInCreationOrder) {
    Step(4);
    rt::Node* a = Take();
    rt::Node* b = Take();
    rt::Node* c = Take();
    EXPECT_EQ((std::vector<rt::Node*>{a, b, c}), pool->pooledObjectLst);
    // c is freed before b, yet b comes back first: the search follows list order, not the order of
    // release.
    c->SetActive(false);
    b->SetActive(false);
    EXPECT_EQ(Take(), b);
    EXPECT_EQ(Take(), c);
    // All in use: a growing pool makes a fourth.
    rt::Node* d = Take();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(pool->pooledObjectLst.size(), 4u);
    EXPECT_EQ(pool->pooledObjectLst.back(), d);
}

TEST_F(ObjectPoolTest, WithoutGrowthAFullyUsedPoolGivesNothing) {
    pool->willGrow = false;
    Step();
    EXPECT_EQ(pool->GetPooledObject(), nullptr);  // not filled yet
    Step(3);
    for (int i = 0; i < 3; ++i) ASSERT_NE(Take(), nullptr);
    EXPECT_EQ(pool->GetPooledObject(), nullptr);
    EXPECT_EQ(pool->pooledObjectLst.size(), 3u);
    pool->pooledObjectLst[1]->SetActive(false);
    EXPECT_EQ(pool->GetPooledObject(), pool->pooledObjectLst[1]);
}

TEST_F(ObjectPoolTest, CopiesThatCannotBeMadeAreLoggedAndSkipped) {
    // The fill fails three times and the later request once, which gives the four errors. inited
    // is set even though nothing was made.
    pool->initType = InitType::Custom;  // without a parentTransform
    Step(4);
    EXPECT_TRUE(pool->inited);
    EXPECT_TRUE(pool->pooledObjectLst.empty());
    EXPECT_EQ(pool->GetPooledObject(), nullptr);
    ASSERT_EQ(errors.size(), 4u);
    EXPECT_EQ(errors.front(), "missing parenttransform within custom init type !!!");

    errors.clear();
    pool->initType = static_cast<InitType>(7);
    EXPECT_EQ(pool->GetPooledObject(), nullptr);
    EXPECT_EQ(errors, (std::vector<std::string>{"whatttttttt !!!"}));
}

TEST_F(ObjectPoolTest, ACopyDestroyedElsewhereLeavesTheList) {
    Step(4);
    rt::Node* first = pool->pooledObjectLst.front();
    rt::Node* second = pool->pooledObjectLst[1];
    first->Destroy();
    // This request comes before the step that completes the destruction, so the pool has to pass
    // over first by itself. Afterwards 3 - 1 = 2 copies remain.
    EXPECT_EQ(pool->GetPooledObject(), second);  // going away: never handed out
    Step();
    EXPECT_EQ(pool->pooledObjectLst.size(), 2u);
    EXPECT_EQ(pool->pooledObjectLst.front(), second);

    // Copies at the top level outlive their pool without reaching back to it.
    pool->initType = InitType::Root;
    rt::Node* top = Take();
    holder->Destroy();
    Step();
    top->Destroy();
    Step();
    EXPECT_TRUE(errors.empty());
}

}  // namespace
