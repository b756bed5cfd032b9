/*
 * Opens and closes pages through the content node's own active flag, reporting whether anything
 * changed.
 */
#include "pages/PageContent.h"

#include "pages/PageManager.h"
#include "runtime/Node.h"

namespace PageContent {

bool IsOpen(const rt::Node* content) {
    return content && content->ActiveSelf();
}

bool Open(rt::Node* content, const std::string& pageName) {
    if (!content || content->ActiveSelf()) return false;
    content->SetActive(true);
    // Without a page manager the page still opens; only the note is skipped.
    if (PageManager::Instance) PageManager::Instance->NotePageOpened(pageName);
    return true;
}

bool Close(rt::Node* content) {
    if (!content || !content->ActiveSelf()) return false;
    content->SetActive(false);
    return true;
}

}  // namespace PageContent
