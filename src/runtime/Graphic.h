#pragma once
// UI widgets on nodes of a canvas: a coloured graphic (image or text) and a button. Positions
// of UI nodes are canvas pixels. Drawing comes with the window back end.
#include <functional>
#include <string>

#include "runtime/Component.h"
#include "runtime/Math.h"

namespace rt {

class Graphic : public Component {
public:
    Vec4 color{1.0f};
    float Alpha() const { return color.a; }
    void SetAlpha(float a) { color.a = a; }
};

class Image : public Graphic {
public:
    std::string sprite;
    float FillAmount() const { return fillAmount_; }
    void SetFillAmount(float v);  // kept within 0..1

private:
    float fillAmount_ = 1.0f;
};

class Text : public Graphic {
public:
    std::string text;
    float fontSize = 32.0f;
};

class Button : public Component {
public:
    bool interactable = true;
    std::function<void()> onClick;
    // Presses the button when it is interactable and active; returns whether it was pressed.
    bool Click();
};

}  // namespace rt
