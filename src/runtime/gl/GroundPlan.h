#pragma once
// Where the ground in view needs a pixel shader at all. Software rasterisers pay for every
// pixel, and the ground covers most of the screen, but most of it is one flat colour: lit, out
// of every shadow and nearer than the fog. A camera that only looks down at the ground (no
// sky, every corner of its view on the ground within reach) clears to that colour, and the
// ground is drawn only in the cells of a grid over the ground in view that a shadow may reach
// (`shadowed`) and where the fog shows (`plain`), which is drawn first and writes no depth.
//
//   GroundPlan plan;
//   if (plan.Build(camera, ground, footprints)) { clear to the lit colour; draw plan.Shadowed(),
//   plan.Plain(); } else { draw the whole ground and the sky }
#include <vector>

#include "runtime/Math.h"

namespace rt {

class Camera;

// A box on the ground (world x and z) a shadow may fall in.
struct GroundFootprint {
    Vec2 min, max;
};

struct GroundView {
    float height = 0.0f;    // of the ground plane
    float reach = 0.0f;     // half the side of the ground square around the eye
    float fogStart = 0.0f;  // view depth where the fog begins to show
    // Something dips below the ground: every cell is drawn, `plain` with its depth, so that the
    // ground hides it.
    bool coverAll = false;
};

class GroundPlan {
public:
    // False when the camera is not one the plan serves (orthographic, sees the sky or past the
    // ground's reach); the lists are then empty.
    bool Build(const Camera& camera, const GroundView& ground, const std::vector<GroundFootprint>& shadows);

    // Triangles in world space on the ground plane, counter-clockwise seen from above.
    const std::vector<Vec3>& Shadowed() const { return shadowed_; }
    const std::vector<Vec3>& Plain() const { return plain_; }

    static constexpr int kCells = 64;  // along the longer side of the ground in view

private:
    // Out of view; the clear colour; drawn without and with the shadow lookup.
    enum Kind : unsigned char { kOutside, kFlat, kPlain, kShadowed };

    bool Corners(const Camera& camera, const GroundView& ground, Vec3 hits[4]) const;
    void Mark(const std::vector<GroundFootprint>& shadows);
    void Emit();
    void Fog(const Camera& camera, const GroundView& ground, const Vec3 hits[4]);
    void Cell(int x0, int x1, int z, std::vector<Vec3>& out) const;

    Vec2 origin_{0.0f};
    Vec2 cell_{1.0f};
    int columns_ = 0, rows_ = 0;
    float height_ = 0.0f;
    std::vector<Kind> kinds_;
    std::vector<Vec3> shadowed_, plain_;
};

}  // namespace rt
