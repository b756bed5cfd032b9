#pragma once
// A primitive mesh with a material, drawn by the render back end, and the renderer interface.
//
// Every shape fills the box `size` (local units) centred on `offset` in its node's frame:
//   box         the box itself
//   roundedBox  the box with edges and corners rounded by `radius` (0: a fifth of the
//               smallest side; never more than half of it)
//   cylinder    axis along y, an ellipse of x by z across
//   cone        axis along y, base at the bottom, tip at the top
//   sphere      the ellipsoid inside the box
//   capsule     axis along y, hemispherical ends; its diameter is the smaller of x and z
//   torus       a ring lying in the xz plane: outer size x by z, tube thickness y
//   wedge       a ramp: full height at the back (+z), down to nothing at the front (-z)
//   quad        a flat rectangle of x by y in the node's xy plane, seen from both sides
// A colour whose alpha is below 1 is drawn in the transparent pass, sorted back to front.
#include <cstdint>
#include <vector>

#include "runtime/Component.h"
#include "runtime/Math.h"

namespace rt {

class Scene;
class Camera;

enum class MeshShape { Box, Cylinder, Sphere, Cone, Quad, RoundedBox, Capsule, Torus, Wedge };

class MeshRenderer : public Component {
public:
    MeshShape shape = MeshShape::Box;
    Vec3 size{1.0f};
    Vec3 offset{0.0f};
    Vec4 color{1.0f};
    // Strength of the light's highlight, 0 (chalk) to 1 (lacquer).
    float shine = 0.25f;
    // Corner radius of a rounded box (see above).
    float radius = 0.0f;
    bool castShadows = true;

    // The corner radius a rounded box is drawn with; 0 for every other shape.
    float EffectiveRadius() const;
};

// What the last frame cost.
struct RenderStats {
    int cameras = 0;
    int drawCalls = 0;
    int instances = 0;  // meshes drawn, shadow passes excluded
    int particles = 0;
    int shadowDrawCalls = 0;

    // Adds another camera's draws (cameras aside).
    void AddDraws(const RenderStats& o) {
        drawCalls += o.drawCalls;
        instances += o.instances;
        particles += o.particles;
        shadowDrawCalls += o.shadowDrawCalls;
    }
};

// Draws a scene through its cameras. The headless renderer only counts what it would draw.
class Renderer {
public:
    virtual ~Renderer() = default;
    // One camera, into its target (the screen or its texture), with its clear flags.
    virtual void Render(Scene& scene, const Camera& camera) = 0;
    // Every enabled camera on an active node of the scene, in ascending depth (ties in tree order).
    virtual void RenderScene(Scene& scene);
    virtual const RenderStats& LastStats() const { return stats_; }

    // The cameras RenderScene draws, in order. Fills `out` (cleared first).
    static void CollectCameras(Scene& scene, std::vector<Camera*>& out);

protected:
    RenderStats stats_;

private:
    std::vector<Camera*> cameras_;  // kept to reuse its storage
};

class HeadlessRenderer final : public Renderer {
public:
    void Render(Scene& scene, const Camera& camera) override;
    int lastDrawCount = 0;
    int frames = 0;
};

}  // namespace rt
