/*
 * Flattens canvases into groups of entries, parents before children, and answers pointer hits from
 * them. Build finds the top-most canvases, BuildRoot fits each to the screen, and Visit walks down
 * from it carrying the parent's rectangle, transform, clip index and inherited group settings.
 * Groups are sorted back to front only after the walk, because Visit addresses them by index.
 * Entries keep raw pointers to nodes and components, so a layout must be built again once any of
 * those are destroyed.
 */
#include "runtime/ui/CanvasLayout.h"

#include <algorithm>

#include "runtime/Application.h"
#include "runtime/Graphic.h"
#include "runtime/Node.h"
#include "runtime/Scene.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/CanvasGroup.h"
#include "runtime/ui/Mask.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/Selectable.h"
#include "runtime/ui/UIParticles.h"

namespace rt::ui {

namespace {

// The UI components of one node, found in one pass over its components.
struct NodeParts {
    RectTransform* rect = nullptr;
    Graphic* graphic = nullptr;
    Selectable* selectable = nullptr;
    UIParticles* particles = nullptr;
    CanvasGroup* group = nullptr;
    Canvas* canvas = nullptr;
    bool rectMask = false;
    bool spriteMask = false;
};

// The first component of a kind wins, even a disabled one, so users of the result check Enabled
// themselves; the mask flags already count enabled masks only. The static casts rely on Kind
// matching the class.
NodeParts PartsOf(const Node& node) {
    NodeParts p;
    for (std::size_t i = 0; i < node.ComponentCount(); ++i) {
        auto* ui = dynamic_cast<UIBehaviour*>(node.GetComponentAt(i));
        if (!ui) continue;
        switch (ui->Kind()) {
            case UiKind::Rect:
                if (!p.rect) p.rect = static_cast<RectTransform*>(ui);
                break;
            case UiKind::Graphic:
                if (!p.graphic) p.graphic = static_cast<Graphic*>(ui);
                break;
            case UiKind::Selectable:
                if (!p.selectable) p.selectable = static_cast<Selectable*>(ui);
                break;
            case UiKind::Particles:
                if (!p.particles) p.particles = static_cast<UIParticles*>(ui);
                break;
            case UiKind::Group:
                if (!p.group) p.group = static_cast<CanvasGroup*>(ui);
                break;
            case UiKind::Canvas:
                if (!p.canvas) p.canvas = static_cast<Canvas*>(ui);
                break;
            case UiKind::RectMask:
                p.rectMask = p.rectMask || ui->Enabled();
                break;
            case UiKind::SpriteMask:
                p.spriteMask = p.spriteMask || ui->Enabled();
                break;
        }
    }
    return p;
}

Affine2 LocalAffine(const Node& node) {
    const Quat& q = node.LocalRotation();
    const Vec3& p = node.LocalPosition();
    const Vec3& s = node.LocalScale();
    // An unrotated node needs no matrix composed: scale and position are the whole transform, and
    // z is dropped.
    if (q == Quat(1.0f, 0.0f, 0.0f, 0.0f)) return {s.x, 0.0f, 0.0f, s.y, p.x, p.y};
    return Affine2::FromMatrix(Compose(p, q, s));
}

// An enabled Selectable catches the pointer even when it is not interactable or its graphic is no
// raycast target.
bool Hittable(const LayoutEntry& e) {
    if (!e.blocksRaycasts) return false;
    // Entries are made only for nodes active in the hierarchy: the components' own flag decides.
    if (e.selectable && e.selectable->Enabled()) return true;
    return e.graphic && e.graphic->raycastTarget && e.graphic->Enabled();
}

}  // namespace

// Follows the parent links outwards until -1, so the point must lie in every enclosing mask; an
// index of -1 passes at once. Sprite masks are tested by their rectangle, not by their picture.
bool InsideClips(const LayoutGroup& group, int index, const Vec2& canvasPoint) {
    for (int i = index; i >= 0; i = group.clips[static_cast<std::size_t>(i)].parent) {
        const LayoutClip& clip = group.clips[static_cast<std::size_t>(i)];
        if (!clip.rect.Contains(clip.canvasToLocal.Apply(canvasPoint))) return false;
    }
    return true;
}

void CanvasLayout::Build(Scene& scene) {
    groups_.clear();
    discovered_ = 0;
    FindCanvases(scene.Root());
    // Persistent canvases are discovered after the scene's own, so at an equal sortOrder they end
    // up on top.
    if (Application* app = Application::Current(); app && app->ActiveScene() == &scene)
        FindCanvases(app->PersistentScene().Root());
    SortGroups();
}

void CanvasLayout::Build(Canvas& rootCanvas) {
    groups_.clear();
    discovered_ = 0;
    BuildRoot(rootCanvas);
    SortGroups();
}

void CanvasLayout::SortGroups() {
    std::stable_sort(groups_.begin(), groups_.end(), [](const LayoutGroup& a, const LayoutGroup& b) {
        return a.sortOrder != b.sortOrder ? a.sortOrder < b.sortOrder : a.sceneOrder < b.sceneOrder;
    });
}

void CanvasLayout::FindCanvases(Node& node) {
    if (!node.ActiveSelf() || node.IsDestroyed()) return;
    if (auto* canvas = node.GetComponent<Canvas>()) {
        if (canvas->IsActiveAndEnabled()) BuildRoot(*canvas);
        // The search ends here even when the canvas is disabled: its whole subtree, canvases
        // included, stays out of the layout.
        return;
    }
    for (std::size_t i = 0; i < node.ChildCount(); ++i) FindCanvases(*node.Child(i));
}

void CanvasLayout::BuildRoot(Canvas& canvas) {
    canvas.FitToScreen();
    LayoutGroup group;
    group.canvas = &canvas;
    group.rootCanvas = &canvas;
    group.sortOrder = canvas.sortOrder;
    group.sceneOrder = discovered_++;
    groups_.push_back(std::move(group));
    Visit(groups_.size() - 1, canvas.GetNode(), Rect{}, Affine2{}, -1, Inherited{}, true);
}

void CanvasLayout::Visit(std::size_t groupIndex, Node& node, const Rect& parentRect,
                         const Affine2& parentToCanvas, int clip, Inherited inherited, bool isGroupRoot) {
    if (!node.ActiveSelf() || node.IsDestroyed()) return;
    const NodeParts parts = PartsOf(node);
    // The isGroupRoot flag keeps the nested canvas's node from opening a group again when it is
    // visited below. Its group starts with clip -1, so masks above do not cut it, while inherited
    // alpha and group settings carry on.
    if (!isGroupRoot && parts.canvas && parts.canvas->Enabled() && parts.canvas->overrideSorting) {
        LayoutGroup nested;
        nested.canvas = parts.canvas;
        nested.rootCanvas = groups_[groupIndex].rootCanvas;
        nested.sortOrder = parts.canvas->sortOrder;
        nested.sceneOrder = discovered_++;
        groups_.push_back(std::move(nested));
        Visit(groups_.size() - 1, node, parentRect, parentToCanvas, -1, inherited, true);
        return;
    }

    Rect localRect = parentRect;
    if (parts.rect) {
        parts.rect->Sync(parentRect);
        localRect = parts.rect->LocalRectIn(parentRect);
    }
    // Only a root canvas's node gets the identity; a nested canvas's node still applies its own
    // transform, since its group shares the root's space.
    const bool canvasSpace = isGroupRoot && groups_[groupIndex].canvas == groups_[groupIndex].rootCanvas;
    const Affine2 toCanvas = canvasSpace ? Affine2{} : parentToCanvas * LocalAffine(node);
    // A scale of zero on x or y drops the node and everything below it, as clips and HitTest need
    // the inverse.
    if (!toCanvas.Invertible()) return;

    if (parts.group && parts.group->Enabled()) {
        const CanvasGroup& g = *parts.group;
        // This also discards alpha handed down by graphics with alphaToChildren. Otherwise alphas
        // multiply, 0.5 under 0.5 giving 0.25, and a flag switched off above cannot be switched on
        // again below.
        if (g.ignoreParentGroups) inherited = Inherited{};
        inherited.alpha *= g.alpha;
        inherited.blocks = inherited.blocks && g.blocksRaycasts;
        inherited.interactable = inherited.interactable && g.interactable;
    }

    // This reference holds only until the children are visited: a nested canvas among them may
    // grow groups_ and move its elements.
    LayoutGroup& group = groups_[groupIndex];
    const std::size_t index = group.entries.size();
    LayoutEntry entry;
    entry.node = &node;
    entry.rect = parts.rect;
    entry.graphic = parts.graphic;
    entry.selectable = parts.selectable;
    entry.particles = parts.particles;
    entry.toCanvas = toCanvas;
    entry.localRect = localRect;
    entry.clip = clip;
    entry.alpha = inherited.alpha;
    entry.blocksRaycasts = inherited.blocks;
    entry.groupsInteractable = inherited.interactable;
    int childClip = clip;
    if (parts.rectMask || parts.spriteMask) {
        // With both kinds of mask on a node the rectangle wins. The entry itself keeps the outer
        // clip, so a mask never cuts its own node, only the children.
        group.clips.push_back({clip, toCanvas.Inverse(), localRect, toCanvas.Map(localRect).Bounds(),
                               parts.spriteMask && !parts.rectMask, &node});
        childClip = static_cast<int>(group.clips.size()) - 1;
        entry.ownClip = childClip;
    }
    group.entries.push_back(entry);

    // Applied after the entry was stored, so the graphic's own colour alpha reaches its children
    // but is not in its own entry's alpha.
    if (parts.graphic && parts.graphic->alphaToChildren && parts.graphic->Enabled())
        inherited.alpha *= parts.graphic->color.a;
    for (std::size_t i = 0; i < node.ChildCount(); ++i)
        Visit(groupIndex, *node.Child(i), localRect, toCanvas, childClip, inherited, false);
    // One past the last descendant in this group: a node at index 3 with two leaf children gets 6.
    // Looked up afresh because the vectors may have moved.
    groups_[groupIndex].entries[index].end = groups_[groupIndex].entries.size();
}

// Walks groups and entries backwards, so what is drawn last is hit first. The result points into
// groups_ and is valid only until the next Build.
std::optional<LayoutHit> CanvasLayout::HitTest(const Vec2& screen) const {
    for (auto g = groups_.rbegin(); g != groups_.rend(); ++g) {
        const Vec2 point = g->rootCanvas->Mapping().ToCanvas(screen);
        for (auto e = g->entries.rbegin(); e != g->entries.rend(); ++e) {
            if (!Hittable(*e)) continue;
            if (!e->localRect.Contains(e->toCanvas.Inverse().Apply(point))) continue;
            if (!InsideClips(*g, e->clip, point)) continue;
            return LayoutHit{&*g, &*e, point};
        }
    }
    return std::nullopt;
}

std::size_t CanvasLayout::EntryCount() const {
    std::size_t n = 0;
    for (const LayoutGroup& g : groups_) n += g.entries.size();
    return n;
}

}  // namespace rt::ui
