#include "pages/FurnitureGiftPage.h"

#include "pages/PageContent.h"

void FurnitureGiftPage::Open() {
    PageContent::Open(content, "FurnitureGiftPage");
}

void FurnitureGiftPage::Close() {
    PageContent::Close(content);
}

bool FurnitureGiftPage::IsOpen() const {
    return PageContent::IsOpen(content);
}
