#pragma once
// The look around a scene: the sky gradient and the endless ground of cameras that clear to
// the sky, the soft ambient light from sky and ground, and the distance fog that melts far
// things into the horizon. The renderer uses the first enabled one on an active node, or these
// defaults when the scene has none.
#include "runtime/Component.h"
#include "runtime/Math.h"

namespace rt {

class Environment : public Component {
public:
    Vec3 skyTop{0.45f, 0.68f, 0.92f};
    Vec3 skyHorizon{0.96f, 0.90f, 0.80f};
    Vec3 groundColor{0.80f, 0.76f, 0.66f};
    // The ground plane sits a little below y = 0 so a scene's own floor at 0 covers it.
    float groundHeight = -0.02f;
    bool drawGround = true;
    Vec3 ambientSky{0.62f, 0.66f, 0.74f};
    Vec3 ambientGround{0.56f, 0.50f, 0.44f};
    float fogStart = 28.0f;
    float fogEnd = 80.0f;
};

}  // namespace rt
