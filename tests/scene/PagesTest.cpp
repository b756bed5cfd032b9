/*
 * Checks the game's pages: opening and closing, the lock on the board, the page registry, the
 * chain of reward pages and the in-game HUD. The fixture wires a PageManager to a GameManager, and
 * MakePage adds closed pages beneath it. Opening shows a page's content and can note its name in
 * the registry; closing hides it, at once or after an animation, and may open a follow-up page.
 * Animations and routines advance with Step, so timed checks count frames. Some tests change
 * static state, such as the fields of ApplicationModel, and put it back for the tests that follow.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <type_traits>

#include "SceneFixture.h"
#include "ads/AdManager.h"
#include "ads/TestAdService.h"
#include "core/GameManager.h"
#include "core/vocab/GameEventManager.h"
#include "pages/BasePage.h"
#include "pages/FlyCoinManager.h"
#include "pages/FurnitureGiftPage.h"
#include "pages/FurniturePage.h"
#include "pages/GameKeyRewardPage.h"
#include "pages/GamePage.h"
#include "pages/GamePageKey.h"
#include "pages/GamePageKeys.h"
#include "pages/GamePassPage.h"
#include "pages/GameSurpriseGiftPage.h"
#include "pages/PageManager.h"
#include "pages/SettingPage.h"
#include "progress/ApplicationModel.h"
#include "progress/UserDataModel.h"
#include "runtime/Animator.h"
#include "runtime/Graphic.h"
#include "runtime/Node.h"
#include "runtime/Tween.h"
#include "runtime/ui/UIAnimation.h"
#include "runtime/ui/UIParticles.h"
#include "scene/GameAudioManager.h"

namespace {

// A page registry wired to a puzzle controller that is held back (no level starts by itself),
// a test ad service and the sound manager.
class PagesTest : public scenetest::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        // The registry is a static instance, so one left over from an earlier test would make this
        // fixture's own PageManager the second one, which destroys its node.
        ASSERT_EQ(PageManager::Instance, nullptr);
        rt::Node* gameNode = scene->CreateNode("Game");
        // The node is switched off before the component is added; this is what holds the
        // controller back.
        gameNode->SetActive(false);
        game = gameNode->AddComponent<GameManager>();
        ads = std::make_unique<AdManager>(std::make_shared<TestAdService>());
        pagesNode = scene->CreateNode("Pages");
        manager = pagesNode->AddComponent<PageManager>();
        manager->Wire(*game, *ads, *CreateGameAudio(*scene));
    }

    void TearDown() override {
        // The registry in the scene was wired to the ad manager, so the scene is torn down while
        // the ad manager still exists.
        scene.reset();
        ads.reset();
        SceneTest::TearDown();
    }

    // A page node of the registry with a closed content child and the page's widgets in it.
    template <class Page>
    Page* MakePage(const std::string& name) {
        rt::Node* node = scene->CreateNode(name, pagesNode);
        auto* page = node->AddComponent<Page>();
        page->content = scene->CreateNode("Content", node);
        // The content is hidden before the page is used, because a page whose content is active
        // counts as open and a later Open would do nothing.
        page->content->SetActive(false);
        page->SetRegistry(*manager);
        page->BuildContent();
        return page;
    }

    // An "open" and a "close" clip of half a second on the node.
    static rt::Animator* AddClips(rt::Node& node) {
        auto* animator = node.AddComponent<rt::Animator>();
        // These are the clip names that BasePage plays on opening and closing. With half a second
        // each, a test can place the last frame before the end exactly.
        for (const char* name : {"open", "close"}) {
            rt::AnimationClip clip;
            clip.name = name;
            clip.length = 0.5f;
            animator->AddClip(clip);
        }
        return animator;
    }

    GameManager* game = nullptr;
    std::unique_ptr<AdManager> ads;
    rt::Node* pagesNode = nullptr;
    PageManager* manager = nullptr;
};

TEST_F(PagesTest, BasePageWithoutAnimatorOpensAndClosesAtOnce) {
    auto* page = MakePage<BasePage>("Plain");
    // No Step is needed between the calls: without an animator the content is switched within Open
    // and Close themselves.
    page->Open();
    EXPECT_TRUE(page->content->ActiveSelf());
    page->Close();
    EXPECT_FALSE(page->content->ActiveSelf());
}

TEST_F(PagesTest, BasePageWithAnimatorStaysOpenUntilTheCloseClipEnds) {
    rt::Node* node = scene->CreateNode("Animated", pagesNode);
    // The animator is put on the node before the page is added, and the check below confirms that
    // the page has found it. MakePage is not used here because it creates its own node.
    rt::Animator* animator = AddClips(*node);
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
    Step(3);
    page->Close();  // closing already: the clip is not restarted
    EXPECT_NEAR(animator->PlayTime(), 3.0f * scenetest::kFrame, 1e-4f);
    // Three frames of the close clip have already played. With F frames in half a second, 3 + (F -
    // 4) = F - 1, so the content must still be visible; the single step after that reaches F and
    // hides it.
    Step(scenetest::Frames(0.5f) - 4);
    EXPECT_TRUE(page->content->ActiveSelf());
    Step();
    EXPECT_FALSE(page->content->ActiveSelf());
}

// A page that covers the board holds the level's lock exactly while it is open: until its close
// clip has ended, and never twice.
TEST_F(PagesTest, APageOverTheBoardHoldsTheLockUntilItHasClosed) {
    // The controller is held back and has made no level, so the test supplies the one whose lock
    // is counted.
    game->level = std::make_unique<LevelModel>();
    auto* book = MakePage<FurniturePage>("FurniturePage");
    book->Open();
    book->Open();
    // The second Open found the page open and took no second lock. Otherwise the count would be 2
    // and the one Close would leave the board locked.
    EXPECT_EQ(game->LockCnt(), 1);
    book->Close();
    EXPECT_EQ(game->LockCnt(), 0);

    rt::Node* node = scene->CreateNode("AnimatedBook", pagesNode);
    AddClips(*node);
    auto* animated = node->AddComponent<FurniturePage>();
    animated->content = scene->CreateNode("Content", node);
    animated->content->SetActive(false);
    animated->SetRegistry(*manager);
    animated->BuildContent();
    animated->Open();
    animated->Close();
    // One frame before the close clip ends the lock must still be held. Releasing it in Close
    // would free the board while the page still covers it.
    Step(scenetest::Frames(0.5f) - 1);
    EXPECT_EQ(game->LockCnt(), 1);
    Step();
    EXPECT_EQ(game->LockCnt(), 0);
    EXPECT_FALSE(game->IsAnimating());
}

TEST_F(PagesTest, ASecondRegistryDestroysItsOwnNode) {
    rt::Node* other = scene->CreateNode("OtherPages");
    other->AddComponent<PageManager>();
    EXPECT_EQ(PageManager::Instance, manager);
    // The newcomer's node disappears with the next step, while Instance keeps pointing at the
    // first registry throughout.
    Step();
    EXPECT_EQ(scene->Find("OtherPages"), nullptr);
    EXPECT_EQ(PageManager::Instance, manager);

    // Destroying the registry that owns Instance must clear it; a pointer left behind would dangle
    // and trip the check in the next SetUp.
    pagesNode->Destroy();
    Step();
    EXPECT_EQ(PageManager::Instance, nullptr);
}

TEST_F(PagesTest, AMissingPageFailsTheCheckNamingIt) {
    // One page is wired and the others are left null, so the message can be checked both ways: it
    // names a missing page and leaves out the present one.
    manager->gamePassPage = MakePage<GamePassPage>("GamePassPage");
    try {
        manager->CheckWiring();
        ADD_FAILURE() << "no error";
    } catch (const std::logic_error& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find("keyRewardPage"), std::string::npos) << message;
        EXPECT_EQ(message.find("gamePassPage"), std::string::npos) << message;
    }
}

// One row of the table for the convention test. The page is made through a function because each
// row needs a different page type, and it can only be built once the fixture has a scene.
struct PageCase {
    std::string name;
    std::string tweenId;  // "" when the page has none
    bool coversBoard;
    std::function<BasePage*(PagesTest&)> make;
};

// Every page but the level-complete page, whose closing starts a level; the pages a reward page
// leads on to are registered.
class PageConventionTest : public PagesTest, public ::testing::WithParamInterface<PageCase> {
protected:
    void SetUp() override {
        PagesTest::SetUp();
        // Closing a reward page opens the next page through the registry, so these two must exist
        // even when another page is under test.
        manager->gamePassPage = MakePage<GamePassPage>("ChainPassPage");
        manager->surpriseGiftPage = MakePage<GameSurpriseGiftPage>("ChainGiftPage");
        // The furniture gift page opens only while a piece is locked (a new player owns four).
        catalogue_ = ApplicationModel::furnitureList;
        // With four pieces owned, a catalogue of six leaves 6 - 4 = 2 locked. The list is static,
        // so the original is saved above and restored in TearDown.
        ApplicationModel::furnitureList = {"Sofa", "Armchair", "Bookshelf", "Dining Table", "Chair", "Bed"};
    }
    void TearDown() override {
        ApplicationModel::furnitureList = catalogue_;
        PagesTest::TearDown();
    }
    std::vector<std::string> catalogue_;

public:
    // Builds a table row for one page type. It is public and static because the table is created
    // outside the class, before any fixture exists.
    template <class Page>
    static PageCase Case(const std::string& name, const std::string& tweenId, bool coversBoard) {
        return {name, tweenId, coversBoard, [name](PagesTest& test) -> BasePage* {
                    // MakePage is protected, so it is reached through this class rather than
                    // through PagesTest. The cast is valid because the test passes itself, a
                    // PageConventionTest, to make.
                    return static_cast<PageConventionTest&>(test).MakePage<Page>(name);
                }};
    }
};

TEST_P(PageConventionTest, OpensOnceAndNotesItselfThenCloses) {
    const PageCase& c = GetParam();
    game->level = std::make_unique<LevelModel>();
    BasePage* page = c.make(*this);
    EXPECT_EQ(page->GetTraits().name, c.name);

    page->Open();
    EXPECT_TRUE(page->content->ActiveSelf());
    EXPECT_EQ(manager->TakeLastOpenedPage(), c.name);
    EXPECT_EQ(game->LockCnt(), c.coversBoard ? 1 : 0);
    page->Open();  // already open: not noted again
    // Taking the name also clears it, so an empty answer here proves that the second Open noted
    // nothing.
    EXPECT_EQ(manager->TakeLastOpenedPage(), "");
    EXPECT_EQ(game->LockCnt(), c.coversBoard ? 1 : 0);

    // Two tweens on the same node show that closing stops tweens by id and not by node. The first
    // carries the page's id and must end; the second carries a foreign id and must go on. For a
    // page without an id, the first must survive as well.
    rt::TweenHandle own = rt::tween::Scale(page->GetNode(), 2.0f, 1.0f);
    own->SetId(c.tweenId.empty() ? "no page's" : c.tweenId);
    rt::TweenHandle other = rt::tween::Scale(page->GetNode(), 2.0f, 1.0f);
    other->SetId("gameLearn");
    page->Close();
    // Pages that close at once are already hidden by now; waiting the same time for all keeps one
    // test valid for every row.
    Step(scenetest::Frames(SettingPage::kCloseSeconds));  // the settings slide out first
    EXPECT_FALSE(page->content->ActiveSelf());
    EXPECT_EQ(game->LockCnt(), 0);
    EXPECT_EQ(own->IsActive(), c.tweenId.empty());
    EXPECT_TRUE(other->IsActive());
    // Closing a reward page may have opened and noted a follow-up page. That name is discarded so
    // that the last check sees only the reopening.
    manager->TakeLastOpenedPage();
    page->Open();  // the same page again is a new opening
    EXPECT_EQ(manager->TakeLastOpenedPage(), c.name);
}

// Each row gives the page's name, the id of the tweens it stops on closing, and whether it locks
// the board. The names and ids are compared as exact strings, so they have to match those in the
// page classes. Of these pages, only the settings and the furniture page take the lock.
INSTANTIATE_TEST_SUITE_P(
    Pages, PageConventionTest,
    ::testing::Values(
        PageConventionTest::Case<GameKeyRewardPage>("GameKeyRewardPage", "gameKeyReardPageTween", false),
        PageConventionTest::Case<GameSurpriseGiftPage>("GameSurpriseGiftPage", "surpriseGiftPage", false),
        PageConventionTest::Case<SettingPage>("SettingPage", "", true),
        PageConventionTest::Case<FurniturePage>("FurniturePage", "furniturePageTween", true),
        PageConventionTest::Case<FlyCoinManager>("FlyCoinManager", "", false),
        PageConventionTest::Case<FurnitureGiftPage>("FurnitureGiftPage", "furnitureGiftPage", false),
        PageConventionTest::Case<GamePage>("GamePage", "", false)),
    scenetest::CaseName<::testing::TestParamInfo<PageCase>>);

TEST_F(PagesTest, PassPageRemembersTheLevelTypeItWasOpenedFor) {
    auto* page = MakePage<GamePassPage>("GamePassPage");
    page->Open(LEVELTYPE::BONUS);
    page->Open(LEVELTYPE::NORMAL);  // already open
    // The second Open is ignored as a whole: it must not replace the type that the visible page
    // was opened for.
    EXPECT_EQ(page->openedType, LEVELTYPE::BONUS);
    EXPECT_EQ(manager->TakeLastOpenedPage(), "GamePassPage");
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
        // The countdown is static and would otherwise decide which page follows in later tests.
        ApplicationModel::showSurpriseGiftLastPassLevelCnt = 0;
        PagesTest::TearDown();
    }

    GamePassPage* passPage = nullptr;
    GameSurpriseGiftPage* giftPage = nullptr;
    GameKeyRewardPage* keyPage = nullptr;
};

// Closing the key page opens the gift page when the countdown is 0 or less and an ad is ready;
// otherwise it opens the level-complete page. A countdown of 1 with a ready ad gives no gift, -2
// with a ready ad does, and 0 without an ad does not.
TEST_F(RewardPagesTest, KeyRewardLeadsToTheSurpriseGiftOnlyWhenDueAndReady) {
    struct Case {
        int countdown;
        AdFill fill;
        bool gift;
    };
    for (const Case c : {Case{1, AdFill::Ready, false}, Case{0, AdFill::Ready, true},
                         Case{-2, AdFill::Ready, true}, Case{0, AdFill::None, false}}) {
        SCOPED_TRACE(testing::Message()
                     << "countdown " << c.countdown << ", fill " << static_cast<int>(c.fill));
        ApplicationModel::showSurpriseGiftLastPassLevelCnt = c.countdown;
        TestAdService::Options options;
        options.fill = c.fill;
        ads = std::make_unique<AdManager>(std::make_shared<TestAdService>(options));
        // The assignment above destroyed the previous ad manager, so the registry has to be wired
        // to the new one before any page asks for an ad.
        manager->Wire(*game, *ads, *GameAudioManager::Instance);
        // The pages left open by the previous case are hidden directly. Calling Close would set
        // off their own follow-ups: the gift page opens the level-complete page, and that one
        // starts a level.
        passPage->content->SetActive(false);
        giftPage->content->SetActive(false);

        keyPage->Open();
        keyPage->Close();
        EXPECT_FALSE(keyPage->IsOpen());
        EXPECT_EQ(giftPage->IsOpen(), c.gift);
        EXPECT_EQ(passPage->IsOpen(), !c.gift);
        // Choosing the next page only reads the countdown; it must not reset or lower it.
        EXPECT_EQ(ApplicationModel::showSurpriseGiftLastPassLevelCnt, c.countdown);
        // The cast gives both branches a common type, since the two page classes are unrelated
        // pointers to the conditional operator.
        EXPECT_EQ(manager->ShownPassPage(), c.gift ? static_cast<BasePage*>(giftPage) : passPage);
    }
}

TEST_F(RewardPagesTest, SurpriseGiftLeadsToTheLevelCompletePageAndAClosedPageLeadsNowhere) {
    // Neither page is open yet. Close must then do nothing, or a stray call would bring up the
    // level-complete page.
    giftPage->Close();
    EXPECT_FALSE(passPage->IsOpen());
    keyPage->Close();
    EXPECT_FALSE(passPage->IsOpen());
    EXPECT_EQ(manager->ShownPassPage(), nullptr);

    giftPage->Open();
    giftPage->Close();
    EXPECT_TRUE(passPage->IsOpen());
    EXPECT_EQ(passPage->openedType, LEVELTYPE::NORMAL);
}

TEST_F(PagesTest, HudFollowsTheGameEventsUntilDestroyed) {
    auto* hud = MakePage<GamePage>("GamePage");
    // Both are switched on first so that the start event has something to switch off; otherwise
    // the later checks could pass without any reaction.
    hud->EnableResetAnimation(true);
    hud->InteractableUnDo(true);
    GameEventManager::SendOnFurnitureLoadFinshedEvent();
    EXPECT_TRUE(hud->passGameButton->ActiveSelf());
    EXPECT_TRUE(hud->passGamePrompt->GetNode().ActiveSelf());
    EXPECT_TRUE(hud->passGameFinger->ActiveSelf());

    GameEventManager::SendOnGameStartEvent(7, LEVELTYPE::BONUS);
    // On a bonus level the text is still updated although its node is hidden and the bonus picture
    // is shown instead.
    EXPECT_EQ(hud->levelText->text, "STAGE\n7");
    EXPECT_FALSE(hud->levelText->GetNode().ActiveSelf());
    EXPECT_TRUE(hud->bonusImg->ActiveSelf());
    EXPECT_FALSE(hud->passGameButton->ActiveSelf());
    EXPECT_FALSE(hud->passGamePrompt->GetNode().ActiveSelf());
    EXPECT_FALSE(hud->passGameFinger->ActiveSelf());
    EXPECT_FALSE(hud->unDOBtn->interactable);
    EXPECT_FALSE(hud->resetAnimation->Enabled());
    Step(scenetest::Frames(0.5f));
    EXPECT_EQ(hud->RunningRoutineCount(), 0u);  // the finger's routine ends once it is hidden

    GameEventManager::SendOnGameStartEvent(8, LEVELTYPE::NORMAL);
    EXPECT_TRUE(hud->levelText->GetNode().ActiveSelf());
    EXPECT_FALSE(hud->bonusImg->ActiveSelf());

    // The events are static and outlive the page. A handler left behind would be called on a
    // destroyed HUD at the next event, so both counts must drop to zero.
    hud->GetNode().Destroy();
    Step();
    EXPECT_EQ(GameEventManager::OnGameStartEvent.Count(), 0u);
    EXPECT_EQ(GameEventManager::OnFurnitureLoadFinshedEvent.Count(), 0u);
}

// The prompt fades in over 0.3 s whenever the pile is loaded, on every level: each level start
// makes it transparent again.
TEST_F(PagesTest, HudPromptFadesInOnEveryLevel) {
    auto* hud = MakePage<GamePage>("GamePage");
    hud->Open();
    for (int level = 1; level <= 2; ++level) {
        SCOPED_TRACE(level);
        GameEventManager::SendOnGameStartEvent(level, LEVELTYPE::NORMAL);
        EXPECT_FLOAT_EQ(hud->passGamePrompt->Alpha(), 0.0f);
        GameEventManager::SendOnFurnitureLoadFinshedEvent();
        // Just past half of the fade, the bounds are wide enough for an easing curve but still
        // exclude a prompt that has not started or has jumped to the end. The second round begins
        // from full alpha, so it fails if the start event does not reset it.
        Step(scenetest::Frames(0.15f) + 1);
        EXPECT_GT(hud->passGamePrompt->Alpha(), 0.3f);
        EXPECT_LT(hud->passGamePrompt->Alpha(), 0.95f);
        Step(scenetest::Frames(0.15f));
        EXPECT_FLOAT_EQ(hud->passGamePrompt->Alpha(), 1.0f);
    }
}

// The row fills from the left: with one key stored the flying key lands in the second slot,
// 0.5 s after it left; the whole flight ends 1.2 s after it began. With three stored nothing flies.
TEST_F(PagesTest, AKeyFliesToTheFirstEmptySlotAndTheFlightTakesOnePointTwoSeconds) {
    ApplicationModel::userData = UserDataModel::Instance();
    ApplicationModel::userData->SetKeyCount(1);
    auto* hud = MakePage<GamePage>("GamePage");
    hud->Open();
    GamePageKeys& row = *hud->keyGroup;
    // With a stored count of 1, refreshing fills slot 0 alone and leaves slot 1 as the first empty
    // one.
    row.ReflashKey();
    EXPECT_TRUE(row.keyList[0]->Filled());
    EXPECT_FALSE(row.keyList[1]->Filled());
    EXPECT_FALSE(row.keyList[2]->Filled());

    hud->FlyKey({360.0f, 640.0f, 5.0f});
    EXPECT_TRUE(row.GetNode().ActiveSelf());
    ASSERT_NE(row.FlyingKey(), nullptr);
    Step(scenetest::Frames(GamePageKeys::kFlySeconds));
    EXPECT_LT(glm::distance(row.FlyingKey()->Position(), row.keyList[1]->GetNode().Position()), 1e-3f);
    EXPECT_TRUE(row.keyList[1]->Filled());
    EXPECT_FALSE(row.keyList[2]->Filled());
    // The flight to the slot has used up its share of the 1.2 s, and one frame is held back. The
    // row must still be visible here and vanish on the next step.
    Step(scenetest::Frames(1.2f) - scenetest::Frames(GamePageKeys::kFlySeconds) - 1);
    EXPECT_TRUE(row.GetNode().ActiveSelf()) << "still fading out";
    Step();
    EXPECT_FALSE(row.GetNode().ActiveSelf()) << "hidden again 1.2 s after the key left";
    EXPECT_EQ(row.FlyingKey(), nullptr);

    ApplicationModel::userData->SetKeyCount(3);
    bool calledBack = false;
    // With all three slots filled there is no target, yet the callback must still run, and within
    // the call itself, so that a caller waiting for it is not stuck.
    row.FlyObtainedKey(rt::Vec3(0.0f), [&calledBack] { calledBack = true; });
    EXPECT_TRUE(calledBack);
    EXPECT_EQ(row.FlyingKey(), nullptr);
    // The user data is static, so both the pointer and the instance are cleared for the tests that
    // follow.
    ApplicationModel::userData = nullptr;
    UserDataModel::ResetInstance();
}

TEST_F(PagesTest, HudFingerShowsTheLiftedPictureFirstThenAlternatesEveryHalfSecond) {
    auto* hud = MakePage<GamePage>("GamePage");
    hud->Open();
    auto* hand = hud->passGameFinger->GetComponentInChildren<rt::Image>(true);
    auto* sparks = hud->passGameFinger->GetComponent<rt::UIParticles>();
    // The handler is called directly, so this test does not depend on the event. It starts the
    // finger's routine, which shows the lifted picture before its first wait and so plays no burst
    // yet.
    hud->OnFurnitureLoadFinshedEvent();
    EXPECT_EQ(hand->sprite, hud->passGameFingerLiftUp);
    EXPECT_EQ(sparks->PlayCount(), 0);
    Step(scenetest::Frames(0.5f));
    EXPECT_EQ(hand->sprite, hud->passGameFingerPress);
    EXPECT_EQ(sparks->PlayCount(), 1) << "a burst each time the finger presses";
    Step(scenetest::Frames(0.5f));
    EXPECT_EQ(hand->sprite, hud->passGameFingerLiftUp);
    // The routine keeps alternating as long as the finger is shown, and one count means that a
    // single loop is running.
    EXPECT_EQ(hud->RunningRoutineCount(), 1u);
}

}  // namespace
