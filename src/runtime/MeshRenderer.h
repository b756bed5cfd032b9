#pragma once
// A primitive mesh with a colour, drawn by the render back end. Sizes are local units.
#include <memory>
#include <string>

#include "runtime/Component.h"
#include "runtime/Math.h"
#include "runtime/Renderer.h"

namespace rt {

enum class MeshShape { Box, Cylinder, Sphere, Cone, Quad };

class MeshRenderer : public Component {
public:
    MeshShape shape = MeshShape::Box;
    Vec3 size{1.0f};
    Vec3 offset{0.0f};
    Vec4 color{1.0f};
};

}  // namespace rt
