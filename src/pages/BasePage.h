#pragma once
// A generic page that plays an "open" and a "close" clip when it has an animator; open exactly
// while its content is active.
#include "runtime/Component.h"

namespace rt {
class Animator;
class Node;
}  // namespace rt

class BasePage : public rt::Component {
public:
    void Awake() override;  // picks up an animator on the page's own node when none is wired

    virtual void Open();
    virtual void Close();
    virtual void OpenAnimationComplete();
    virtual void CloseAnimationComplete();

    bool IsOpen() const;

    rt::Animator* _animator = nullptr;
    rt::Node* content = nullptr;
};
