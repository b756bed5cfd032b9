/*
 * Runs the open and close cycle of a page, using the content's active flag as the open state. With
 * an animator, closing is finished from the clip's callback, otherwise at once; both ways end in
 * FinishClose.
 */
#include "pages/BasePage.h"

#include <stdexcept>

#include "core/GameManager.h"
#include "pages/PageManager.h"
#include "runtime/Animator.h"
#include "runtime/Node.h"
#include "runtime/Scene.h"
#include "runtime/Tween.h"

void BasePage::Awake() {
    if (!_animator) _animator = GetNode().GetComponent<rt::Animator>();
}

bool BasePage::IsOpen() const {
    return content && content->ActiveSelf();
}

PageManager& BasePage::Pages() const {
    if (!pages_) throw std::logic_error(traits_.name + " has no page registry");
    return *pages_;
}

void BasePage::Open() {
    if (!content || IsOpen()) return;
    if (_animator) _animator->Play("open", [this] { OpenAnimationComplete(); });
    content->SetActive(true);
    if (pages_) {
        pages_->NotePageOpened(traits_.name);
        if (traits_.coversBoard) boardHold_ = pages_->Game().HoldInput();
    }
}

void BasePage::Close() {
    if (!traits_.tweenId.empty() && GetScene()) GetScene()->Tweens().KillById(traits_.tweenId);
    if (!IsOpen() || closing_) return;
    if (_animator) {
        // Set before Play, so that a clip ending at once would have FinishClose clear the flag
        // rather than leave it stuck on.
        closing_ = true;
        _animator->Play("close", [this] { CloseAnimationComplete(); });
        return;
    }
    FinishClose();
}

void BasePage::OpenAnimationComplete() {}

void BasePage::CloseAnimationComplete() {
    FinishClose();
}

void BasePage::FinishClose() {
    closing_ = false;
    if (!IsOpen()) return;
    content->SetActive(false);
    // Input is given back before OnClosed, so the hook runs without this page's hold.
    boardHold_.Release();
    OnClosed();
}
