#pragma once
// Flat 2D geometry of the UI: rectangles, quads and the affine maps between a UI node's local
// space and its canvas. Canvas units and screen pixels both have the origin at the bottom-left
// with y up.
#include <algorithm>
#include <array>
#include <cmath>

#include "runtime/Math.h"

namespace rt::ui {

struct Rect {
    Vec2 min{0.0f};
    Vec2 size{0.0f};

    Vec2 Max() const { return min + size; }
    Vec2 Center() const { return min + size * 0.5f; }
    // Edges count as inside, so a point on the border of two buttons hits both.
    bool Contains(const Vec2& p) const {
        return p.x >= min.x && p.y >= min.y && p.x <= min.x + size.x && p.y <= min.y + size.y;
    }
    bool Overlaps(const Rect& o) const {
        return min.x <= o.min.x + o.size.x && o.min.x <= min.x + size.x && min.y <= o.min.y + o.size.y &&
               o.min.y <= min.y + size.y;
    }
    bool operator==(const Rect&) const = default;
};

// Corners in the order bottom-left, bottom-right, top-right, top-left.
struct Quad {
    std::array<Vec2, 4> corners{};

    Rect Bounds() const {
        Vec2 lo = corners[0], hi = corners[0];
        for (const Vec2& c : corners) {
            lo = glm::min(lo, c);
            hi = glm::max(hi, c);
        }
        return {lo, hi - lo};
    }
};

// p' = (a·x + c·y + tx, b·x + d·y + ty): the 2D part of a node transform.
struct Affine2 {
    float a = 1.0f, b = 0.0f, c = 0.0f, d = 1.0f, tx = 0.0f, ty = 0.0f;

    static Affine2 FromMatrix(const Mat4& m) {
        return {m[0][0], m[0][1], m[1][0], m[1][1], m[3][0], m[3][1]};
    }
    Vec2 Apply(const Vec2& p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Vec2 ApplyVector(const Vec2& v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
    float Determinant() const { return a * d - b * c; }
    // A node scaled to zero on x or y has no area: it is neither drawn nor hit.
    bool Invertible() const { return std::fabs(Determinant()) > 1e-9f; }
    Affine2 Inverse() const {
        const float det = Determinant();
        if (std::fabs(det) <= 1e-12f) return {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
        const float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
        return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
    }
    // This map after `inner`: (*this)(inner(p)).
    Affine2 operator*(const Affine2& inner) const {
        return {a * inner.a + c * inner.b,        b * inner.a + d * inner.b,
                a * inner.c + c * inner.d,        b * inner.c + d * inner.d,
                a * inner.tx + c * inner.ty + tx, b * inner.tx + d * inner.ty + ty};
    }
    Quad Map(const Rect& r) const {
        const Vec2 hi = r.Max();
        return {{Apply(r.min), Apply({hi.x, r.min.y}), Apply(hi), Apply({r.min.x, hi.y})}};
    }
    // Length of the mapped x axis: how many target units one local unit spans.
    float ScaleX() const { return std::sqrt(a * a + b * b); }
    float ScaleY() const { return std::sqrt(c * c + d * d); }
};

inline Quad ScaleQuad(const Quad& q, float factor) {
    Quad out;
    for (std::size_t i = 0; i < 4; ++i) out.corners[i] = q.corners[i] * factor;
    return out;
}

}  // namespace rt::ui
