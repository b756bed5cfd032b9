#include "pages/GameKeyRewardPage.h"

#include "ads/AdManager.h"
#include "pages/GamePassPage.h"
#include "pages/GameSurpriseGiftPage.h"
#include "pages/PageContent.h"
#include "pages/PageManager.h"
#include "progress/ApplicationModel.h"

namespace {

bool SurpriseGiftDue() {
    if (ApplicationModel::showSurpriseGiftLastPassLevelCnt > 0 || !AdManager::Instance) return false;
    return AdManager::Instance->IsRewardReady("surprise_gift", "default");
}

}  // namespace

void GameKeyRewardPage::Open() {
    PageContent::Open(content, "GameKeyRewardPage");
}

// Leads on to the surprise gift when it is due and its video is ready, else to the level's end.
void GameKeyRewardPage::Close() {
    if (!PageContent::Close(content)) return;
    PageManager* pages = PageManager::Instance;
    if (!pages) return;
    if (SurpriseGiftDue() && pages->surpriseGiftPage)
        pages->surpriseGiftPage->Open();
    else if (pages->gamePassPage)
        pages->gamePassPage->Open(LEVELTYPE::NORMAL);
}

bool GameKeyRewardPage::IsOpen() const {
    return PageContent::IsOpen(content);
}
