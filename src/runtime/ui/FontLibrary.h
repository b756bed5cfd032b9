#pragma once
// Fonts through SDL2_ttf (no window needed): faces by asset path and size, text measurement
// with a cache of shaped runs, and the layout of a text in a rectangle (new lines, wrapping at
// spaces, alignment). Sizes are canvas units; a face is opened at the nearest whole size and
// measurements are scaled to the exact one, so layout is the same on every screen.
//
//   rt::ui::TextSettings s;
//   s.font = rt::ui::FontLibrary::kDefaultFont;
//   s.fontSize = 56.0f;
//   s.rect = {{-200.0f, -60.0f}, {400.0f, 120.0f}};
//   rt::ui::TextLayout layout = rt::ui::FontLibrary::Layout("STAGE\n12", s);
//   for (const rt::ui::TextLine& line : layout.lines) draw(line.text, line.origin);
//
//   undoLabel->font = rt::ui::FontLibrary::kIconFont;
//   undoLabel->text = rt::ui::FontLibrary::Icon("undo");   // an icon font works as text
//
// A font that cannot be opened is reported once (an error naming it) and lays out no lines.
#include <string>
#include <string_view>
#include <vector>

#include "runtime/Math.h"
#include "runtime/ui/Geometry.h"

namespace rt::ui {

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

struct TextSettings {
    std::string font;
    float fontSize = 32.0f;
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool wrap = true;          // break lines at spaces to fit the rectangle's width
    float lineSpacing = 1.0f;  // times the font's line height
    Rect rect;                 // where the text goes, in the node's local units
    bool operator==(const TextSettings&) const = default;
};

struct TextLine {
    std::string text;
    Vec2 origin{0.0f};  // left end of the baseline, node-local units
    float width = 0.0f;
};

struct TextLayout {
    std::vector<TextLine> lines;
    float ascent = 0.0f;      // above the baseline
    float descent = 0.0f;     // below the baseline (positive)
    float lineHeight = 0.0f;  // baseline to baseline
    Vec2 size{0.0f};          // the block: widest line × lines × line height
};

struct FontMetrics {
    float ascent = 0.0f;
    float descent = 0.0f;
    float lineHeight = 0.0f;
    bool valid = false;
};

class FontLibrary {
public:
    static constexpr const char* kDefaultFont = "Fonts/LeagueSpartan-Bold.otf";
    static constexpr const char* kIconFont = "Fonts/MaterialIcons-Regular.ttf";

    static FontMetrics Metrics(const std::string& font, float size);
    // Width of one line of text, shaped as the renderer shapes it; 0 for an unusable font.
    static float Measure(const std::string& font, float size, std::string_view text);
    static TextLayout Layout(const std::string& text, const TextSettings& settings);
    // The UTF-8 text of an icon of the icon font by its name ("undo", "settings"), from
    // "Fonts/MaterialIcons-Regular.codepoints"; empty (and reported once) when unknown.
    static std::string Icon(std::string_view name);
    // Closes every face and forgets measurements (the asset root changed, or tests).
    static void ClearCache();
    // Runs measured so far that the cache answered, and those it had to shape.
    static std::size_t CacheHits();
    static std::size_t CacheMisses();
};

}  // namespace rt::ui
