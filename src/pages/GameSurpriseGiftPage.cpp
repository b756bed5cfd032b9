#include "pages/GameSurpriseGiftPage.h"

#include "pages/PageManager.h"

void GameSurpriseGiftPage::OnClosed() {
    Pages().PassPageClosed(PassPage::SurpriseGift);
}
