#pragma once
// A primitive mesh with a colour, drawn by the render back end. Sizes are local units.
#include <memory>
#include <string>

#include "runtime/Component.h"
#include "runtime/Math.h"

namespace rt {

class Scene;
class Camera;

enum class MeshShape { Box, Cylinder, Sphere, Cone, Quad };

class MeshRenderer : public Component {
public:
    MeshShape shape = MeshShape::Box;
    Vec3 size{1.0f};
    Vec3 offset{0.0f};
    Vec4 color{1.0f};
};

// Draws a scene through a camera. The headless renderer only counts what it would draw.
class Renderer {
public:
    virtual ~Renderer() = default;
    virtual void Render(Scene& scene, const Camera& camera) = 0;
};

class HeadlessRenderer final : public Renderer {
public:
    void Render(Scene& scene, const Camera& camera) override;
    int lastDrawCount = 0;
    int frames = 0;
};

}  // namespace rt
