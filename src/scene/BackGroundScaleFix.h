#pragma once
// Rescales a background object to the screen's aspect once, when created.
#include "runtime/Component.h"

class BackGroundScaleFix : public rt::Component {
public:
    void Awake() override;
};
