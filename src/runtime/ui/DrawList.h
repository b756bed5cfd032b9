#pragma once
// What the UI looks like this frame, as an ordered list of draw commands that a renderer draws
// one after the other (back to front), or a test inspects.
//
//   rt::ui::DrawList list;
//   rt::ui::BuildDrawList(scene, list);          // after the frame's updates and tweens
//   for (const rt::ui::DrawCommand& c : list.commands) {
//       if (c.kind == rt::ui::DrawKind::Image) DrawShape(c.screenQuad, c.sprite, c.style, c.color);
//       if (c.kind == rt::ui::DrawKind::Text)
//           for (const auto& l : c.lines) DrawRun(c.font, c.pixelSize, l.text, l.screenOrigin);
//       if (c.kind == rt::ui::DrawKind::PushClip) BeginStencil(c.clip, c.screenQuad, c.clipDepth);
//       ...   // RawImage, PopClip, Particles
//   }
//
// runtime/gl/UiDrawer.h draws it with OpenGL ES.
//
// Order: canvas groups by sort order (then scene order); inside a group parents before
// children, siblings in order, so later commands cover earlier ones. A mask's PushClip comes
// after its own node's graphic (a SpriteMask's graphic only with showMaskGraphic) and before
// its subtree; the matching PopClip follows the subtree's last command. Clips nest: what is
// drawn between a push and its pop shows only inside every open clip (clipDepth counts them,
// from 1). Each group starts with no clip open and closes all it opened.
//
// Geometry: every command carries its rectangle in the node's own units (localRect) with the
// map to canvas units (toCanvas), and the resulting corners (bottom-left, bottom-right,
// top-right, top-left) in canvas units (quad) and in screen pixels (screenQuad, origin at the
// bottom-left, y up), with their bounds. Lengths given in the node's units (corner radius,
// outline width, shadow offset and blur, font size) become screen pixels when multiplied by
// scale × pixelsPerUnit, which is what pixelSize is for text.
//
// Colour: straight (not premultiplied) RGBA: the graphic's colour × its control's tint
// (pressed, disabled) × the alpha of the CanvasGroups above it. Fully transparent graphics and
// empty texts produce no command. An image fills fillAmount of its width from the left (from the
// right with fillFromRight): a sprite shows that part of its picture, a shape is cut there.
// A sprite's uv has v going down from its page's top row (as PNG rows are stored).
#include <string>
#include <vector>

#include "runtime/Graphic.h"
#include "runtime/Math.h"
#include "runtime/ui/Geometry.h"

namespace rt {
class Node;
class Scene;
struct RenderTexture;
}  // namespace rt

namespace rt::ui {

class CanvasLayout;

enum class DrawKind { Image, RawImage, Text, PushClip, PopClip, Particles };
enum class ClipKind { Rect, Sprite };

struct DrawTextLine {
    std::string text;
    Vec2 origin{0.0f};        // left end of the baseline, canvas units
    Vec2 screenOrigin{0.0f};  // the same in screen pixels
    float width = 0.0f;       // canvas units
};

struct DrawParticle {
    Vec2 position{0.0f};  // centre, canvas units
    Vec2 screenPosition{0.0f};
    float size = 0.0f;  // canvas units
    float screenSize = 0.0f;
    float rotation = 0.0f;  // degrees
    Vec4 color{1.0f};
};

struct DrawCommand {
    DrawKind kind = DrawKind::Image;
    const Node* node = nullptr;
    int sortOrder = 0;

    Rect localRect;
    Affine2 toCanvas;
    Quad quad;
    Quad screenQuad;
    Rect bounds;
    Rect screenBounds;
    float pixelsPerUnit = 1.0f;
    float scale = 1.0f;
    Vec4 color{1.0f};

    // Image (and a sprite mask's PushClip)
    const Sprite* sprite = nullptr;  // nullptr: a plain or styled rectangle
    ShapeStyle style;
    float fillAmount = 1.0f;
    bool fillFromRight = false;
    bool preserveAspect = false;  // localRect is already the fitted part of the node's rectangle
    // RawImage: a render texture (drawn by a camera this frame), else a texture by handle
    const RenderTexture* renderTexture = nullptr;
    TextureHandle texture = 0;
    Rect uvRect{{0.0f, 0.0f}, {1.0f, 1.0f}};
    // Text
    std::string font;
    float fontSize = 0.0f;   // node units
    float pixelSize = 0.0f;  // screen pixels
    TextAnchor alignment = TextAnchor::MiddleCenter;
    float ascent = 0.0f;      // canvas units
    float lineHeight = 0.0f;  // canvas units
    std::vector<DrawTextLine> lines;
    // PushClip / PopClip
    ClipKind clip = ClipKind::Rect;
    int clipDepth = 0;
    // Particles
    std::vector<DrawParticle> particles;
};

struct DrawList {
    Vec2 screenSize{0.0f};
    std::vector<DrawCommand> commands;

    std::size_t Count(DrawKind kind) const;
    // The first command drawn for a node, or nullptr.
    const DrawCommand* Find(const Node* node, DrawKind kind) const;
};

// Lays out every canvas of the scene and fills `list` (replacing what it held).
void BuildDrawList(Scene& scene, DrawList& list);
// From a layout made this frame.
void BuildDrawList(const CanvasLayout& layout, DrawList& list);

}  // namespace rt::ui
