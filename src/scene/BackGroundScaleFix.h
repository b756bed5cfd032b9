#pragma once
// Rescales a background object to the screen's aspect when created, and again from its own
// scale whenever the screen's size or the main camera's field of view changes.
#include "runtime/Component.h"
#include "runtime/Math.h"

class BackGroundScaleFix : public rt::Component {
public:
    void Awake() override;
    void Update(float deltaTime) override;

private:
    void Fit();

    bool fitted_ = false;
    rt::Vec3 ownScale_{1.0f};
    int fittedWidth_ = 0;
    int fittedHeight_ = 0;
    float fittedFieldOfView_ = 0.0f;
};
