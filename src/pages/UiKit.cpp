/*
 * Builds page widgets in layers: Rect makes a placed node, Image and Label put a component on it,
 * and Icon and the two button makers combine those. The functions return the new node or component
 * and keep nothing themselves, so callers adjust the result or reach its node through GetNode().
 * Looks come from the atlas and the fonts named in the header.
 */
#include "pages/UiKit.h"

#include "runtime/Graphic.h"
#include "runtime/Node.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/Strings.h"

namespace UiKit {

namespace {

constexpr float kIconShare = 0.56f;    // of a round button's diameter
// WideButton multiplies this by 1.5, so the label's font size is 0.54 of the height.
constexpr float kLabelShare = 0.36f;   // of a wide button's height
constexpr float kButtonInset = 0.08f;  // the label's room inside a wide button

}  // namespace

std::string Sprite(std::string_view name) {
    return std::string(kAtlas) + std::string(name);
}

const std::string& Text(std::string_view key) {
    return rt::ui::Strings::Get(key);
}

rt::Node* Rect(rt::Node& parent, std::string name, rt::Vec2 size, rt::Vec2 anchor, rt::Vec2 at) {
    // CreateRectNode takes the offset before the anchor, the reverse of this function. Both are
    // Vec2, so a swap would compile without complaint.
    return rt::ui::CreateRectNode(parent, std::move(name), size, at, anchor);
}

rt::Node* Fill(rt::Node& parent, std::string name) {
    rt::Node* node = parent.CreateChild(std::move(name));
    auto* rect = node->AddComponent<rt::RectTransform>();
    // With the anchors on opposite corners and no size of its own, the rectangle equals the
    // parent's and follows it when it changes.
    rect->SetAnchors(rt::Vec2(0.0f), rt::Vec2(1.0f));
    rect->SetSizeDelta(rt::Vec2(0.0f));
    rect->SetAnchoredPosition(rt::Vec2(0.0f));
    return node;
}

rt::Image* Image(rt::Node& parent, std::string name, const std::string& sprite, rt::Vec2 size, rt::Vec4 color,
                 rt::Vec2 anchor, rt::Vec2 at) {
    auto* image = Rect(parent, std::move(name), size, anchor, at)->AddComponent<rt::Image>();
    image->sprite = sprite;
    image->color = color;
    return image;
}

rt::Text* Label(rt::Node& parent, std::string name, const std::string& text, float fontSize, rt::Vec2 size,
                rt::Vec4 color, rt::Vec2 anchor, rt::Vec2 at) {
    auto* label = Rect(parent, std::move(name), size, anchor, at)->AddComponent<rt::Text>();
    label->text = text;
    label->fontSize = fontSize;
    label->font = kBoldFont;
    label->color = color;
    return label;
}

rt::Text* Icon(rt::Node& parent, std::string name, std::string_view icon, float size, rt::Vec4 color,
               rt::Vec2 anchor, rt::Vec2 at) {
    rt::Text* text = Label(parent, std::move(name), rt::ui::FontLibrary::Icon(icon), size, rt::Vec2(size),
                           color, anchor, at);
    // Label has just set the bold font, so the icon font must replace it afterwards for the glyph
    // to be found.
    text->font = kIconFont;
    text->wrap = false;
    return text;
}

rt::Button* IconButton(rt::Node& parent, std::string name, std::string_view icon, rt::Vec2 anchor,
                       rt::Vec2 at, rt::Vec4 color, float diameter) {
    rt::Image* disc =
        Image(parent, std::move(name), Sprite("RoundButton"), rt::Vec2(diameter), color, anchor, at);
    Icon(disc->GetNode(), "Icon", icon, diameter * kIconShare);
    // The button sits on the disc's own node, so the node the caller named is the one that has the
    // button.
    return disc->GetNode().AddComponent<rt::Button>();
}

rt::Button* WideButton(rt::Node& parent, std::string name, const std::string& label, std::string_view icon,
                       rt::Vec2 anchor, rt::Vec2 at, rt::Vec4 color, rt::Vec2 size) {
    rt::Image* plate = Image(parent, std::move(name), Sprite("WideButton"), size, color, anchor, at);
    rt::Node& node = plate->GetNode();
    // A height of 150 gives a font size of 81.
    const float fontSize = size.y * kLabelShare * 1.5f;
    float labelShift = 0.0f;
    if (!icon.empty()) {
        const float iconSize = size.y * 0.55f;
        labelShift = iconSize * 0.45f;
        const float labelWidth = rt::ui::FontLibrary::Measure(kBoldFont, fontSize, label);
        // Places the icon just left of the shifted label. At height 150 with a label 200 wide, the
        // icon is 82.5 wide and centred at -108.25, so it ends at -67. The label, shifted by 37.1,
        // starts near -62.9, which leaves a gap of about 4.
        Icon(node, "Icon", icon, iconSize, kWhite, {0.5f, 0.5f},
             {-(labelWidth + iconSize) * 0.5f + iconSize * 0.4f, 0});
    }
    // Without an icon the shift is zero and the label is centred. Its box is 92% of the width,
    // 423.2 of 460, and it stays on one line.
    Label(node, "Label", label, fontSize, {size.x * (1.0f - kButtonInset), size.y}, kWhite, {0.5f, 0.5f},
          {labelShift, 0.0f})
        ->wrap = false;
    return node.AddComponent<rt::Button>();
}

}  // namespace UiKit
