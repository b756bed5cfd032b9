#pragma once
// Geometry of the primitive shapes, built once on the CPU. Vertices are in the unit box
// [-0.5, 0.5]³; the mesh shader places vertex p with normal n of a mesh of size s and radius r
// at p * max(s - 2r, 0) + n * r. Shapes with r = 0 are scaled by s (their normals by 1/s);
// the rounded box, the capsule and the torus are surfaces swept by a ball of radius r, so p is
// the point of the inner skeleton and n the exact normal whatever the size.
#include <cstdint>
#include <vector>

#include "runtime/MeshRenderer.h"

namespace rt {

struct MeshVertex {
    float position[3];
    float normal[3];
};

struct MeshGeometry {
    std::vector<MeshVertex> vertices;
    std::vector<std::uint16_t> indices;  // triangles, counter-clockwise seen from outside
};

constexpr int kMeshShapeCount = 9;
// Detail levels of the round shapes, finest first; the box, wedge and quad have one.
constexpr int kMeshDetails = 3;

MeshGeometry BuildPrimitive(MeshShape shape, int detail = 0);
bool HasDetails(MeshShape shape);
// The coarsest detail level whose outline strays at most `tolerance` from the true curve of a
// round part of `radius` (a rounded box: its corner radius), both in the same units.
int DetailFor(MeshShape shape, float radius, float tolerance);

// Every variant of a shape the renderer draws, each with only the vertices it uses: the detail
// levels of a round shape, finest first, for a cylinder or cone each with the caps one viewer
// can see (see CapPart); for the box the sets of faces one viewer can see (see BoxFaceSet), then
// the whole box; one part for the others.
std::vector<MeshGeometry> BuildShapeParts(MeshShape shape);
// The part of a round shape at a detail level with the caps toward a viewer who is, along the
// shape's axis, beyond its top (side 1), beyond its bottom (-1) or between (0).
int CapPart(MeshShape shape, int detail, int side);

constexpr int kBoxWhole = 27;  // the box's part with all six faces
// The box's part with, per axis, the face toward + (1), toward - (-1) or neither (0).
int BoxFaceSet(int x, int y, int z);

// The sweep radius the shader is given for a mesh of this shape and size (see above).
float SweepRadius(MeshShape shape, const Vec3& size, float roundedBoxRadius);

}  // namespace rt
