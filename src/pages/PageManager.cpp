#include "pages/PageManager.h"

#include "runtime/Node.h"

PageManager* PageManager::Instance = nullptr;

void PageManager::Awake() {
    if (Instance && Instance != this) {
        GetNode().Destroy();
        return;
    }
    Instance = this;
}

void PageManager::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

PageManager::~PageManager() {
    if (Instance == this) Instance = nullptr;
}

std::string PageManager::TakeLastOpenedPage() {
    if (!openedSinceTaken_) return "";
    openedSinceTaken_ = false;
    lastTaken_ = lastOpenedPage_;
    return lastTaken_;
}
