#pragma once
// The game's one haptic request: a medium-impact pulse, felt only while vibration is on.
class GameHaptics {
public:
    static void MediumImpact();
};
