#include "runtime/gl/PrimitiveMeshes.h"

#include <algorithm>
#include <cmath>

namespace rt {

namespace {

// Few enough triangles for a software rasteriser, enough to look round at phone size.
constexpr int kRoundSegments = 16;  // around a cylinder, cone, torus or capsule
constexpr int kSphereRings = 8;
constexpr int kCornerSteps = 2;  // along each rounded edge of a rounded box
constexpr int kTorusTube = 8;

class Builder {
public:
    explicit Builder(MeshGeometry& g) : g_(g) {}

    std::uint16_t Vertex(const Vec3& p, const Vec3& n) {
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
        if (glm::dot(face, normals) < 0.0f) std::swap(b, c);
        g_.indices.insert(g_.indices.end(), {a, b, c});
    }

    void Quad(std::uint16_t a, std::uint16_t b, std::uint16_t c, std::uint16_t d, float sampleRadius = 0.0f) {
        Triangle(a, b, c, sampleRadius);
        Triangle(a, c, d, sampleRadius);
    }

    // A flat polygon face of 3 or 4 corners with one normal.
    void Face(std::initializer_list<Vec3> corners, const Vec3& normal) {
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
        return p * (1.0f - 2.0f * r) + Normal(i) * r;
    }

    MeshGeometry& g_;
};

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

// Grid coordinate i of a rounded-box face: which half (sign of the inner corner) and where on
// the rounded part (from -1 at the far edge through 0, repeated at the flat middle, to 1).
void RoundedGridStep(int i, float& side, float& t) {
    if (i <= kCornerSteps) {
        side = -1.0f;
        t = -1.0f + static_cast<float>(i) / kCornerSteps;
    } else {
        side = 1.0f;
        t = static_cast<float>(i - kCornerSteps - 1) / kCornerSteps;
    }
}

void BuildRoundedBox(Builder& b) {
    constexpr int n = 2 * kCornerSteps + 2;
    constexpr float kSampleRadius = 0.25f;
    for (int axis = 0; axis < 3; ++axis)
        for (float sign : {-1.0f, 1.0f}) {
            const int u = (axis + 1) % 3, v = (axis + 2) % 3;
            std::uint16_t ids[n][n];
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < n; ++j) {
                    float sideU, tu, sideV, tv;
                    RoundedGridStep(i, sideU, tu);
                    RoundedGridStep(j, sideV, tv);
                    Vec3 p(0.0f), cube(0.0f);
                    p[axis] = 0.5f * sign;
                    p[u] = 0.5f * sideU;
                    p[v] = 0.5f * sideV;
                    cube[axis] = sign;
                    cube[u] = tu;
                    cube[v] = tv;
                    ids[i][j] = b.Vertex(p, cube);
                }
            for (int i = 0; i + 1 < n; ++i)
                for (int j = 0; j + 1 < n; ++j)
                    b.Quad(ids[i][j], ids[i + 1][j], ids[i + 1][j + 1], ids[i][j + 1], kSampleRadius);
        }
}

Vec3 Around(int i, float radius, float y) {
    const float a = 2.0f * kPi * static_cast<float>(i) / kRoundSegments;
    return {radius * std::cos(a), y, radius * std::sin(a)};
}

void Cap(Builder& b, float y, float normalY) {
    const std::uint16_t centre = b.Vertex({0.0f, y, 0.0f}, {0.0f, normalY, 0.0f});
    std::uint16_t ring[kRoundSegments + 1];
    for (int i = 0; i <= kRoundSegments; ++i) ring[i] = b.Vertex(Around(i, 0.5f, y), {0.0f, normalY, 0.0f});
    for (int i = 0; i < kRoundSegments; ++i) b.Triangle(centre, ring[i], ring[i + 1]);
}

void BuildCylinder(Builder& b) {
    for (int i = 0; i < kRoundSegments; ++i) {
        const Vec3 n0 = Around(i, 1.0f, 0.0f), n1 = Around(i + 1, 1.0f, 0.0f);
        b.Quad(b.Vertex(Around(i, 0.5f, -0.5f), n0), b.Vertex(Around(i + 1, 0.5f, -0.5f), n1),
               b.Vertex(Around(i + 1, 0.5f, 0.5f), n1), b.Vertex(Around(i, 0.5f, 0.5f), n0));
    }
    Cap(b, 0.5f, 1.0f);
    Cap(b, -0.5f, -1.0f);
}

void BuildCone(Builder& b) {
    for (int i = 0; i < kRoundSegments; ++i) {
        const Vec3 n0 = Around(i, 1.0f, 0.5f), n1 = Around(i + 1, 1.0f, 0.5f);
        const Vec3 mid = glm::normalize(n0 + n1);
        b.Triangle(b.Vertex(Around(i, 0.5f, -0.5f), n0), b.Vertex(Around(i + 1, 0.5f, -0.5f), n1),
                   b.Vertex({0.0f, 0.5f, 0.0f}, mid));
    }
    Cap(b, -0.5f, -1.0f);
}

void BuildSphere(Builder& b) {
    std::uint16_t ids[kSphereRings + 1][kRoundSegments + 1];
    for (int r = 0; r <= kSphereRings; ++r) {
        const float lat = kPi * (0.5f - static_cast<float>(r) / kSphereRings);
        for (int i = 0; i <= kRoundSegments; ++i) {
            const Vec3 n = Around(i, std::cos(lat), std::sin(lat));
            ids[r][i] = b.Vertex(n * 0.5f, n);
        }
    }
    for (int r = 0; r < kSphereRings; ++r)
        for (int i = 0; i < kRoundSegments; ++i)
            b.Quad(ids[r][i], ids[r][i + 1], ids[r + 1][i + 1], ids[r + 1][i]);
}

void BuildCapsule(Builder& b) {
    // Skeleton points only: the shader adds the ball of radius r, so the ends sit at ±0.5.
    std::vector<std::vector<std::uint16_t>> rings;
    for (int r = 0; r <= kSphereRings + 1; ++r) {
        const int latStep = r <= kSphereRings / 2 ? r : r - 1;
        const float lat = kPi * (0.5f - static_cast<float>(latStep) / kSphereRings);
        const float y = r <= kSphereRings / 2 ? 0.5f : -0.5f;
        std::vector<std::uint16_t> ring;
        for (int i = 0; i <= kRoundSegments; ++i)
            ring.push_back(b.Vertex({0.0f, y, 0.0f}, Around(i, std::cos(lat), std::sin(lat))));
        rings.push_back(std::move(ring));
    }
    for (std::size_t r = 0; r + 1 < rings.size(); ++r)
        for (int i = 0; i < kRoundSegments; ++i)
            b.Quad(rings[r][i], rings[r][i + 1], rings[r + 1][i + 1], rings[r + 1][i], 0.25f);
}

void BuildTorus(Builder& b) {
    std::uint16_t ids[kRoundSegments + 1][kTorusTube + 1];
    for (int i = 0; i <= kRoundSegments; ++i)
        for (int j = 0; j <= kTorusTube; ++j) {
            const float phi = 2.0f * kPi * static_cast<float>(j) / kTorusTube;
            const Vec3 ring = Around(i, 0.5f, 0.0f);
            const Vec3 out = Around(i, 1.0f, 0.0f);
            const Vec3 n = out * std::cos(phi) + Vec3(0.0f, std::sin(phi), 0.0f);
            ids[i][j] = b.Vertex(ring, n);
        }
    for (int i = 0; i < kRoundSegments; ++i)
        for (int j = 0; j < kTorusTube; ++j)
            b.Quad(ids[i][j], ids[i + 1][j], ids[i + 1][j + 1], ids[i][j + 1], 0.12f);  // a thin ring
}

void BuildWedge(Builder& b) {
    const float h = 0.5f;
    b.Face({{-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h}}, {0, -1, 0});  // bottom
    b.Face({{-h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h}}, {0, 0, 1});       // back
    b.Face({{-h, -h, -h}, {h, -h, -h}, {h, h, h}, {-h, h, h}}, {0, 1, -1});    // slope
    b.Face({{-h, -h, -h}, {-h, -h, h}, {-h, h, h}}, {-1, 0, 0});               // left
    b.Face({{h, -h, -h}, {h, -h, h}, {h, h, h}}, {1, 0, 0});                   // right
}

void BuildQuad(Builder& b) {
    const float h = 0.5f;
    b.Face({{-h, -h, 0}, {h, -h, 0}, {h, h, 0}, {-h, h, 0}}, {0, 0, -1});
    b.Face({{-h, -h, 0}, {h, -h, 0}, {h, h, 0}, {-h, h, 0}}, {0, 0, 1});
}

}  // namespace

MeshGeometry BuildPrimitive(MeshShape shape) {
    MeshGeometry g;
    Builder b(g);
    switch (shape) {
        case MeshShape::Box:
            BuildBox(b);
            break;
        case MeshShape::RoundedBox:
            BuildRoundedBox(b);
            break;
        case MeshShape::Cylinder:
            BuildCylinder(b);
            break;
        case MeshShape::Cone:
            BuildCone(b);
            break;
        case MeshShape::Sphere:
            BuildSphere(b);
            break;
        case MeshShape::Capsule:
            BuildCapsule(b);
            break;
        case MeshShape::Torus:
            BuildTorus(b);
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

float SweepRadius(MeshShape shape, const Vec3& size, float roundedBoxRadius) {
    const Vec3 s = glm::abs(size);
    switch (shape) {
        case MeshShape::RoundedBox:
            return roundedBoxRadius;
        case MeshShape::Capsule:
            return 0.5f * std::min({s.x, s.z, s.y});
        case MeshShape::Torus:
            return 0.5f * std::min({s.y, s.x, s.z});
        default:
            return 0.0f;
    }
}

}  // namespace rt
