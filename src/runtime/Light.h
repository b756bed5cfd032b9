#pragma once
// The scene's directional light: it shines along its node's forward axis (+z). A camera is lit
// by the first enabled light on an active node whose layer it draws, else by the first enabled
// light on an active node, or by a warm light from above and behind the viewer's left shoulder
// when the scene has none.
#include "runtime/Component.h"
#include "runtime/Math.h"

namespace rt {

class Light : public Component {
public:
    Vec3 color{1.0f, 0.96f, 0.88f};
    float intensity = 0.75f;
    bool shadows = true;
    // How dark a full shadow is: 0 none, 1 only the ambient light left.
    float shadowStrength = 0.7f;
    // Side of the square shadow map in texels.
    int shadowResolution = 1024;
    // Shadows are cast within this distance of the camera.
    float shadowDistance = 24.0f;

    // Unit vector the light travels along, in world space.
    Vec3 Direction() const;
    // Euler angles of the light the renderer uses when a scene has none.
    static Vec3 DefaultEulerAngles() { return {50.0f, 30.0f, 0.0f}; }
};

}  // namespace rt
