#pragma once
// The registry of the game scene's pages.
#include <string>

#include "runtime/Component.h"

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

class PageManager : public rt::Component {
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

    // Pages report here when they open, so tools can see which page the game chose.
    void NotePageOpened(const std::string& pageName) {
        lastOpenedPage_ = pageName;
        openedSinceTaken_ = true;
    }
    const std::string& LastOpenedPage() const { return lastOpenedPage_; }
    // The page opened since the previous call, or "" (the scenario runner's dump).
    std::string TakeLastOpenedPage();

private:
    std::string lastOpenedPage_;
    std::string lastTaken_;
    bool openedSinceTaken_ = false;
};
