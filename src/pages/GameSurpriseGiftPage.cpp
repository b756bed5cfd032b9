#include "pages/GameSurpriseGiftPage.h"

#include "pages/GamePassPage.h"
#include "pages/PageContent.h"
#include "pages/PageManager.h"

void GameSurpriseGiftPage::Open() {
    PageContent::Open(content, "GameSurpriseGiftPage");
}

// Every way out leads on to the level-complete page.
void GameSurpriseGiftPage::Close() {
    if (!PageContent::Close(content)) return;
    if (PageManager::Instance && PageManager::Instance->gamePassPage)
        PageManager::Instance->gamePassPage->Open(LEVELTYPE::NORMAL);
}

bool GameSurpriseGiftPage::IsOpen() const {
    return PageContent::IsOpen(content);
}
