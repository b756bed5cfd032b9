#pragma once
// A small painter for the UI's pictures: shapes given as signed distance functions (negative
// inside, in pixels), filled with a colour or a gradient and composited one over the other,
// edges smoothed over one pixel. Pictures come out as straight RGBA, top row first.
#include <cstdint>
#include <functional>
#include <vector>

namespace uiart {

struct P {
    float x = 0.0f, y = 0.0f;
    P operator+(P o) const { return {x + o.x, y + o.y}; }
    P operator-(P o) const { return {x - o.x, y - o.y}; }
    P operator*(float s) const { return {x * s, y * s}; }
};

struct Color {
    float r = 0.0f, g = 0.0f, b = 0.0f, a = 1.0f;
};

// 0xRRGGBB with an alpha.
Color Hex(std::uint32_t rgb, float alpha = 1.0f);
Color Mix(Color a, Color b, float t);

using Shape = std::function<float(P)>;
using Paint = std::function<Color(P)>;

// Distances.
float Length(P p);
float Dot(P a, P b);
P Rotate(P p, float degrees);
float Circle(P p, P centre, float radius);
float RoundBox(P p, P centre, P half, float radius);
float Segment(P p, P a, P b, float radius);
// A closed polygon, points in order.
float Polygon(P p, const std::vector<P>& points);
// A star of `points` tips between two radii, the first tip straight up.
std::vector<P> StarPoints(P centre, int points, float outer, float inner, float squashX = 1.0f);

class Picture {
public:
    Picture(int width, int height);
    int Width() const { return width_; }
    int Height() const { return height_; }

    void Fill(const Shape& shape, Color color);
    void Fill(const Shape& shape, const Paint& paint);
    // A band of `width` pixels centred on the shape's edge.
    void Stroke(const Shape& shape, float width, Color color);
    // A soft copy of the shape, blurred over `blur` pixels and moved by `offset`.
    void Shadow(const Shape& shape, float blur, P offset, Color color);
    // Copies straight RGBA pixels (row first) over this picture at (x, y).
    void Over(const std::vector<std::uint8_t>& rgba, int w, int h, int x, int y);
    void Place(const Picture& other, int x, int y);

    std::vector<std::uint8_t> Rgba() const;

private:
    void Blend(int x, int y, Color c, float coverage);

    int width_ = 0, height_ = 0;
    std::vector<float> premultiplied_;
};

}  // namespace uiart
