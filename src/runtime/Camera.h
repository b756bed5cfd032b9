#pragma once
// A camera on a node. It looks along its node's local +z with local +y up and local +x to the
// right of the screen. Screen points are pixels of the camera's target (the screen, or its
// target texture) with the origin at the bottom-left corner and y up, z = distance from the
// camera along its forward axis. The camera draws into `viewport`, a rectangle of its target
// given as fractions of the target's size; its aspect is that rectangle's in pixels.
//
// Cameras draw in ascending `depth`; each clears what its `clearFlags` say, inside its viewport,
// then draws the nodes whose layer bit is set in `cullingMask`.
#include <cstdint>
#include <memory>

#include "runtime/Component.h"
#include "runtime/Math.h"
#include "runtime/Scene.h"

namespace rt {

// An offscreen colour and depth target a camera draws into (a page's 3D view, a picture). The
// render back end allocates it on first use; the object only says its size.
struct RenderTexture {
    RenderTexture(int w, int h) : width(w), height(h) {}
    int width;
    int height;
};

enum class CameraClearFlags {
    Sky,         // the scene's sky gradient and ground, and depth
    SolidColor,  // backgroundColor (its alpha kept in a texture), and depth
    Depth,       // depth only: draws over the cameras before it
    Nothing,
};

struct ViewportRect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 1.0f;
    float height = 1.0f;
};

class Camera : public Component {
public:
    bool orthographic = false;
    float fieldOfView = 60.0f;      // vertical, degrees
    float orthographicSize = 5.0f;  // half the view height in world units
    float nearClip = 0.3f;
    float farClip = 1000.0f;
    Vec4 backgroundColor{0.53f, 0.78f, 0.92f, 1.0f};
    CameraClearFlags clearFlags = CameraClearFlags::Sky;
    std::uint32_t cullingMask = 0xFFFFFFFFu;  // bit n = node layer n
    float depth = 0.0f;
    ViewportRect viewport;
    std::shared_ptr<RenderTexture> targetTexture;  // null: the screen

    // Size in pixels of what the camera draws into (the screen or its texture).
    Vec2 TargetSize() const;
    // The viewport in pixels of the target: x, y (bottom-left), width, height; at least 1 wide.
    Vec4 PixelRect() const;
    bool DrawsLayer(int layer) const { return (cullingMask >> (layer & 31)) & 1u; }

    float Aspect() const;
    Mat4 ViewMatrix() const;
    Mat4 ProjectionMatrix() const;
    Vec3 WorldToScreenPoint(const Vec3& world) const;
    Vec3 ScreenToWorldPoint(const Vec3& screen) const;
    Ray ScreenPointToRay(const Vec2& screen) const;
};

}  // namespace rt
