#pragma once
// The registry of the game scene's pages. It opens the pages of the chain after a pass as the
// navigator decides (PassNavigator.h) and gives the pages the game they serve.
#include <string>
#include <vector>

#include "core/PassNavigator.h"
#include "runtime/Component.h"

class AdManager;
class BasePage;
class GameAudioManager;
class GameManager;
class GamePage;
class SettingPage;
class GamePassPage;
class FurniturePage;
namespace FLYCOIN {
class FlyCoinManager;
}
using FLYCOIN::FlyCoinManager;
class FurnitureGiftPage;
class GameSurpriseGiftPage;
class GameKeyRewardPage;

class PageManager : public rt::Component, public PassPageOpener {
public:
    static PageManager* Instance;
    void Awake() override;  // becomes Instance, or destroys its own node when one is live
    void OnDestroy() override;
    ~PageManager() override;

    GamePage* gamePage = nullptr;
    SettingPage* settingPage = nullptr;
    GamePassPage* gamePassPage = nullptr;
    FurniturePage* furniturePage = nullptr;
    FlyCoinManager* flyCoin = nullptr;
    FurnitureGiftPage* furnitureGiftPage = nullptr;
    GameSurpriseGiftPage* surpriseGiftPage = nullptr;
    GameKeyRewardPage* keyRewardPage = nullptr;

    // The game and services the pages use; every page registered above gets this registry.
    void Wire(GameManager& game, AdManager& ads, GameAudioManager& audio);
    // Throws std::logic_error naming each page (or its content) that is missing.
    void CheckWiring() const;
    // Every page registered above, in that order.
    std::vector<BasePage*> AllPages() const;
    GameManager& Game() const;
    AdManager& Ads() const;
    GameAudioManager& Audio() const;

    void OpenPassPage(const PassStep& step) override;
    // A page of the chain after a pass has closed: the navigator's next step follows.
    void PassPageClosed(PassPage closed);
    // The page of that link of the chain (nothing for the next level).
    BasePage* PassChainPage(PassPage page) const;
    // The open page of the chain after a pass, the first in chain order; nothing when none is.
    BasePage* ShownPassPage() const;

    // Pages report here when they open, so tools can see which page the game chose.
    void NotePageOpened(const std::string& pageName) {
        lastOpenedPage_ = pageName;
        openedSinceTaken_ = true;
    }
    const std::string& LastOpenedPage() const { return lastOpenedPage_; }
    // The page opened since the previous call, or "" (the scenario runner's dump).
    std::string TakeLastOpenedPage();

private:
    GameManager* game_ = nullptr;
    AdManager* ads_ = nullptr;
    GameAudioManager* audio_ = nullptr;
    std::string lastOpenedPage_;
    std::string lastTaken_;
    bool openedSinceTaken_ = false;
};
