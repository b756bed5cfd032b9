#pragma once
// The look of the game's pages, in one place: the warm palette, the fonts, and the widgets every
// page builds from (panels, round icon buttons, wide labelled buttons, texts, pictures of the
// "UI/Game" atlas). Sizes and places are canvas units (1080 × 1920, runtime/ui/Canvas.h);
// `anchor` is where on the parent the widget hangs (0..1 each way) and `at` its offset from there.
//
//   rt::Node& root = *page->content;
//   rt::Button* settings = UiKit::IconButton(root, "SettingBtn", "settings", {0, 1}, {70, -90});
//   settings->onClick = [page] { page->OnSettingBtnClick(); };
//   UiKit::Label(root, "Title", UiKit::Text("settings.title"), 84, {700, 140});
//
// A button's node carries the name the page gives it: the name of the field that holds it, or,
// when none does, its handler's name without "On" and "Click" ("SettingBtn"). Tools find buttons
// by these names.
#include <functional>
#include <string>
#include <string_view>

#include "runtime/Math.h"
#include "runtime/ui/FontLibrary.h"

namespace rt {
class Button;
class Image;
class Node;
class Text;
}  // namespace rt

namespace UiKit {

// The palette: warm cream and wood, orange for actions, leaf green for "on" and "go".
inline const rt::Vec4 kInk{0.36f, 0.23f, 0.12f, 1.0f};  // text on light
inline const rt::Vec4 kCream{1.0f, 0.965f, 0.886f, 1.0f};
inline const rt::Vec4 kPaper{1.0f, 0.99f, 0.97f, 1.0f};
inline const rt::Vec4 kSand{0.95f, 0.85f, 0.66f, 1.0f};
inline const rt::Vec4 kOrange{0.95f, 0.55f, 0.16f, 1.0f};
inline const rt::Vec4 kTerracotta{0.88f, 0.33f, 0.24f, 1.0f};
inline const rt::Vec4 kGold{0.96f, 0.71f, 0.19f, 1.0f};
inline const rt::Vec4 kLeaf{0.37f, 0.73f, 0.39f, 1.0f};
inline const rt::Vec4 kPlum{0.61f, 0.36f, 0.66f, 1.0f};
inline const rt::Vec4 kWhite{1.0f};
inline const rt::Vec4 kDim{0.1f, 0.06f, 0.03f, 0.7f};  // over the board while it waits

inline constexpr const char* kBoldFont = rt::ui::FontLibrary::kDefaultFont;
inline constexpr const char* kIconFont = rt::ui::FontLibrary::kIconFont;
// The game's atlas (pictures and procedural looks); tools/uiart paints it.
inline constexpr const char* kAtlas = "UI/Game/";

// "UI/Game/NAME".
std::string Sprite(std::string_view name);
// The player-facing text of a key of the strings table (runtime/ui/Strings.h).
const std::string& Text(std::string_view key);

// A child with a rectangle: anchors and pivot at `anchor`, `at` from there.
rt::Node* Rect(rt::Node& parent, std::string name, rt::Vec2 size, rt::Vec2 anchor = {0.5f, 0.5f},
               rt::Vec2 at = rt::Vec2(0.0f));
// A child that fills its parent's rectangle.
rt::Node* Fill(rt::Node& parent, std::string name);
rt::Image* Image(rt::Node& parent, std::string name, const std::string& sprite, rt::Vec2 size, rt::Vec4 color,
                 rt::Vec2 anchor = {0.5f, 0.5f}, rt::Vec2 at = rt::Vec2(0.0f));
rt::Text* Label(rt::Node& parent, std::string name, const std::string& text, float fontSize, rt::Vec2 size,
                rt::Vec4 color = kInk, rt::Vec2 anchor = {0.5f, 0.5f}, rt::Vec2 at = rt::Vec2(0.0f));
// An icon of the icon font by its name ("undo"), as a text.
rt::Text* Icon(rt::Node& parent, std::string name, std::string_view icon, float size, rt::Vec4 color = kWhite,
               rt::Vec2 anchor = {0.5f, 0.5f}, rt::Vec2 at = rt::Vec2(0.0f));

// A round button with an icon: an outlined disc with a soft shadow.
rt::Button* IconButton(rt::Node& parent, std::string name, std::string_view icon, rt::Vec2 anchor,
                       rt::Vec2 at, rt::Vec4 color = kOrange, float diameter = 160.0f);
// A wide button with a label and, when given, an icon before it.
rt::Button* WideButton(rt::Node& parent, std::string name, const std::string& label, std::string_view icon,
                       rt::Vec2 anchor, rt::Vec2 at, rt::Vec4 color = kLeaf,
                       rt::Vec2 size = {460.0f, 150.0f});

}  // namespace UiKit
