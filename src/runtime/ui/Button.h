#pragma once
// A push button: a press and a release over it click it (a release elsewhere does not, nor does
// a press that turned into a drag of a scroll view around it).
//
//   auto* undo = node->AddComponent<rt::Button>();
//   undo->onClick = [this] { OnUNDOBtnClick(); };
//   undo->interactable = false;   // greyed (disabledColor) and deaf until switched back
#include <functional>

#include "runtime/ui/Selectable.h"

namespace rt {

class Button : public Selectable {
public:
    std::function<void()> onClick;
    // Clicks it from code under the same rule as a press: interactable and active; returns
    // whether it was clicked.
    bool Click();

protected:
    void OnPointerClick(const ui::PointerEventData& e) override;

private:
    void Invoke();
};

}  // namespace rt
