#pragma once
// One layout pass over the canvases of a scene: every RectTransform brought in line with its
// parent's rectangle, and the UI flattened into groups (a root canvas, or a nested canvas with
// its own sorting) ordered back to front, each a list of elements in drawing order (parents
// before children, siblings in order) with their map to canvas units, rectangle, inherited
// alpha and clipping. The event system hit-tests it; the draw list is made from it.
//
//   rt::ui::CanvasLayout layout;
//   layout.Build(scene);
//   if (auto hit = layout.HitTest(rt::Vec2(rt::Input::MousePosition()))) Use(hit->entry->node);
//
// Inactive nodes and nodes scaled to zero (with everything below them) are left out.
#include <optional>
#include <vector>

#include "runtime/ui/Geometry.h"

namespace rt {
class Canvas;
class Graphic;
class Node;
class RectTransform;
class Scene;
class Selectable;
class UIParticles;
}  // namespace rt

namespace rt::ui {

struct LayoutClip {
    int parent = -1;
    Affine2 canvasToLocal;
    Rect rect;
    Rect canvasBounds;    // of the clipped area, canvas units
    bool sprite = false;  // a SpriteMask, else a RectMask
    const Node* node = nullptr;
};

struct LayoutEntry {
    Node* node = nullptr;
    RectTransform* rect = nullptr;
    Graphic* graphic = nullptr;
    Selectable* selectable = nullptr;
    UIParticles* particles = nullptr;
    Affine2 toCanvas;
    Rect localRect;
    int clip = -1;     // the innermost mask above this node (-1: none)
    int ownClip = -1;  // the mask of this node itself
    float alpha = 1.0f;
    bool blocksRaycasts = true;
    bool groupsInteractable = true;  // no CanvasGroup above (or on) the node forbids controls
    std::size_t end = 0;             // one past the last entry of this node's subtree
};

struct LayoutGroup {
    Canvas* canvas = nullptr;      // the canvas that makes the group
    Canvas* rootCanvas = nullptr;  // whose units and screen mapping it uses
    int sortOrder = 0;
    std::size_t sceneOrder = 0;
    std::vector<LayoutEntry> entries;
    std::vector<LayoutClip> clips;
};

struct LayoutHit {
    const LayoutGroup* group = nullptr;
    const LayoutEntry* entry = nullptr;
    Vec2 canvasPoint{0.0f};
};

class CanvasLayout {
public:
    // The canvases of `scene` and, when it is the active scene of the running application, those
    // of the application's persistent scene (overlays that survive scene changes) with them.
    void Build(Scene& scene);
    // Builds one root canvas (and the nested groups in it) alone.
    void Build(Canvas& rootCanvas);
    const std::vector<LayoutGroup>& Groups() const { return groups_; }
    // The front-most element under a screen point that stops the pointer: an enabled graphic
    // with raycastTarget, or an enabled control, in a subtree whose CanvasGroups let it.
    std::optional<LayoutHit> HitTest(const Vec2& screen) const;
    std::size_t EntryCount() const;

private:
    void SortGroups();
    void FindCanvases(Node& node);
    void BuildRoot(Canvas& canvas);
    // What the CanvasGroups above a node pass down to it.
    struct Inherited {
        float alpha = 1.0f;
        bool blocks = true;
        bool interactable = true;
    };
    void Visit(std::size_t group, Node& node, const Rect& parentRect, const Affine2& parentToCanvas, int clip,
               Inherited inherited, bool isGroupRoot);

    std::vector<LayoutGroup> groups_;
    std::size_t discovered_ = 0;
};

// Whether a point in canvas units lies inside clip `index` and every clip around it.
bool InsideClips(const LayoutGroup& group, int index, const Vec2& canvasPoint);

}  // namespace rt::ui
