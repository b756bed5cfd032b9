/*
 * Checks the primitive meshes on the CPU, without drawing: their outline, normals, winding, level
 * of detail and the parts they are split into. Meshes are built once in unit form and get their
 * real size and sweep radius only when placed, so the geometry checks repeat the shader's
 * placement before measuring. The later tests count triangles and inspect normals to show that
 * leaving out hidden faces or choosing a coarser level removes just what was intended.
 */
#include <gtest/gtest.h>

#include "runtime/gl/PrimitiveMeshes.h"

namespace {

using rt::MeshShape;
using rt::Vec3;

// Where the mesh shader puts a vertex of a mesh of this size and sweep radius.
Vec3 At(const rt::MeshVertex& v, const Vec3& size, float r) {
    const Vec3 p(v.position[0], v.position[1], v.position[2]);
    const Vec3 n(v.normal[0], v.normal[1], v.normal[2]);
    // Stretching applies only to what the radius leaves over, and the normal then adds the radius
    // unstretched, so curves stay round. On a side of 1 with radius 0.2, a vertex at 0.5 facing
    // outward lands at 0.5 * 0.6 + 0.2 = 0.5, the box's edge. The clamp keeps a side shorter than
    // the diameter from turning inside out.
    return p * glm::max(size - 2.0f * r, Vec3(0.0f)) + n * r;
}

// Every shape at every detail level, placed as the shader places it, fills its box, has unit
// normals, and turns each triangle the way its normals point, so back-face culling keeps the
// outside.
TEST(PrimitiveMeshTest, ShapesFillTheUnitBoxFacingOutward) {
    // One counter covers each pair: the remainder picks the shape and the quotient the detail
    // level.
    for (int s = 0; s < rt::kMeshShapeCount * rt::kMeshDetails; ++s) {
        const auto shape = static_cast<MeshShape>(s % rt::kMeshShapeCount);
        const int detail = s / rt::kMeshShapeCount;
        SCOPED_TRACE("shape " + std::to_string(s % rt::kMeshShapeCount) + " detail " +
                     std::to_string(detail));
        const rt::MeshGeometry g = rt::BuildPrimitive(shape, detail);
        ASSERT_FALSE(g.indices.empty());
        ASSERT_EQ(g.indices.size() % 3, 0u);
        // The height differs from the width so that a mix-up of axes shows. A torus gets a low box
        // because its height sets the tube's thickness: 0.3 gives a radius of 0.15.
        const Vec3 size = shape == MeshShape::Torus ? Vec3(1.0f, 0.3f, 1.0f) : Vec3(1.0f, 1.5f, 1.0f);
        const float r = rt::SweepRadius(shape, size, shape == MeshShape::RoundedBox ? 0.2f : 0.0f);
        // The bounds start inverted so that the first vertex replaces both.
        Vec3 lo(1e9f), hi(-1e9f);
        for (const auto& v : g.vertices) {
            EXPECT_NEAR(glm::length(Vec3(v.normal[0], v.normal[1], v.normal[2])), 1.0f, 1e-4f);
            lo = glm::min(lo, At(v, size, r));
            hi = glm::max(hi, At(v, size, r));
        }
        EXPECT_TRUE(glm::all(glm::greaterThanEqual(lo, -0.5f * size - 1e-4f)))
            << lo.x << " " << lo.y << " " << lo.z;
        EXPECT_TRUE(glm::all(glm::lessThanEqual(hi, 0.5f * size + 1e-4f)))
            << hi.x << " " << hi.y << " " << hi.z;
        // The two checks above only catch a shape that is too large; this one catches a shape that
        // is too short.
        EXPECT_NEAR(hi.y - lo.y, size.y, 1e-3f) << "as tall as its box";
        int inward = 0;
        for (std::size_t i = 0; i < g.indices.size(); i += 3) {
            const auto& a = g.vertices[g.indices[i]];
            const auto& b = g.vertices[g.indices[i + 1]];
            const auto& c = g.vertices[g.indices[i + 2]];
            // The edges are taken between placed vertices, since the winding that matters to
            // culling is the one after stretching.
            const Vec3 face = glm::cross(At(b, size, r) - At(a, size, r), At(c, size, r) - At(a, size, r));
            const Vec3 normals = Vec3(a.normal[0], a.normal[1], a.normal[2]) +
                                 Vec3(b.normal[0], b.normal[1], b.normal[2]) +
                                 Vec3(c.normal[0], c.normal[1], c.normal[2]);
            // Triangles that collapse to almost no area have no usable direction and are skipped.
            // For the others, the cross product must point to the same side as the sum of the
            // corner normals.
            if (glm::length(face) > 1e-7f && glm::dot(face, normals) <= 0.0f) ++inward;
        }
        EXPECT_EQ(inward, 0);
    }
}

// Coarser levels have fewer triangles, and a round part takes the coarsest whose outline stays
// within the tolerance: a small one the coarsest, a large one the finest.
TEST(PrimitiveMeshTest, DetailLevelsFollowTheSizeOfTheCurve) {
    for (MeshShape shape :
         {MeshShape::Cylinder, MeshShape::Cone, MeshShape::Sphere, MeshShape::Capsule, MeshShape::Torus}) {
        SCOPED_TRACE(static_cast<int>(shape));
        // Level 0 is the finest, and each following level must have strictly fewer indices than
        // the one before.
        for (int d = 1; d < rt::kMeshDetails; ++d)
            EXPECT_LT(rt::BuildPrimitive(shape, d).indices.size(),
                      rt::BuildPrimitive(shape, d - 1).indices.size());
        // At the same tolerance of 0.5, a larger curve selects a lower level number: 2 takes the
        // last level, 8 takes level 1 and 40 takes level 0.
        EXPECT_EQ(rt::DetailFor(shape, 2.0f, 0.5f), rt::kMeshDetails - 1);
        EXPECT_EQ(rt::DetailFor(shape, 8.0f, 0.5f), 1);
        EXPECT_EQ(rt::DetailFor(shape, 40.0f, 0.5f), 0);
    }
    // A box has no curve to approximate, so even a very loose tolerance leaves it at level 0.
    EXPECT_EQ(rt::DetailFor(MeshShape::Box, 1.0f, 100.0f), 0);
    EXPECT_LT(rt::BuildPrimitive(MeshShape::RoundedBox, 1).indices.size(),
              rt::BuildPrimitive(MeshShape::RoundedBox, 0).indices.size());
    EXPECT_EQ(rt::DetailFor(MeshShape::RoundedBox, 0.5f, 0.5f), 1) << "its last levels are the same";
    EXPECT_EQ(rt::DetailFor(MeshShape::RoundedBox, 20.0f, 0.5f), 0);
}

// A box's parts hold exactly the faces asked for; a round shape's parts are its detail levels.
TEST(PrimitiveMeshTest, ShapePartsAreFaceSetsAndDetailLevels) {
    const std::vector<rt::MeshGeometry> box = rt::BuildShapeParts(MeshShape::Box);
    ASSERT_EQ(box.size(), static_cast<std::size_t>(rt::kBoxWhole + 1));
    // Six faces of two triangles make 36 indices. Each face has four vertices of its own, 24 in
    // all, because a shared corner could not carry three different normals.
    EXPECT_EQ(box[rt::kBoxWhole].indices.size(), 36u);
    EXPECT_EQ(box[rt::kBoxWhole].vertices.size(), 24u);
    for (int x = -1; x <= 1; ++x)
        for (int y = -1; y <= 1; ++y)
            for (int z = -1; z <= 1; ++z) {
                // Each axis asks for its negative face, none, or its positive face. For example,
                // (1, 0, -1) wants two faces, so 12 indices and 8 vertices, and (0, 0, 0) must
                // give an empty part.
                const int want[3] = {x, y, z};
                const rt::MeshGeometry& part = box[rt::BoxFaceSet(x, y, z)];
                const std::size_t faces = (x != 0) + (y != 0) + (z != 0);
                EXPECT_EQ(part.indices.size(), 6u * faces);
                EXPECT_EQ(part.vertices.size(), 4u * faces);
                for (std::uint16_t i : part.indices) {
                    // This has to stop the test, as the index is used for a lookup on the next
                    // line.
                    ASSERT_LT(i, part.vertices.size());
                    const auto& n = part.vertices[i].normal;
                    for (int a = 0; a < 3; ++a) {
                        if (n[a] != 0.0f) {
                            // Where an axis wants no face, any normal along it fails, since 1 and
                            // -1 both differ from 0. Together with the counts above, this leaves
                            // only the requested faces.
                            EXPECT_EQ(n[a] > 0.0f ? 1 : -1, want[a]) << x << y << z;
                        }
                    }
                }
            }
    // A cylinder's parts: each level with the cap a viewer above, below or beside sees; a cone's
    // with its base for a viewer below.
    const auto caps = [](const rt::MeshGeometry& g, float y) {
        // Counts corners whose normal points exactly up or down, three to a triangle. The exact
        // comparison relies on cap vertices having a normal of exactly 1 or -1 in y.
        int count = 0;
        for (std::uint16_t i : g.indices) count += g.vertices[i].normal[1] == y;
        return count / 3;
    };
    const std::vector<rt::MeshGeometry> cylinder = rt::BuildShapeParts(MeshShape::Cylinder);
    const std::vector<rt::MeshGeometry> cone = rt::BuildShapeParts(MeshShape::Cone);
    for (int d = 0; d < rt::kMeshDetails; ++d) {
        const std::size_t full = rt::BuildPrimitive(MeshShape::Cylinder, d).indices.size() / 3;
        const rt::MeshGeometry& above = cylinder[rt::CapPart(MeshShape::Cylinder, d, 1)];
        const rt::MeshGeometry& below = cylinder[rt::CapPart(MeshShape::Cylinder, d, -1)];
        const rt::MeshGeometry& beside = cylinder[rt::CapPart(MeshShape::Cylinder, d, 0)];
        EXPECT_GT(caps(above, 1.0f), 0);
        EXPECT_EQ(caps(above, -1.0f), 0);
        EXPECT_GT(caps(below, -1.0f), 0);
        EXPECT_EQ(caps(below, 1.0f), 0);
        EXPECT_EQ(caps(beside, 1.0f) + caps(beside, -1.0f), 0);
        // The part seen from above holds the side and the top cap, so adding the bottom cap's
        // triangles must give the full cylinder; a lost side triangle would show here.
        EXPECT_EQ(above.indices.size() / 3 + caps(below, -1.0f), full);
        EXPECT_GT(caps(cone[rt::CapPart(MeshShape::Cone, d, -1)], -1.0f), 0);
        EXPECT_EQ(caps(cone[rt::CapPart(MeshShape::Cone, d, 1)], -1.0f), 0);
    }
    EXPECT_EQ(rt::BuildShapeParts(MeshShape::Wedge).size(), 1u);
}

TEST(PrimitiveMeshTest, SweepRadiusKeepsRoundShapesRound) {
    // The radius is half of the 0.4 side, so the capsule's ends stay round although its depth is
    // 0.6.
    EXPECT_FLOAT_EQ(rt::SweepRadius(MeshShape::Capsule, {0.4f, 2.0f, 0.6f}, 0.0f), 0.2f);
    EXPECT_FLOAT_EQ(rt::SweepRadius(MeshShape::Torus, {1.0f, 0.2f, 1.0f}, 0.0f), 0.1f);
    // A plain box has no rounding, so the 0.3 passed in is ignored.
    EXPECT_FLOAT_EQ(rt::SweepRadius(MeshShape::Box, {1.0f, 1.0f, 1.0f}, 0.3f), 0.0f);
    rt::MeshRenderer rounded;
    rounded.shape = MeshShape::RoundedBox;
    rounded.size = {1.0f, 0.2f, 0.5f};
    // With no radius set, the smallest side of 0.2 gives 0.2 / 5 = 0.04. A set radius of 0.5 is
    // then limited to 0.2 / 2 = 0.1.
    EXPECT_FLOAT_EQ(rounded.EffectiveRadius(), 0.04f) << "a fifth of the smallest side by default";
    rounded.radius = 0.5f;
    EXPECT_FLOAT_EQ(rounded.EffectiveRadius(), 0.1f) << "never more than half of it";
    // The radius of 0.5 is still set on the renderer; the change of shape alone brings the
    // effective radius to zero.
    rounded.shape = MeshShape::Box;
    EXPECT_FLOAT_EQ(rounded.EffectiveRadius(), 0.0f);
}

}  // namespace
