#pragma once
// Scales the UI event system's drag threshold with the screen's pixel density when it first
// starts, so that a slide needs the same finger travel on every device: 160 dpi keeps the
// threshold, 480 dpi triples it, and it never shrinks. Put it beside the event system.
#include "runtime/Component.h"

class DragThresholdUtil : public rt::Component {
public:
    void Start() override;
    // The threshold for `threshold` pixels at `dpi`.
    static int ScaledThreshold(int threshold, float dpi);
};
