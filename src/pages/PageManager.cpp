/*
 * Holds the scene's pages and moves the player along the chain that follows a pass. The page
 * fields are filled first, then Wire hands over the services and gives each page this registry,
 * and CheckWiring confirms that nothing is absent. When a chain page closes, PassPageClosed asks
 * the navigator for the next step and OpenPassPage carries it out, ending in a new game.
 */
#include "pages/PageManager.h"

#include <stdexcept>

#include "core/GameManager.h"
#include "pages/BasePage.h"
#include "pages/FlyCoinManager.h"
#include "pages/FurnitureGiftPage.h"
#include "pages/FurniturePage.h"
#include "pages/GameKeyRewardPage.h"
#include "pages/GamePage.h"
#include "pages/GamePassPage.h"
#include "pages/GameSurpriseGiftPage.h"
#include "pages/SettingPage.h"
#include "runtime/Node.h"

PageManager* PageManager::Instance = nullptr;

void PageManager::Awake() {
    if (Instance && Instance != this) {
        // The first live manager stays; a later one removes its whole node and never becomes
        // Instance.
        GetNode().Destroy();
        return;
    }
    Instance = this;
}

void PageManager::OnDestroy() {
    // The comparison keeps a rejected duplicate from clearing the pointer to the live manager.
    if (Instance == this) Instance = nullptr;
}

PageManager::~PageManager() {
    if (Instance == this) Instance = nullptr;
}

namespace {

struct PageField {
    BasePage* page;
    const char* field;
};

}  // namespace

std::vector<BasePage*> PageManager::AllPages() const {
    std::vector<BasePage*> pages;
    // The casts give the list one element type, as the fields point to different page classes.
    // Empty fields are left out of the result.
    for (BasePage* page : {static_cast<BasePage*>(gamePage), static_cast<BasePage*>(settingPage),
                           static_cast<BasePage*>(gamePassPage), static_cast<BasePage*>(furniturePage),
                           static_cast<BasePage*>(flyCoin), static_cast<BasePage*>(furnitureGiftPage),
                           static_cast<BasePage*>(surpriseGiftPage), static_cast<BasePage*>(keyRewardPage)})
        if (page) pages.push_back(page);
    return pages;
}

void PageManager::Wire(GameManager& game, AdManager& ads, GameAudioManager& audio) {
    game_ = &game;
    ads_ = &ads;
    audio_ = &audio;
    // Only pages already assigned get the registry, so fill the page fields before calling Wire.
    for (BasePage* page : AllPages()) page->SetRegistry(*this);
}

void PageManager::CheckWiring() const {
    const PageField pages[] = {{gamePage, "gamePage"},
                               {settingPage, "settingPage"},
                               {gamePassPage, "gamePassPage"},
                               {furniturePage, "furniturePage"},
                               {flyCoin, "flyCoin"},
                               {furnitureGiftPage, "furnitureGiftPage"},
                               {surpriseGiftPage, "surpriseGiftPage"},
                               {keyRewardPage, "keyRewardPage"}};
    std::string missing;
    // Gathers all gaps before throwing: with no gamePage and a flyCoin lacking content, the list
    // reads "gamePage, flyCoin.content".
    auto note = [&missing](const std::string& what) { missing += (missing.empty() ? "" : ", ") + what; };
    for (const PageField& p : pages) {
        if (!p.page)
            note(p.field);
        else if (!p.page->content)
            note(std::string(p.field) + ".content");
    }
    if (!game_) note("the game");
    if (!ads_) note("the ad service");
    if (!audio_) note("the sound manager");
    if (!missing.empty()) throw std::logic_error("PageManager is not wired: " + missing + " missing");
}

GameManager& PageManager::Game() const {
    if (!game_) throw std::logic_error("PageManager is not wired to a game");
    return *game_;
}

AdManager& PageManager::Ads() const {
    if (!ads_) throw std::logic_error("PageManager is not wired to the ad service");
    return *ads_;
}

GameAudioManager& PageManager::Audio() const {
    if (!audio_) throw std::logic_error("PageManager is not wired to the sound manager");
    return *audio_;
}

// The page pointers are used without a check, so this relies on wiring that CheckWiring would
// accept.
void PageManager::OpenPassPage(const PassStep& step) {
    switch (step.page) {
        case PassPage::KeyReward:
            keyRewardPage->Open();
            break;
        case PassPage::SurpriseGift:
            surpriseGiftPage->Open();
            break;
        case PassPage::LevelComplete:
            gamePassPage->Open(step.type);
            break;
        case PassPage::NextLevel:
            Game().StartGame();
            break;
    }
}

void PageManager::PassPageClosed(PassPage closed) {
    // Only the key reward page reads the facts; the others lead on whatever they are.
    const LEVELTYPE type = closed == PassPage::LevelComplete ? gamePassPage->openedType : LEVELTYPE::NORMAL;
    // The next page opens inside this call, so it may already be showing when the call returns.
    OpenPassPage(NextPassStep(closed, CurrentPassFacts(type, Ads())));
}

BasePage* PageManager::PassChainPage(PassPage page) const {
    switch (page) {
        case PassPage::KeyReward:
            return keyRewardPage;
        case PassPage::SurpriseGift:
            return surpriseGiftPage;
        case PassPage::LevelComplete:
            return gamePassPage;
        case PassPage::NextLevel:
            // The next level is a game start and not a page, so it falls through to the null
            // result.
            break;
    }
    return nullptr;
}

BasePage* PageManager::ShownPassPage() const {
    // If several were open at once, the order of kPassPages would decide which is returned.
    for (PassPage link : kPassPages)
        if (BasePage* page = PassChainPage(link); page && page->IsOpen()) return page;
    return nullptr;
}

std::string PageManager::TakeLastOpenedPage() {
    // Each opening is reported once: after two openings the next call gives only the later name,
    // and the call after that gives "". LastOpenedPage is not affected.
    if (!openedSinceTaken_) return "";
    openedSinceTaken_ = false;
    lastTaken_ = lastOpenedPage_;
    return lastTaken_;
}
