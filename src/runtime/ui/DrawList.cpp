/*
 * Flattens a finished layout into the command list, one canvas group at a time. For each group a
 * fresh writer collects the tints that controls put on graphics of other nodes, then walks the
 * entries once in drawing order, appending to the vector shared by all groups. There is no
 * recursion: each entry knows where its subtree ends, and a stack of those ends tells when a clip
 * has to close. Group order and entry order therefore become drawing order directly, and nothing
 * is sorted here.
 */
#include "runtime/ui/DrawList.h"

#include <unordered_map>

#include "runtime/Input.h"
#include "runtime/Node.h"
#include "runtime/Scene.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/CanvasLayout.h"
#include "runtime/ui/Mask.h"
#include "runtime/ui/Selectable.h"
#include "runtime/ui/UIParticles.h"

namespace rt::ui {

namespace {

// Builds the commands of one group.
class GroupWriter {
public:
    // The tints are gathered before anything is written because a control may come later in the
    // entries than the graphic it tints. When two enabled controls target the same graphic, the
    // later entry wins. The group must have a root canvas, whose mapping gives the pixel scale.
    GroupWriter(const LayoutGroup& group, std::vector<DrawCommand>& out)
        : group_(group), screen_(group.rootCanvas->Mapping()), ppu_(screen_.scale), out_(out) {
        // Controls that tint a graphic on another node; the usual one on their own node is
        // found through the entry.
        for (const LayoutEntry& e : group.entries)
            if (e.selectable && e.selectable->Enabled() && e.selectable->targetGraphic &&
                e.selectable->targetGraphic != e.graphic)
                tints_[e.selectable->targetGraphic] = TintOf(e);
    }

    void Write() {
        std::vector<std::size_t> openClips;  // end index of each open clip's subtree
        // A mask at index 2 with end 5 pushes after entry 2, covers entries 3 and 4, and is popped
        // before entry 5 is written. Nested masks can end at the same index, so several pops may
        // be due at once.
        for (std::size_t i = 0; i < group_.entries.size(); ++i) {
            while (!openClips.empty() && openClips.back() <= i) PopClip(openClips);
            const LayoutEntry& e = group_.entries[i];
            const bool spriteMask =
                e.ownClip >= 0 && group_.clips[static_cast<std::size_t>(e.ownClip)].sprite;
            // The node's own graphic goes out before its clip is pushed, so only the masks above
            // it cut it. Skipping the graphic does not skip the push below, which keeps pushes and
            // pops paired. Particles are not tested against the masks' bounds, since they may lie
            // outside the node's rectangle.
            if ((!spriteMask || ShowsMaskGraphic(e)) && !ClippedAway(e)) WriteGraphic(e);
            if (e.particles && e.particles->Enabled() && e.particles->IsAlive()) WriteParticles(e);
            if (e.ownClip >= 0) {
                PushClip(e, spriteMask);
                openClips.push_back(e.end);
            }
        }
        while (!openClips.empty()) PopClip(openClips);
    }

private:
    // An element wholly outside a mask around it (a slot scrolled out of view) is not drawn;
    // its children are judged on their own.
    bool ClippedAway(const LayoutEntry& e) const {
        if (e.clip < 0) return false;
        // The test compares axis-aligned boxes, so a rotated element near a mask's corner may be
        // kept although none of it shows. That costs one command; the clip still hides it.
        const Rect bounds = e.toCanvas.Map(e.localRect).Bounds();
        for (int i = e.clip; i >= 0; i = group_.clips[static_cast<std::size_t>(i)].parent)
            if (!bounds.Overlaps(group_.clips[static_cast<std::size_t>(i)].canvasBounds)) return true;
        return false;
    }

    static Vec4 TintOf(const LayoutEntry& e) {
        const Selectable& s = *e.selectable;
        // Both the control's own flag and the CanvasGroups must allow interaction, so a forbidding
        // group gives its controls the same tint as switching them off one by one.
        return s.TintWhen(s.interactable && e.groupsInteractable);
    }

    static bool ShowsMaskGraphic(const LayoutEntry& e) {
        const auto* mask = e.node->GetComponent<SpriteMask>();
        return mask && mask->showMaskGraphic;
    }

    // The largest rectangle of the sprite's proportions centred in `r`.
    static Rect AspectFit(const Rect& r, const Sprite* sprite) {
        // Without usable proportions the whole rectangle is kept, which also avoids dividing by
        // zero below.
        if (!sprite || sprite->nativeSize.x <= 0.0f || sprite->nativeSize.y <= 0.0f || r.size.y <= 0.0f)
            return r;
        const float aspect = sprite->nativeSize.x / sprite->nativeSize.y;
        Vec2 size = r.size;
        // For a square sprite (aspect 1), a 200 by 100 rectangle is too wide (2 > 1) and becomes
        // 100 by 100 with 50 units free on each side. A 100 by 200 one keeps its width and loses
        // height instead.
        if (size.x / size.y > aspect)
            size.x = size.y * aspect;
        else
            size.y = size.x / aspect;
        return {r.Center() - size * 0.5f, size};
    }

    DrawCommand& Begin(DrawKind kind, const LayoutEntry& e) { return Begin(kind, e, e.localRect); }
    // The returned reference points into the output vector, so finish filling one command before
    // starting the next: another append may move it.
    DrawCommand& Begin(DrawKind kind, const LayoutEntry& e, const Rect& rect) {
        DrawCommand& c = out_.emplace_back();
        c.kind = kind;
        c.node = e.node;
        c.sortOrder = group_.sortOrder;
        c.localRect = rect;
        c.toCanvas = e.toCanvas;
        c.quad = e.toCanvas.Map(rect);
        for (std::size_t k = 0; k < 4; ++k) c.screenQuad.corners[k] = screen_.ToScreen(c.quad.corners[k]);
        c.bounds = c.quad.Bounds();
        c.screenBounds = c.screenQuad.Bounds();
        c.pixelsPerUnit = ppu_;
        // One factor stands for the node's scale, taken from the vertical axis. Under uneven
        // scaling, font sizes and line widths follow the height.
        c.scale = e.toCanvas.ScaleY();
        return c;
    }

    // At most one tint applies. A control on the same node comes first if it targets this graphic
    // or names no target; otherwise a tint from elsewhere is looked up. Alphas multiply: 0.8 in
    // the graphic, 0.5 in the tint and 0.5 from the groups give 0.2.
    Vec4 ColorOf(const Graphic& g, const LayoutEntry& e) const {
        Vec4 color = g.color;
        const Selectable* own = e.selectable;
        if (own && own->Enabled() && (own->targetGraphic == &g || !own->targetGraphic))
            color *= TintOf(e);
        else if (auto it = tints_.find(&g); it != tints_.end())
            color *= it->second;
        color.a *= e.alpha;
        return color;
    }

    void WriteGraphic(const LayoutEntry& e) {
        const Graphic* g = e.graphic;
        if (!g || !g->Enabled()) return;
        const Vec4 color = ColorOf(*g, e);
        if (color.a <= 0.0f) return;
        if (const auto* image = dynamic_cast<const Image*>(g)) {
            const Sprite* sprite = image->ResolveSprite();
            // The fitted rectangle goes through Begin, so the quads and bounds shrink along with
            // localRect.
            DrawCommand& c = Begin(DrawKind::Image, e,
                                   image->preserveAspect ? AspectFit(e.localRect, sprite) : e.localRect);
            c.color = color;
            c.sprite = sprite;
            c.style = image->Style();
            c.fillAmount = image->FillAmount();
            c.fillFromRight = image->fillOrigin == Image::FillOrigin::Right;
            c.preserveAspect = image->preserveAspect;
        } else if (const auto* raw = dynamic_cast<const RawImage*>(g)) {
            DrawCommand& c = Begin(DrawKind::RawImage, e);
            c.color = color;
            c.renderTexture = raw->renderTexture.get();
            c.texture = raw->texture;
            c.uvRect = raw->uvRect;
        } else if (const auto* text = dynamic_cast<const Text*>(g)) {
            WriteText(*text, e, color);
        }
    }

    void WriteText(const Text& text, const LayoutEntry& e, const Vec4& color) {
        if (text.text.empty()) return;
        const TextLayout& layout = text.Layout();
        if (layout.lines.empty()) return;
        DrawCommand& c = Begin(DrawKind::Text, e);
        c.color = color;
        c.font = text.font;
        c.fontSize = text.fontSize;
        // A font size of 20 on a node scaled by 1.5, at 2 pixels per canvas unit, gives 60 pixels.
        c.pixelSize = text.fontSize * c.scale * ppu_;
        c.alignment = text.alignment;
        c.ascent = layout.ascent * c.scale;
        c.lineHeight = layout.lineHeight * c.scale;
        c.lines.reserve(layout.lines.size());
        for (const TextLine& line : layout.lines) {
            // Line origins go through the full map and so follow rotation, while widths and
            // heights are only scaled.
            const Vec2 origin = e.toCanvas.Apply(line.origin);
            c.lines.push_back({line.text, origin, screen_.ToScreen(origin), line.width * c.scale});
        }
    }

    // Particle positions are already in canvas units, so the node's map is not applied to them and
    // sizes are scaled by the pixel factor alone. The alpha of the groups is multiplied in per
    // particle.
    void WriteParticles(const LayoutEntry& e) {
        const UIParticles& source = *e.particles;
        DrawCommand& c = Begin(DrawKind::Particles, e);
        c.sprite = source.sprite.empty() ? nullptr : SpriteAtlas::Find(source.sprite);
        c.particles.reserve(source.Particles().size());
        for (const UIParticle& p : source.Particles()) {
            Vec4 color = p.color;
            color.a *= e.alpha;
            c.particles.push_back(
                {p.position, screen_.ToScreen(p.position), p.size, p.size * ppu_, p.rotation, color});
        }
    }

    void PushClip(const LayoutEntry& e, bool sprite) {
        DrawCommand& c = Begin(DrawKind::PushClip, e);
        c.clip = sprite ? ClipKind::Sprite : ClipKind::Rect;
        // Counting up before the push and down after the pop gives both ends of a clip the same
        // number: two nested masks produce push 1, push 2, pop 2, pop 1.
        c.clipDepth = ++depth_;
        if (const auto* image = dynamic_cast<const Image*>(e.graphic); sprite && image) {
            c.sprite = image->ResolveSprite();
            c.style = image->Style();
        }
    }

    void PopClip(std::vector<std::size_t>& open) {
        open.pop_back();
        DrawCommand& c = out_.emplace_back();
        c.kind = DrawKind::PopClip;
        c.sortOrder = group_.sortOrder;
        c.clipDepth = depth_--;
        c.pixelsPerUnit = ppu_;
    }

    const LayoutGroup& group_;
    // Must stay declared before ppu_, which is initialised from it.
    ScreenMapping screen_;
    float ppu_;
    std::vector<DrawCommand>& out_;
    std::unordered_map<const Graphic*, Vec4> tints_;
    int depth_ = 0;
};

}  // namespace

std::size_t DrawList::Count(DrawKind kind) const {
    std::size_t n = 0;
    for (const DrawCommand& c : commands) n += c.kind == kind ? 1 : 0;
    return n;
}

// The result points into commands and goes stale when the list is rebuilt.
const DrawCommand* DrawList::Find(const Node* node, DrawKind kind) const {
    for (const DrawCommand& c : commands)
        if (c.node == node && c.kind == kind) return &c;
    return nullptr;
}

void BuildDrawList(Scene& scene, DrawList& list) {
    // The layout can end with this call because commands copy their geometry and text; their node
    // pointers still refer to the scene.
    CanvasLayout layout;
    layout.Build(scene);
    BuildDrawList(layout, list);
}

void BuildDrawList(const CanvasLayout& layout, DrawList& list) {
    list.commands.clear();
    list.screenSize = {static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())};
    for (const LayoutGroup& group : layout.Groups()) GroupWriter(group, list.commands).Write();
}

}  // namespace rt::ui
