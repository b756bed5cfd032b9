#include "pages/FlyCoinManager.h"

#include "pages/PageContent.h"

namespace FLYCOIN {

void FlyCoinManager::Open() {
    PageContent::Open(content, "FlyCoinManager");
}

void FlyCoinManager::Close() {
    PageContent::Close(content);
}

bool FlyCoinManager::IsOpen() const {
    return PageContent::IsOpen(content);
}

}  // namespace FLYCOIN
