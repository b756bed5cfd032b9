/*
 * Works out which parts of the ground plane a perspective camera has to draw, as triangle lists in
 * world space. Build projects the view's corners onto the plane, lays a grid over the area they
 * enclose, marks the cells that shadow footprints touch and merges the cells of a row into quads.
 * Shadowed cells go to one list. The other holds the remaining visible cells when the ground must
 * be covered whole, and otherwise only the polygon that lies in fog. When Build returns false both
 * lists are empty and there is no plan.
 */
#include "runtime/gl/GroundPlan.h"

#include <algorithm>
#include <cmath>

#include "runtime/Camera.h"
#include "runtime/Node.h"

namespace rt {

namespace {

float Cross(const Vec2& a, const Vec2& b) {
    return a.x * b.y - a.y * b.x;
}

// Whether the box [lo, hi] and the convex polygon `q` (four corners in order) overlap, by
// looking for an axis that separates them: the box's two, then the polygon's edges.
bool Overlaps(const Vec2& lo, const Vec2& hi, const Vec2 q[4]) {
    // Comparing bounds settles the box's two axes. Shapes that merely touch count as overlapping,
    // here and below, so a cell on the border is kept.
    Vec2 qlo(q[0]), qhi(q[0]);
    for (int i = 1; i < 4; ++i) {
        qlo = glm::min(qlo, q[i]);
        qhi = glm::max(qhi, q[i]);
    }
    if (qhi.x < lo.x || qlo.x > hi.x || qhi.y < lo.y || qlo.y > hi.y) return false;
    // The corners may run either way round on the ground; this sign makes a positive cross product
    // mean the inner side of an edge for both.
    const float turn = Cross(q[1] - q[0], q[2] - q[0]) >= 0.0f ? 1.0f : -1.0f;
    const Vec2 box[4] = {lo, {hi.x, lo.y}, hi, {lo.x, hi.y}};
    for (int e = 0; e < 4; ++e) {
        const Vec2 a = q[e], edge = q[(e + 1) % 4] - a;
        bool allOutside = true;
        for (const Vec2& p : box)
            if (turn * Cross(edge, p - a) >= 0.0f) {
                allOutside = false;
                break;
            }
        if (allOutside) return false;
    }
    return true;
}

}  // namespace

// Finds where the rays through the view's four corners meet the ground. It fails unless all four
// do so between the clip planes and within reach, so the ground in view is a bounded
// quadrilateral; hits may be partly written by then.
bool GroundPlan::Corners(const Camera& camera, const GroundView& ground, Vec3 hits[4]) const {
    if (camera.orthographic) return false;
    const Node& node = camera.GetNode();
    const Vec3 eye = node.Position();
    if (eye.y <= ground.height) return false;
    const Quat rotation = node.Rotation();
    const float tanY = std::tan(camera.fieldOfView * 0.5f * kDeg2Rad);
    const float tanX = tanY * camera.Aspect();
    // In order around the view: bottom-left, bottom-right, top-right, top-left.
    const Vec2 signs[4] = {{-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}};
    for (int i = 0; i < 4; ++i) {
        // View depth grows by one per unit of t along this ray.
        const Vec3 ray = rotation * Vec3(signs[i].x * tanX, signs[i].y * tanY, 1.0f);
        // A ray that is level or rising never meets the ground below the eye, and one almost level
        // would meet it extremely far away.
        if (ray.y >= -1e-4f) return false;
        // Since the ray's z is 1, t is also the view depth, comparable with the clip distances. An
        // eye 10 above the ground with ray.y = -0.5 gives t = 20.
        const float t = (ground.height - eye.y) / ray.y;
        if (t <= camera.nearClip || t >= camera.farClip) return false;
        hits[i] = eye + ray * t;
        if (std::abs(hits[i].x - eye.x) >= ground.reach || std::abs(hits[i].z - eye.z) >= ground.reach)
            return false;
    }
    return true;
}

bool GroundPlan::Build(const Camera& camera, const GroundView& ground,
                       const std::vector<GroundFootprint>& shadows) {
    shadowed_.clear();
    plain_.clear();
    Vec3 hits[4];
    if (!Corners(camera, ground, hits)) return false;
    height_ = ground.height;
    Vec2 q[4];
    Vec2 lo(1e30f), hi(-1e30f);
    for (int i = 0; i < 4; ++i) {
        q[i] = Vec2(hits[i].x, hits[i].z);
        lo = glm::min(lo, q[i]);
        hi = glm::max(hi, q[i]);
    }
    // The minimum keeps the divisions by side and cell size away from zero.
    const Vec2 span = glm::max(hi - lo, Vec2(1e-3f));
    // The longer side gets kCells cells and the shorter one as many as keep them about square: a
    // span of 40 by 10 has a quarter as many rows as columns, rounded up.
    const float side = std::max(span.x, span.y) / kCells;
    columns_ = std::clamp(static_cast<int>(std::ceil(span.x / side)), 1, kCells);
    rows_ = std::clamp(static_cast<int>(std::ceil(span.y / side)), 1, kCells);
    origin_ = lo;
    // Derived again from the rounded counts, so the grid ends exactly at the span's far edge.
    cell_ = Vec2(span.x / columns_, span.y / rows_);

    kinds_.assign(static_cast<std::size_t>(columns_) * rows_, kOutside);
    for (int r = 0; r < rows_; ++r)
        for (int c = 0; c < columns_; ++c) {
            const Vec2 a = origin_ + cell_ * Vec2(c, r), b = a + cell_;
            if (Overlaps(a, b, q))
                kinds_[static_cast<std::size_t>(r) * columns_ + c] = ground.coverAll ? kPlain : kFlat;
        }
    // Mark only changes cells already known to be in view, and Emit reads the final kinds, so the
    // order matters. Without coverAll no cell is kPlain, which leaves plain_ empty for Fog to
    // fill.
    Mark(shadows);
    Emit();
    if (!ground.coverAll) Fog(camera, ground, hits);
    return true;
}

// The ground past the fog's start, one polygon: the view depth is linear over the plane, so the
// part of the ground in view beyond a depth is the view's four corners cut by a line.
void GroundPlan::Fog(const Camera& camera, const GroundView& ground, const Vec3 hits[4]) {
    const Node& node = camera.GetNode();
    const Vec3 eye = node.Position();
    const Vec3 forward = node.Rotation() * Vec3(0.0f, 0.0f, 1.0f);
    const auto beyond = [&](const Vec3& p) { return glm::dot(p - eye, forward) - ground.fogStart; };
    Vec3 polygon[8];
    int count = 0;
    for (int i = 0; i < 4; ++i) {
        const Vec3& a = hits[i];
        const Vec3& b = hits[(i + 1) % 4];
        const float da = beyond(a), db = beyond(b);
        if (da >= 0.0f) polygon[count++] = a;
        // Where an edge crosses the fog's start: with da = 6 and db = -2 the point lies 6 / 8 =
        // 0.75 of the way from a to b. The signs differ, so the divisor is never zero.
        if ((da >= 0.0f) != (db >= 0.0f)) polygon[count++] = a + (b - a) * (da / (da - db));
    }
    // A fan around the first point; with no ground beyond the fog's start count is 0 and nothing
    // is added.
    for (int i = 1; i + 1 < count; ++i) plain_.insert(plain_.end(), {polygon[0], polygon[i], polygon[i + 1]});
}

void GroundPlan::Mark(const std::vector<GroundFootprint>& shadows) {
    const auto index = [](float v, float origin, float size, int count) {
        return std::clamp(static_cast<int>(std::floor((v - origin) / size)), 0, count - 1);
    };
    const Vec2 end = origin_ + cell_ * Vec2(columns_, rows_);
    for (const GroundFootprint& f : shadows) {
        // Has to come before the clamping in index, which would otherwise pull a footprint far
        // outside onto the grid's border cells.
        if (f.max.x < origin_.x || f.max.y < origin_.y || f.min.x > end.x || f.min.y > end.y) continue;
        const int c0 = index(f.min.x, origin_.x, cell_.x, columns_),
                  c1 = index(f.max.x, origin_.x, cell_.x, columns_);
        const int r0 = index(f.min.y, origin_.y, cell_.y, rows_),
                  r1 = index(f.max.y, origin_.y, cell_.y, rows_);
        // Every cell the footprint's box touches is taken whole: with origin 0 and cells of 2, a
        // box from 3 to 7 marks cells 1 to 3.
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c) {
                Kind& kind = kinds_[static_cast<std::size_t>(r) * columns_ + c];
                if (kind != kOutside) kind = kShadowed;
            }
    }
}

// Runs of cells of one kind along a row become one quad.
void GroundPlan::Emit() {
    for (int r = 0; r < rows_; ++r) {
        const Kind* row = &kinds_[static_cast<std::size_t>(r) * columns_];
        for (int c = 0; c < columns_;) {
            int end = c + 1;
            while (end < columns_ && row[end] == row[c]) ++end;
            // Runs of kOutside and kFlat produce no quad. A row of two plain, two shadowed and one
            // plain cell gives three.
            if (row[c] == kShadowed) Cell(c, end, r, shadowed_);
            if (row[c] == kPlain) Cell(c, end, r, plain_);
            c = end;
        }
    }
}

void GroundPlan::Cell(int x0, int x1, int z, std::vector<Vec3>& out) const {
    // Corners are computed from cell indices, so neighbouring quads in a row get identical
    // coordinates along their shared edge and leave no gap.
    const Vec2 a = origin_ + cell_ * Vec2(x0, z), b = origin_ + cell_ * Vec2(x1, z + 1);
    const Vec3 p00(a.x, height_, a.y), p01(a.x, height_, b.y), p11(b.x, height_, b.y), p10(b.x, height_, a.y);
    // Two triangles that turn the same way round.
    out.insert(out.end(), {p00, p01, p11, p00, p11, p10});
}

}  // namespace rt
