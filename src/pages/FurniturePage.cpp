#include "pages/FurniturePage.h"

#include "pages/PageContent.h"

void FurniturePage::Open() {
    PageContent::Open(content, "FurniturePage");
}

void FurniturePage::Close() {
    PageContent::Close(content);
}

bool FurniturePage::IsOpen() const {
    return PageContent::IsOpen(content);
}
