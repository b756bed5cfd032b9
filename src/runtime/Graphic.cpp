/*
 * Resolves what images and texts need for drawing, and caches it inside const getters. An image
 * looks its sprite up by name and takes its style and size from it; a text builds its layout from
 * its public fields and its node's rectangle. As those fields can be written directly, each call
 * compares them with the values last used instead of relying on a change signal.
 */
#include "runtime/Graphic.h"

#include <algorithm>

#include "runtime/Node.h"
#include "runtime/ui/RectTransform.h"

namespace rt {

void Image::SetFillAmount(float v) {
    fillAmount_ = std::clamp(v, 0.0f, 1.0f);
}

const ui::Sprite* Image::ResolveSprite() const {
    const std::uint64_t generation = ui::SpriteAtlas::Generation();
    // A new atlas generation forces a fresh lookup, since the kept pointer belongs to the old one.
    // A failed lookup is kept too, so an unknown name is not searched for on each call.
    if (!resolvedValid_ || sprite != resolvedName_ || generation != resolvedGeneration_) {
        resolvedName_ = sprite;
        resolved_ = ui::SpriteAtlas::Find(sprite);
        resolvedGeneration_ = generation;
        resolvedValid_ = true;
    }
    return resolved_;
}

ui::ShapeStyle Image::Style() const {
    if (style) return *style;
    const ui::Sprite* s = ResolveSprite();
    return s ? s->style : ui::ShapeStyle{};
}

Vec2 Image::NativeSize() const {
    const ui::Sprite* s = ResolveSprite();
    return s ? s->nativeSize : Vec2(0.0f);
}

void Image::SetNativeSize() {
    const ui::Sprite* s = ResolveSprite();
    auto* rect = GetNode().GetComponent<RectTransform>();
    if (s && rect) rect->SetSize(s->nativeSize);
}

const ui::TextLayout& Text::Layout() const {
    ui::TextSettings settings;
    settings.font = font;
    settings.fontSize = fontSize;
    settings.alignment = alignment;
    settings.wrap = wrap;
    settings.lineSpacing = lineSpacing;
    settings.rect = ui::NodeRect(GetNode());
    if (!layoutValid_ || settings != layoutSettings_ || text != layoutText_) {
        layout_ = ui::FontLibrary::Layout(text, settings);
        layoutSettings_ = std::move(settings);
        layoutText_ = text;
        layoutValid_ = true;
    }
    return layout_;
}

Vec2 Text::PreferredSize() const {
    ui::TextSettings settings;
    settings.font = font;
    settings.fontSize = fontSize;
    // Without wrapping the rectangle is left unset, and the cached layout is not touched.
    settings.wrap = false;
    settings.lineSpacing = lineSpacing;
    return ui::FontLibrary::Layout(text, settings).size;
}

}  // namespace rt
