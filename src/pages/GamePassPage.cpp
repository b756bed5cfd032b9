#include "pages/GamePassPage.h"

#include "core/GameManager.h"
#include "pages/PageContent.h"

void GamePassPage::Open(LEVELTYPE leveType) {
    if (PageContent::Open(content, "GamePassPage")) openedType = leveType;
}

// The last page of a passed level: closing it starts the next level, once per visit.
void GamePassPage::Close() {
    if (!PageContent::Close(content)) return;
    if (GameManager::Instance) GameManager::Instance->StartGame();
}

bool GamePassPage::IsOpen() const {
    return PageContent::IsOpen(content);
}
