#include "pages/BasePage.h"

#include "runtime/Animator.h"
#include "runtime/Node.h"

void BasePage::Awake() {
    if (!_animator) _animator = GetNode().GetComponent<rt::Animator>();
}

bool BasePage::IsOpen() const {
    return content && content->ActiveSelf();
}

void BasePage::Open() {
    if (!content || IsOpen()) return;
    if (_animator) _animator->Play("open", [this] { OpenAnimationComplete(); });
    content->SetActive(true);
}

// With an animator the page stays open until the "close" clip has run to its end.
void BasePage::Close() {
    if (_animator) {
        _animator->Play("close", [this] { CloseAnimationComplete(); });
        return;
    }
    if (content) content->SetActive(false);
}

void BasePage::OpenAnimationComplete() {}

void BasePage::CloseAnimationComplete() {
    if (content) content->SetActive(false);
}
