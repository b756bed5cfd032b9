#include "pages/GamePassPage.h"

#include "pages/PageManager.h"

void GamePassPage::Open(LEVELTYPE leveType) {
    if (!IsOpen()) openedType = leveType;
    BasePage::Open();
}

void GamePassPage::Open() {
    Open(openedType);
}

void GamePassPage::OnClosed() {
    Pages().PassPageClosed(PassPage::LevelComplete);
}
