#include "pages/GameKeyRewardPage.h"

#include "pages/PageManager.h"

void GameKeyRewardPage::OnClosed() {
    Pages().PassPageClosed(PassPage::KeyReward);
}
