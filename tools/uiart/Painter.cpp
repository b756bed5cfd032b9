/*
 * Each shape is sampled at the pixel centres, its signed distance is turned into a coverage from 0
 * to 1, and Blend lays the colour over a float buffer of premultiplied RGBA. Fill, Stroke, Shadow
 * and Over all end in Blend, so the order of calls is the stacking order. Rgba divides the alpha
 * back out and rounds to bytes; Place goes through it, so a placed picture is rounded to 8 bits
 * before it is blended. Y grows downwards throughout.
 */
#include "Painter.h"

#include <algorithm>
#include <cmath>

namespace uiart {

namespace {

constexpr float kPi = 3.14159265358979f;

// The edges must differ, as their gap is the divisor; Shadow passes -blur and blur, so its blur
// must be above zero.
float Smooth(float edge0, float edge1, float x) {
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

}  // namespace

Color Hex(std::uint32_t rgb, float alpha) {
    return {static_cast<float>((rgb >> 16) & 0xFF) / 255.0f, static_cast<float>((rgb >> 8) & 0xFF) / 255.0f,
            static_cast<float>(rgb & 0xFF) / 255.0f, alpha};
}

Color Mix(Color a, Color b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

float Length(P p) {
    return std::sqrt(p.x * p.x + p.y * p.y);
}

float Dot(P a, P b) {
    return a.x * b.x + a.y * b.y;
}

// With y downwards a positive angle turns clockwise on screen: (1, 0) by 90 degrees gives (0, 1),
// which points down.
P Rotate(P p, float degrees) {
    const float a = degrees * kPi / 180.0f;
    const float c = std::cos(a), s = std::sin(a);
    return {c * p.x - s * p.y, s * p.x + c * p.y};
}

float Circle(P p, P centre, float radius) {
    return Length(p - centre) - radius;
}

// The radius is cut to the shorter half side. For half (10, 5), radius 2 and a point 12 right of
// the centre, q is (4, -3), so the result is 4 + 0 - 2 = 2 pixels outside.
float RoundBox(P p, P centre, P half, float radius) {
    radius = std::min({radius, half.x, half.y});
    const P d = p - centre;
    const P q{std::fabs(d.x) - (half.x - radius), std::fabs(d.y) - (half.y - radius)};
    const P outside{std::max(q.x, 0.0f), std::max(q.y, 0.0f)};
    return Length(outside) + std::min(std::max(q.x, q.y), 0.0f) - radius;
}

// Clamping h to the ends gives round caps; the floor under the divisor lets equal ends yield a
// circle.
float Segment(P p, P a, P b, float radius) {
    const P pa = p - a, ba = b - a;
    const float h = std::clamp(Dot(pa, ba) / std::max(Dot(ba, ba), 1e-6f), 0.0f, 1.0f);
    return Length(pa - ba * h) - radius;
}

// Needs at least one point. Squared distances are compared so that one root at the end is enough.
float Polygon(P p, const std::vector<P>& v) {
    float d = Dot(p - v[0], p - v[0]);
    bool inside = false;
    for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
        const P e = v[j] - v[i], w = p - v[i];
        const float h = std::clamp(Dot(w, e) / std::max(Dot(e, e), 1e-6f), 0.0f, 1.0f);
        const P b = w - e * h;
        d = std::min(d, Dot(b, b));
        // Crossing test along +x for the sign.
        if ((v[i].y > p.y) != (v[j].y > p.y) &&
            p.x < (v[j].x - v[i].x) * (p.y - v[i].y) / (v[j].y - v[i].y) + v[i].x)
            inside = !inside;
    }
    return (inside ? -1.0f : 1.0f) * std::sqrt(d);
}

// Even steps take the outer radius and odd ones the inner: five points make ten corners, 36
// degrees apart.
std::vector<P> StarPoints(P centre, int points, float outer, float inner, float squashX) {
    std::vector<P> out;
    for (int i = 0; i < points * 2; ++i) {
        const float radius = i % 2 == 0 ? outer : inner;
        const float angle = -kPi / 2.0f + kPi * static_cast<float>(i) / static_cast<float>(points);
        out.push_back({centre.x + std::cos(angle) * radius * squashX, centre.y + std::sin(angle) * radius});
    }
    return out;
}

Picture::Picture(int width, int height)
    : width_(width), height_(height), premultiplied_(static_cast<std::size_t>(width * height) * 4, 0.0f) {}

// Does no bounds check, so callers keep x and y inside the picture. White at coverage 0.5 over
// opaque black gives 0.5 grey with alpha still 1.
void Picture::Blend(int x, int y, Color c, float coverage) {
    const float a = c.a * coverage;
    if (a <= 0.0f) return;
    float* px = &premultiplied_[(static_cast<std::size_t>(y) * width_ + x) * 4];
    const float keep = 1.0f - a;
    px[0] = c.r * a + px[0] * keep;
    px[1] = c.g * a + px[1] * keep;
    px[2] = c.b * a + px[2] * keep;
    px[3] = a + px[3] * keep;
}

void Picture::Fill(const Shape& shape, Color color) {
    Fill(shape, [color](P) { return color; });
}

void Picture::Fill(const Shape& shape, const Paint& paint) {
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            const P p{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f};
            // A centre right on the edge gets 0.5, half a pixel inside gets 1 and half a pixel
            // outside 0.
            const float coverage = std::clamp(0.5f - shape(p), 0.0f, 1.0f);
            if (coverage > 0.0f) Blend(x, y, paint(p), coverage);
        }
}

void Picture::Stroke(const Shape& shape, float width, Color color) {
    Fill([&shape, width](P p) { return std::fabs(shape(p)) - width * 0.5f; }, color);
}

void Picture::Shadow(const Shape& shape, float blur, P offset, Color color) {
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            // Moving the sample point back by the offset moves the shadow forward by it.
            const P p{static_cast<float>(x) + 0.5f - offset.x, static_cast<float>(y) + 0.5f - offset.y};
            const float coverage = 1.0f - Smooth(-blur, blur, shape(p));
            if (coverage > 0.0f) Blend(x, y, color, coverage);
        }
}

// Pixels that fall outside are skipped, so x0 and y0 may be negative. The source alpha goes in as
// coverage, with the colour's own alpha at 1, so it is applied once.
void Picture::Over(const std::vector<std::uint8_t>& rgba, int w, int h, int x0, int y0) {
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int tx = x0 + x, ty = y0 + y;
            if (tx < 0 || ty < 0 || tx >= width_ || ty >= height_) continue;
            const std::uint8_t* s = &rgba[(static_cast<std::size_t>(y) * w + x) * 4];
            Blend(tx, ty, {s[0] / 255.0f, s[1] / 255.0f, s[2] / 255.0f, 1.0f}, s[3] / 255.0f);
        }
}

void Picture::Place(const Picture& other, int x, int y) {
    Over(other.Rgba(), other.width_, other.height_, x, y);
}

std::vector<std::uint8_t> Picture::Rgba() const {
    std::vector<std::uint8_t> out(premultiplied_.size());
    for (std::size_t i = 0; i < premultiplied_.size(); i += 4) {
        const float a = premultiplied_[i + 3];
        for (std::size_t k = 0; k < 3; ++k) {
            // Untouched pixels have zero alpha and come out as transparent black instead of
            // dividing by zero.
            const float straight = a > 0.0f ? premultiplied_[i + k] / a : 0.0f;
            out[i + k] = static_cast<std::uint8_t>(std::lround(std::clamp(straight, 0.0f, 1.0f) * 255.0f));
        }
        out[i + 3] = static_cast<std::uint8_t>(std::lround(std::clamp(a, 0.0f, 1.0f) * 255.0f));
    }
    return out;
}

}  // namespace uiart
