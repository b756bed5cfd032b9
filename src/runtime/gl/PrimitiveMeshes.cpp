/*
 * Generates the triangle meshes of the basic shapes around the origin, in unit size, at several
 * levels of detail. The rounded box, capsule and torus store skeleton points, many of them
 * coincident, and get their volume when a radius is later added along the normals. Builder gathers
 * vertices and turns the triangles outward, judging swept shapes at a sample radius.
 * BuildPrimitive gives a whole shape, while BuildShapeParts gives a list of variants whose order
 * must agree with the numbers from BoxFaceSet and CapPart. DetailFor picks the level from the same
 * step tables the meshes are built with.
 */
#include "runtime/gl/PrimitiveMeshes.h"

#include <algorithm>
#include <cmath>

namespace rt {

namespace {

// Few enough triangles for a software rasteriser, enough to look round at phone size; each
// detail level of a round shape has fewer, for round parts that are small on the screen.
constexpr int kRoundSteps[kMeshDetails] = {16, 12, 8};  // around a cylinder, cone, torus or capsule
// Keep these even: BuildCapsule takes ring rings / 2 as the equator.
constexpr int kSphereSteps[kMeshDetails] = {8, 6, 4};   // from pole to pole
// Entry 0 sizes the index arrays in BuildRoundedBox, so no later entry may be larger. DetailFor
// notices that the last two are equal.
constexpr int kCornerSteps[kMeshDetails] = {4, 2, 2};   // a quarter turn of a rounded box's edge
// Entry 0 sizes the index array in BuildTorus and must stay the largest.
constexpr int kTorusSteps[kMeshDetails] = {8, 8, 4};    // around the tube
// Must be at least the largest of kRoundSteps; ring arrays have one more slot for the repeated
// seam vertex.
constexpr int kMaxSteps = 16;

// The steps of one detail level.
struct Detail {
    int round, sphere, corner, tube;
    // The level indexes the tables unchecked: BuildPrimitive clamps it, and BuildShapeParts loops
    // below kMeshDetails.
    explicit Detail(int level)
        : round(kRoundSteps[level]),
          sphere(kSphereSteps[level]),
          corner(kCornerSteps[level]),
          tube(kTorusSteps[level]) {}
};

// Appends to a geometry it does not own, which must outlive it. Indices have 16 bits, so a mesh
// must stay within 65536 vertices; the largest here, the finest rounded box, has 24 + 120 + 120 =
// 264.
class Builder {
public:
    explicit Builder(MeshGeometry& g) : g_(g) {}

    std::uint16_t Vertex(const Vec3& p, const Vec3& n) {
        // A zero normal is kept as it is, since normalizing it would divide by zero.
        const Vec3 unit = glm::length(n) > 0.0f ? glm::normalize(n) : n;
        g_.vertices.push_back({{p.x, p.y, p.z}, {unit.x, unit.y, unit.z}});
        return static_cast<std::uint16_t>(g_.vertices.size() - 1);
    }

    // Adds the triangle turned so that it faces the way its vertex normals point, as the
    // shape looks at a sample size with a sample sweep radius.
    void Triangle(std::uint16_t a, std::uint16_t b, std::uint16_t c, float sampleRadius = 0.0f) {
        const Vec3 pa = Place(a, sampleRadius), pb = Place(b, sampleRadius), pc = Place(c, sampleRadius);
        const Vec3 face = glm::cross(pb - pa, pc - pa);
        if (glm::length(face) < 1e-9f) return;  // a sliver of a degenerate sweep
        const Vec3 normals = Normal(a) + Normal(b) + Normal(c);
        // Callers may pass corners in either winding: the swap makes the triangle
        // counter-clockwise seen from the side its normals point to. This rests on the vertex
        // normals, so a wrong normal also flips the triangle.
        if (glm::dot(face, normals) < 0.0f) std::swap(b, c);
        g_.indices.insert(g_.indices.end(), {a, b, c});
    }

    // Corners must go round the outline in order, because the split runs along a to c.
    void Quad(std::uint16_t a, std::uint16_t b, std::uint16_t c, std::uint16_t d, float sampleRadius = 0.0f) {
        Triangle(a, b, c, sampleRadius);
        Triangle(a, c, d, sampleRadius);
    }

    // A flat polygon face of 3 or 4 corners with one normal.
    void Face(std::initializer_list<Vec3> corners, const Vec3& normal) {
        // Room for four corners, so a longer list would overrun it. The vertices belong to this
        // face alone, which keeps its edges hard next to other faces.
        std::uint16_t ids[4];
        int n = 0;
        for (const Vec3& p : corners) ids[n++] = Vertex(p, normal);
        if (n == 3) Triangle(ids[0], ids[1], ids[2]);
        if (n == 4) Quad(ids[0], ids[1], ids[2], ids[3]);
    }

private:
    Vec3 Normal(std::uint16_t i) const {
        const auto& v = g_.vertices[i];
        return {v.normal[0], v.normal[1], v.normal[2]};
    }
    Vec3 Place(std::uint16_t i, float r) const {
        const auto& v = g_.vertices[i];
        const Vec3 p{v.position[0], v.position[1], v.position[2]};
        // The placement of MeshBatch::Add at size 1: a point at 0.5 with normal 1 and r 0.25 goes
        // to 0.25 + 0.25 = 0.5, so the outline stays a unit wide.
        return p * (1.0f - 2.0f * r) + Normal(i) * r;
    }

    MeshGeometry& g_;
};

// BuildShapeParts cuts this mesh up by position, so the order of axes and signs, and the four
// vertices and six indices a face, must not change.
void BuildBox(Builder& b) {
    for (int axis = 0; axis < 3; ++axis)
        for (float sign : {-1.0f, 1.0f}) {
            Vec3 n(0.0f);
            n[axis] = sign;
            const int u = (axis + 1) % 3, v = (axis + 2) % 3;
            Vec3 corner[4];
            const float su[4] = {-0.5f, 0.5f, 0.5f, -0.5f}, sv[4] = {-0.5f, -0.5f, 0.5f, 0.5f};
            for (int i = 0; i < 4; ++i) {
                corner[i] = n * 0.5f;
                corner[i][u] = su[i];
                corner[i][v] = sv[i];
            }
            b.Face({corner[0], corner[1], corner[2], corner[3]}, n);
        }
}

// A rounded box is the box swept by a ball: flat faces, a quarter of a cylinder along each edge
// and an eighth of a sphere at each corner, all on the skeleton box [-0.5, 0.5]³. The curves
// take `steps` steps a quarter turn; a normal between two axes goes from one to the other as
// normalize((steps - k) a + k b), the same along an edge and at the corners it meets.
void BuildRoundedBox(Builder& b, const Detail& d) {
    // Edge strips and corner patches have no area on the bare skeleton, and Triangle would drop
    // them all; the sample radius opens them up so their facing can be judged.
    const int steps = d.corner;
    constexpr float kSampleRadius = 0.25f;
    const auto axisVector = [](int axis, float sign) {
        Vec3 v(0.0f);
        v[axis] = sign;
        return v;
    };
    for (int axis = 0; axis < 3; ++axis)
        for (float sign : {-1.0f, 1.0f}) {
            const int u = (axis + 1) % 3, v = (axis + 2) % 3;
            const Vec3 n = axisVector(axis, sign);
            std::uint16_t ids[4];
            const float su[4] = {-0.5f, 0.5f, 0.5f, -0.5f}, sv[4] = {-0.5f, -0.5f, 0.5f, 0.5f};
            for (int i = 0; i < 4; ++i)
                ids[i] = b.Vertex(n * 0.5f + axisVector(u, su[i]) + axisVector(v, sv[i]), n);
            b.Quad(ids[0], ids[1], ids[2], ids[3], kSampleRadius);
        }
    // Three axes with four sign pairs make the twelve edges. The vertices at one end of an edge
    // share a position and differ in their normals alone.
    for (int axis = 0; axis < 3; ++axis) {
        const int u = (axis + 1) % 3, v = (axis + 2) % 3;
        for (float su : {-1.0f, 1.0f})
            for (float sv : {-1.0f, 1.0f}) {
                std::uint16_t ids[2][kCornerSteps[0] + 1];
                for (int end = 0; end < 2; ++end)
                    for (int k = 0; k <= steps; ++k) {
                        const Vec3 p = axisVector(axis, end ? 0.5f : -0.5f) + axisVector(u, 0.5f * su) +
                                       axisVector(v, 0.5f * sv);
                        ids[end][k] = b.Vertex(p, axisVector(u, su) * static_cast<float>(steps - k) +
                                                      axisVector(v, sv) * static_cast<float>(k));
                    }
                for (int k = 0; k < steps; ++k)
                    b.Quad(ids[0][k], ids[1][k], ids[1][k + 1], ids[0][k + 1], kSampleRadius);
            }
    }
    for (float sx : {-1.0f, 1.0f})
        for (float sy : {-1.0f, 1.0f})
            for (float sz : {-1.0f, 1.0f}) {
                const Vec3 corner(0.5f * sx, 0.5f * sy, 0.5f * sz);
                // Vertex (i, j) of the corner's triangle of steps: i toward x, j toward y, the rest z.
                std::uint16_t ids[kCornerSteps[0] + 1][kCornerSteps[0] + 1];
                // With 4 steps the patch has 5 + 4 + 3 + 2 + 1 = 15 vertices, all at the skeleton
                // corner. i, j and the remainder add up to steps, so the normal is never zero.
                for (int i = 0; i <= steps; ++i)
                    for (int j = 0; i + j <= steps; ++j)
                        ids[i][j] =
                            b.Vertex(corner, Vec3(sx * static_cast<float>(i), sy * static_cast<float>(j),
                                                  sz * static_cast<float>(steps - i - j)));
                // A cell gives one upright triangle, and an inverted one where the patch has room
                // for it: with 4 steps, 10 + 6 = 16 triangles.
                for (int i = 0; i < steps; ++i)
                    for (int j = 0; i + j < steps; ++j) {
                        b.Triangle(ids[i][j], ids[i + 1][j], ids[i][j + 1], kSampleRadius);
                        if (i + j + 2 <= steps)
                            b.Triangle(ids[i + 1][j], ids[i + 1][j + 1], ids[i][j + 1], kSampleRadius);
                    }
            }
}

// Starts at +x and turns toward +z: step 4 of 16 lies on +z. Step i = steps comes back to the
// start, which closes a ring with a second vertex at the seam.
Vec3 Around(int i, int steps, float radius, float y) {
    const float a = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(steps);
    return {radius * std::cos(a), y, radius * std::sin(a)};
}

// The rim gets vertices of its own, because the side's vertices at the same places have outward
// normals. steps may not exceed kMaxSteps.
void Cap(Builder& b, int steps, float y, float normalY) {
    const std::uint16_t centre = b.Vertex({0.0f, y, 0.0f}, {0.0f, normalY, 0.0f});
    std::uint16_t ring[kMaxSteps + 1];
    for (int i = 0; i <= steps; ++i) ring[i] = b.Vertex(Around(i, steps, 0.5f, y), {0.0f, normalY, 0.0f});
    for (int i = 0; i < steps; ++i) b.Triangle(centre, ring[i], ring[i + 1]);
}

// Which caps of a cylinder or cone to build.
struct Caps {
    bool top = true, bottom = true;
};

void BuildCylinder(Builder& b, const Detail& d, Caps caps = {}) {
    const int n = d.round;
    for (int i = 0; i < n; ++i) {
        const Vec3 n0 = Around(i, n, 1.0f, 0.0f), n1 = Around(i + 1, n, 1.0f, 0.0f);
        // The compiler may evaluate these Vertex calls in any order. That changes where vertices
        // sit in the list, but each index still reaches its own corner. Neighbouring quads repeat
        // the same normals, so the side shades smoothly.
        b.Quad(b.Vertex(Around(i, n, 0.5f, -0.5f), n0), b.Vertex(Around(i + 1, n, 0.5f, -0.5f), n1),
               b.Vertex(Around(i + 1, n, 0.5f, 0.5f), n1), b.Vertex(Around(i, n, 0.5f, 0.5f), n0));
    }
    if (caps.top) Cap(b, n, 0.5f, 1.0f);
    if (caps.bottom) Cap(b, n, -0.5f, -1.0f);
}

void BuildCone(Builder& b, const Detail& d, Caps caps = {}) {
    const int n = d.round;
    for (int i = 0; i < n; ++i) {
        // The side runs 0.5 inward over a height of 1, so its normal is 1 outward to 0.5 up: (1,
        // 0.5) · (-0.5, 1) = 0.
        const Vec3 n0 = Around(i, n, 1.0f, 0.5f), n1 = Around(i + 1, n, 1.0f, 0.5f);
        // The tip has no normal of its own, so each triangle gets a tip vertex with the mean of
        // its two base normals.
        const Vec3 mid = glm::normalize(n0 + n1);
        b.Triangle(b.Vertex(Around(i, n, 0.5f, -0.5f), n0), b.Vertex(Around(i + 1, n, 0.5f, -0.5f), n1),
                   b.Vertex({0.0f, 0.5f, 0.0f}, mid));
    }
    // caps.top has no meaning for a cone and is not read.
    if (caps.bottom) Cap(b, n, -0.5f, -1.0f);
}

void BuildSphere(Builder& b, const Detail& d) {
    const int n = d.round, rings = d.sphere;
    std::uint16_t ids[kSphereSteps[0] + 1][kMaxSteps + 1];
    for (int r = 0; r <= rings; ++r) {
        // Latitude falls from a quarter turn up at r = 0 to a quarter turn down at r = rings; with
        // 8 rings the equator is r = 4.
        const float lat = kPi * (0.5f - static_cast<float>(r) / static_cast<float>(rings));
        for (int i = 0; i <= n; ++i) {
            const Vec3 normal = Around(i, n, std::cos(lat), std::sin(lat));
            ids[r][i] = b.Vertex(normal * 0.5f, normal);
        }
    }
    for (int r = 0; r < rings; ++r)
        for (int i = 0; i < n; ++i) b.Quad(ids[r][i], ids[r][i + 1], ids[r + 1][i + 1], ids[r + 1][i]);
}

void BuildCapsule(Builder& b, const Detail& d) {
    // Skeleton points only: the shader adds the ball of radius r, so the ends sit at ±0.5.
    const int n = d.round, rings = d.sphere;
    std::vector<std::vector<std::uint16_t>> ids;
    // The equator is built twice, once at each end. With 8 rings, r 0 to 4 use latitude steps 0 to
    // 4 at y 0.5, and r 5 to 9 use steps 4 to 8 at y -0.5; the quads between r 4 and 5 become the
    // straight wall.
    for (int r = 0; r <= rings + 1; ++r) {
        const int latStep = r <= rings / 2 ? r : r - 1;
        const float lat = kPi * (0.5f - static_cast<float>(latStep) / static_cast<float>(rings));
        const float y = r <= rings / 2 ? 0.5f : -0.5f;
        std::vector<std::uint16_t> ring;
        for (int i = 0; i <= n; ++i)
            ring.push_back(b.Vertex({0.0f, y, 0.0f}, Around(i, n, std::cos(lat), std::sin(lat))));
        ids.push_back(std::move(ring));
    }
    // Without the sample radius all points lie on the y axis, and no triangle would survive.
    for (std::size_t r = 0; r + 1 < ids.size(); ++r)
        for (int i = 0; i < n; ++i) b.Quad(ids[r][i], ids[r][i + 1], ids[r + 1][i + 1], ids[r + 1][i], 0.25f);
}

void BuildTorus(Builder& b, const Detail& d) {
    const int n = d.round, tube = d.tube;
    std::uint16_t ids[kMaxSteps + 1][kTorusSteps[0] + 1];
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= tube; ++j) {
            const float phi = 2.0f * kPi * static_cast<float>(j) / static_cast<float>(tube);
            // Vertices sit on the centre line of the tube; the normals alone go round it, and the
            // sweep radius gives it thickness.
            const Vec3 ring = Around(i, n, 0.5f, 0.0f);
            const Vec3 out = Around(i, n, 1.0f, 0.0f);
            const Vec3 normal = out * std::cos(phi) + Vec3(0.0f, std::sin(phi), 0.0f);
            ids[i][j] = b.Vertex(ring, normal);
        }
    // At 0.12 the centre line shrinks to 0.5 * 0.76 = 0.38, and the tube reaches from 0.26 to 0.5,
    // clear of the middle.
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < tube; ++j)
            b.Quad(ids[i][j], ids[i + 1][j], ids[i + 1][j + 1], ids[i][j + 1], 0.12f);  // a thin ring
}

// Rises from the bottom edge at -z to the full height at +z. The slope's normal is given
// unnormalized, as Vertex brings it to unit length.
void BuildWedge(Builder& b) {
    const float h = 0.5f;
    b.Face({{-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h}}, {0, -1, 0});  // bottom
    b.Face({{-h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h}}, {0, 0, 1});       // back
    b.Face({{-h, -h, -h}, {h, -h, -h}, {h, h, h}, {-h, h, h}}, {0, 1, -1});    // slope
    b.Face({{-h, -h, -h}, {-h, -h, h}, {-h, h, h}}, {-1, 0, 0});               // left
    b.Face({{h, -h, -h}, {h, -h, h}, {h, h, h}}, {1, 0, 0});                   // right
}

// Two faces back to back, with separate normals, so that the quad is lit and survives culling from
// both sides. Triangle gives them opposite windings although the corners are listed alike.
void BuildQuad(Builder& b) {
    const float h = 0.5f;
    b.Face({{-h, -h, 0}, {h, -h, 0}, {h, h, 0}, {-h, h, 0}}, {0, 0, -1});
    b.Face({{-h, -h, 0}, {h, -h, 0}, {h, h, 0}, {-h, h, 0}}, {0, 0, 1});
}

}  // namespace

bool HasDetails(MeshShape shape) {
    switch (shape) {
        case MeshShape::Box:
        case MeshShape::Wedge:
        case MeshShape::Quad:
            return false;
        // A new shape counts as round unless it is listed above, and then gets a mesh for each
        // detail level.
        default:
            return true;
    }
}

int DetailFor(MeshShape shape, float radius, float tolerance) {
    if (!HasDetails(shape)) return 0;
    // A curve of radius r cut into straight steps of angle a strays r (1 - cos(a / 2)) from it.
    const auto strays = [&](int level) {
        // The angle of one step, taken as the builders take it: a quarter turn for a rounded box,
        // a full turn for the rest.
        const float step = shape == MeshShape::RoundedBox
                               ? 0.5f * kPi / static_cast<float>(kCornerSteps[level])
                               : 2.0f * kPi / static_cast<float>(kRoundSteps[level]);
        return radius * (1.0f - std::cos(0.5f * step));
    };
    const auto same = [&](int level) {  // a rounded box's last levels do not differ
        return shape == MeshShape::RoundedBox && kCornerSteps[level] == kCornerSteps[level - 1];
    };
    // The error grows as steps get fewer, so the first level that fails ends the search. Radius 10
    // and tolerance 0.5: 12 steps stray 0.34 and pass, 8 steps stray 0.76, so level 1 is taken.
    // Level 0 is the answer even when it strays too far itself. radius and tolerance must be in
    // the same unit.
    int level = 0;
    while (level + 1 < kMeshDetails && !same(level + 1) && strays(level + 1) <= tolerance) ++level;
    return level;
}

MeshGeometry BuildPrimitive(MeshShape shape, int detail) {
    MeshGeometry g;
    Builder b(g);
    // A detail out of range is clamped, and flat shapes use level 0 whatever is asked.
    const Detail d(HasDetails(shape) ? std::clamp(detail, 0, kMeshDetails - 1) : 0);
    switch (shape) {
        case MeshShape::Box:
            BuildBox(b);
            break;
        case MeshShape::RoundedBox:
            BuildRoundedBox(b, d);
            break;
        case MeshShape::Cylinder:
            BuildCylinder(b, d);
            break;
        case MeshShape::Cone:
            BuildCone(b, d);
            break;
        case MeshShape::Sphere:
            BuildSphere(b, d);
            break;
        case MeshShape::Capsule:
            BuildCapsule(b, d);
            break;
        case MeshShape::Torus:
            BuildTorus(b, d);
            break;
        case MeshShape::Wedge:
            BuildWedge(b);
            break;
        case MeshShape::Quad:
            BuildQuad(b);
            break;
    }
    return g;
}

// One base-3 digit for each axis: 0 no face, 1 the positive, 2 the negative one. (1, 0, -1) gives
// 1 + 0 + 9 * 2 = 19, and results run from 0 to 26.
int BoxFaceSet(int x, int y, int z) {
    const auto state = [](int side) { return side > 0 ? 1 : side < 0 ? 2 : 0; };
    return state(x) + 3 * state(y) + 9 * state(z);
}

// A cylinder may have either cap, both or none; a cone has its base or not. Other shapes have no
// caps to leave out.
int CapVariants(MeshShape shape) {
    return shape == MeshShape::Cylinder ? 4 : shape == MeshShape::Cone ? 2 : 1;
}

int CapPart(MeshShape shape, int detail, int side) {
    const int variants = CapVariants(shape);
    if (variants == 1) return detail;
    // Cylinder: bit 0 the top, bit 1 the bottom; cone: its base.
    const int variant = shape == MeshShape::Cylinder ? (side > 0 ? 1 : side < 0 ? 2 : 0) : (side < 0 ? 1 : 0);
    // Must match the loop order in BuildShapeParts. Cylinder, detail 1, side -1: 1 * 4 + 2 = 6. At
    // most one cap is chosen here, so a cylinder's variant 3, with both, is never returned.
    return detail * variants + variant;
}

std::vector<MeshGeometry> BuildShapeParts(MeshShape shape) {
    std::vector<MeshGeometry> parts;
    if (shape == MeshShape::Cylinder || shape == MeshShape::Cone) {
        // Detail outside and variant inside gives the position detail * variants + variant that
        // CapPart computes.
        for (int detail = 0; detail < kMeshDetails; ++detail)
            for (int variant = 0; variant < CapVariants(shape); ++variant) {
                MeshGeometry g;
                Builder b(g);
                const Detail d(detail);
                if (shape == MeshShape::Cylinder)
                    BuildCylinder(b, d, {(variant & 1) != 0, (variant & 2) != 0});
                else
                    BuildCone(b, d, {false, variant == 1});
                parts.push_back(std::move(g));
            }
        return parts;
    }
    if (shape != MeshShape::Box) {
        for (int detail = 0; detail < (HasDetails(shape) ? kMeshDetails : 1); ++detail)
            parts.push_back(BuildPrimitive(shape, detail));
        return parts;
    }
    // BuildBox makes face 2a (toward -a) and 2a + 1 (toward +a) of four vertices and six indices.
    const MeshGeometry box = BuildPrimitive(shape);
    // Copies one face and renumbers it. Face 4 owns box vertices 16 to 19; as the second face of a
    // part, where base is 4, they become 4 to 7.
    const auto addFace = [&](MeshGeometry& part, int face) {
        const auto base = static_cast<std::uint16_t>(part.vertices.size());
        part.vertices.insert(part.vertices.end(), box.vertices.begin() + 4 * face,
                             box.vertices.begin() + 4 * face + 4);
        for (int i = 0; i < 6; ++i)
            part.indices.push_back(static_cast<std::uint16_t>(base + box.indices[6 * face + i] - 4 * face));
    };
    // The position in the list is the code from BoxFaceSet, so set 0 must stay in place although
    // its part is empty. Set 19 has digits 1, 0, 2 and takes face 1 (+x) and face 4 (-z). The last
    // one, kBoxWhole, takes all six faces.
    for (int set = 0; set <= kBoxWhole; ++set) {
        MeshGeometry part;
        for (int axis = 0, code = set; axis < 3; ++axis, code /= 3)
            for (int face = 2 * axis; face < 2 * axis + 2; ++face)
                if (set == kBoxWhole || code % 3 == (face % 2 == 1 ? 1 : 2)) addFace(part, face);
        parts.push_back(std::move(part));
    }
    return parts;
}

float SweepRadius(MeshShape shape, const Vec3& size, float roundedBoxRadius) {
    // A mirrored shape has negative sizes, and a radius may not be negative.
    const Vec3 s = glm::abs(size);
    switch (shape) {
        case MeshShape::RoundedBox:
            return roundedBoxRadius;
        case MeshShape::Capsule:
            // Half the smallest side keeps the swept shape within its size: (1, 3, 1) gives 0.5,
            // which leaves a core 3 - 1 = 2 long and ends at ±1.5.
            return 0.5f * std::min({s.x, s.z, s.y});
        case MeshShape::Torus:
            // The height normally sets the tube: (2, 0.2, 2) gives 0.1, a centre line at 0.9 and
            // an outer radius of 1.
            return 0.5f * std::min({s.y, s.x, s.z});
        default:
            // Zero marks a shape with no sweep, which MeshBatch::Add scales by its size alone.
            return 0.0f;
    }
}

}  // namespace rt
