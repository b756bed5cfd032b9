#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <type_traits>

#include "SceneFixture.h"
#include "ads/AdManager.h"
#include "ads/TestAdService.h"
#include "core/GameEventManager.h"
#include "pages/BasePage.h"
#include "pages/FlyCoinManager.h"
#include "pages/FurnitureGiftPage.h"
#include "pages/FurniturePage.h"
#include "pages/GameKeyRewardPage.h"
#include "pages/GamePage.h"
#include "pages/GamePassPage.h"
#include "pages/GameSurpriseGiftPage.h"
#include "pages/PageManager.h"
#include "pages/SettingPage.h"
#include "runtime/Animator.h"
#include "runtime/Node.h"

namespace {

class PagesTest : public scenetest::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        ASSERT_EQ(PageManager::Instance, nullptr);
        pagesNode = scene->CreateNode("Pages");
        manager = pagesNode->AddComponent<PageManager>();
    }

    // A page node with a closed content child.
    template <class Page>
    Page* MakePage(const std::string& name) {
        rt::Node* node = scene->CreateNode(name, pagesNode);
        auto* page = node->AddComponent<Page>();
        page->content = scene->CreateNode("Content", node);
        page->content->SetActive(false);
        return page;
    }

    rt::Node* pagesNode = nullptr;
    PageManager* manager = nullptr;
};

TEST_F(PagesTest, BasePageWithoutAnimatorOpensAndClosesAtOnce) {
    auto* page = MakePage<BasePage>("Plain");
    page->Open();
    EXPECT_TRUE(page->content->ActiveSelf());
    page->Close();
    EXPECT_FALSE(page->content->ActiveSelf());
}

TEST_F(PagesTest, BasePageWithAnimatorStaysOpenUntilTheCloseClipEnds) {
    rt::Node* node = scene->CreateNode("Animated", pagesNode);
    auto* animator = node->AddComponent<rt::Animator>();
    for (const char* name : {"open", "close"}) {
        rt::AnimationClip clip;
        clip.name = name;
        clip.length = 0.5f;
        animator->AddClip(clip);
    }
    auto* page = node->AddComponent<BasePage>();
    page->content = scene->CreateNode("Content", node);
    page->content->SetActive(false);
    ASSERT_EQ(page->_animator, animator);

    page->Open();
    EXPECT_TRUE(page->content->ActiveSelf());
    EXPECT_EQ(animator->Playing(), "open");
    Step(3);
    const float playedFor = animator->PlayTime();
    page->Open();  // already open: the clip is not restarted
    EXPECT_FLOAT_EQ(animator->PlayTime(), playedFor);

    page->Close();
    EXPECT_EQ(animator->Playing(), "close");
    Step(scenetest::Frames(0.5f) - 1);
    EXPECT_TRUE(page->content->ActiveSelf());
    Step();
    EXPECT_FALSE(page->content->ActiveSelf());
}

TEST_F(PagesTest, ASecondRegistryDestroysItsOwnNode) {
    rt::Node* other = scene->CreateNode("OtherPages");
    other->AddComponent<PageManager>();
    EXPECT_EQ(PageManager::Instance, manager);
    Step();
    EXPECT_EQ(scene->Find("OtherPages"), nullptr);
    EXPECT_EQ(PageManager::Instance, manager);

    pagesNode->Destroy();
    Step();
    EXPECT_EQ(PageManager::Instance, nullptr);
}

struct PageCase {
    std::string name;
    std::function<void(rt::Scene&, std::function<void()>&, std::function<void()>&, rt::Node*&)> make;
};

template <class Page>
PageCase Case(const std::string& name) {
    return {name, [name](rt::Scene& scene, std::function<void()>& open, std::function<void()>& close,
                         rt::Node*& content) {
                rt::Node* node = scene.CreateNode(name);
                auto* page = node->AddComponent<Page>();
                page->content = scene.CreateNode("Content", node);
                page->content->SetActive(false);
                content = page->content;
                if constexpr (std::is_same_v<Page, GamePassPage>)
                    open = [page] { page->Open(LEVELTYPE::BONUS); };
                else
                    open = [page] { page->Open(); };
                close = [page] { page->Close(); };
            }};
}

class PageConventionTest : public PagesTest, public ::testing::WithParamInterface<PageCase> {};

TEST_P(PageConventionTest, OpensOnceAndNotesItselfThenCloses) {
    std::function<void()> open, close;
    rt::Node* content = nullptr;
    GetParam().make(*scene, open, close, content);

    open();
    EXPECT_TRUE(content->ActiveSelf());
    EXPECT_EQ(manager->TakeLastOpenedPage(), GetParam().name);
    open();  // already open: not noted again
    EXPECT_EQ(manager->TakeLastOpenedPage(), "");
    close();
    EXPECT_FALSE(content->ActiveSelf());
    open();  // the same page again is a new opening
    EXPECT_EQ(manager->TakeLastOpenedPage(), GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(
    Pages, PageConventionTest,
    ::testing::Values(Case<GamePassPage>("GamePassPage"), Case<GameKeyRewardPage>("GameKeyRewardPage"),
                      Case<GameSurpriseGiftPage>("GameSurpriseGiftPage"), Case<SettingPage>("SettingPage"),
                      Case<FurniturePage>("FurniturePage"), Case<FlyCoinManager>("FlyCoinManager"),
                      Case<FurnitureGiftPage>("FurnitureGiftPage")),
    scenetest::CaseName<::testing::TestParamInfo<PageCase>>);

TEST_F(PagesTest, PassPageRemembersTheLevelTypeItWasOpenedFor) {
    auto* page = MakePage<GamePassPage>("GamePassPage");
    page->Open(LEVELTYPE::BONUS);
    page->Open(LEVELTYPE::NORMAL);  // already open
    EXPECT_EQ(page->openedType, LEVELTYPE::BONUS);
}

// The reward pages of a passed normal level, wired in the registry.
class RewardPagesTest : public PagesTest {
protected:
    void SetUp() override {
        PagesTest::SetUp();
        manager->gamePassPage = passPage = MakePage<GamePassPage>("GamePassPage");
        manager->surpriseGiftPage = giftPage = MakePage<GameSurpriseGiftPage>("GameSurpriseGiftPage");
        manager->keyRewardPage = keyPage = MakePage<GameKeyRewardPage>("GameKeyRewardPage");
    }
    void TearDown() override {
        ApplicationModel::showSurpriseGiftLastPassLevelCnt = 0;
        PagesTest::TearDown();
    }

    GamePassPage* passPage = nullptr;
    GameSurpriseGiftPage* giftPage = nullptr;
    GameKeyRewardPage* keyPage = nullptr;
};

TEST_F(RewardPagesTest, KeyRewardLeadsToTheSurpriseGiftOnlyWhenDueAndReady) {
    struct Case {
        int countdown;
        bool ads;
        bool gift;
    };
    for (const Case c :
         {Case{1, true, false}, Case{0, true, true}, Case{-2, true, true}, Case{0, false, false}}) {
        SCOPED_TRACE(testing::Message() << "countdown " << c.countdown << ", ads " << c.ads);
        ApplicationModel::showSurpriseGiftLastPassLevelCnt = c.countdown;
        std::unique_ptr<AdManager> ads;
        if (c.ads) ads = std::make_unique<AdManager>(std::make_shared<TestAdService>());
        passPage->content->SetActive(false);
        giftPage->content->SetActive(false);

        keyPage->Open();
        keyPage->Close();
        EXPECT_FALSE(keyPage->IsOpen());
        EXPECT_EQ(giftPage->IsOpen(), c.gift);
        EXPECT_EQ(passPage->IsOpen(), !c.gift);
        EXPECT_EQ(ApplicationModel::showSurpriseGiftLastPassLevelCnt, c.countdown);
    }
}

TEST_F(RewardPagesTest, SurpriseGiftLeadsToTheLevelCompletePageAndAClosedPageLeadsNowhere) {
    giftPage->Close();
    EXPECT_FALSE(passPage->IsOpen());
    keyPage->Close();
    EXPECT_FALSE(passPage->IsOpen());

    giftPage->Open();
    giftPage->Close();
    EXPECT_TRUE(passPage->IsOpen());
    EXPECT_EQ(passPage->openedType, LEVELTYPE::NORMAL);
}

TEST_F(PagesTest, HudFollowsTheGameEventsUntilDestroyed) {
    auto* hud = MakePage<GamePage>("GamePage");
    hud->EnableResetAnimation(true);
    hud->InteractableUnDo(true);
    GameEventManager::SendOnFurnitureLoadFinshedEvent();
    EXPECT_TRUE(hud->passButtonShown);

    GameEventManager::SendOnGameStartEvent(7, LEVELTYPE::BONUS);
    EXPECT_EQ(hud->shownLevel, 7);
    EXPECT_EQ(hud->shownType, LEVELTYPE::BONUS);
    EXPECT_FALSE(hud->passButtonShown);
    EXPECT_FALSE(hud->undoInteractable);
    EXPECT_FALSE(hud->resetAnimationOn);

    hud->GetNode().Destroy();
    Step();
    EXPECT_EQ(GameEventManager::OnGameStartEvent.Count(), 0u);
    EXPECT_EQ(GameEventManager::OnFurnitureLoadFinshedEvent.Count(), 0u);
}

}  // namespace
