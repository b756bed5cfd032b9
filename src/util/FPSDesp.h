#pragma once
// The frame-time readout for diagnostics: the smoothed frame time and frame rate written in the
// top-left corner, dark blue, in a band of 2 % of the screen's height with a font as tall. It
// lives in the application's persistent scene, so it stays through scene changes; the F key
// shows and hides it.
//
//   FPSDesp::Create(app.PersistentScene(), /*shown=*/options.showFps);
#include <string>

#include "runtime/Component.h"

namespace rt {
class Node;
class Scene;
class Text;
}  // namespace rt

class FPSDesp : public rt::Component {
public:
    static constexpr char kToggleKey = 'f';

    // The smoothed frame time in seconds; each frame moves it a tenth of the way to the frame's.
    float deltaTime = 0.0f;

    // A readout on its own canvas, in front of every other.
    static FPSDesp* Create(rt::Scene& scene, bool shown);
    // "33.3 ms (30 fps)" for a smoothed frame time; "0.0 ms (0 fps)" before any frame was timed.
    static std::string Readout(float deltaTime);

    void Update(float frameSeconds) override;
    bool Shown() const;
    void SetShown(bool shown);
    rt::Text* Label() const { return label_; }

private:
    void FitBand();

    rt::Node* band_ = nullptr;
    rt::Text* label_ = nullptr;
};
