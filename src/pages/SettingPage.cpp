#include "pages/SettingPage.h"

#include "pages/PageContent.h"

void SettingPage::Open() {
    PageContent::Open(content, "SettingPage");
}

void SettingPage::Close() {
    PageContent::Close(content);
}

bool SettingPage::IsOpen() const {
    return PageContent::IsOpen(content);
}
