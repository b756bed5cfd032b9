#pragma once
// Glyphs of any number of fonts and sizes, drawn once through SDL2_ttf into one coverage atlas
// (a single-channel texture) that every text of a frame samples, so texts batch together.
//
//   rt::GlyphCache glyphs;
//   rt::GlyphCache::Face* face = glyphs.GetFace("/path/Font.otf", 48);   // nullptr: reported once
//   const rt::GlyphCache::Run& run = glyphs.Shape(face, "Tw 12");
//   for (const rt::GlyphCache::Placed& p : run.glyphs)
//       if (const auto* g = glyphs.GetGlyph(face, p.codepoint)) Quad(p.pen + g->left, g->top, g->w, g->h);
//
// A run is shaped the way SDL2_ttf measures it (the font's kerning included), so text drawn
// from it lines up with the toolkit's layout, which measures with SDL2_ttf too.
//
// Glyph places are atlas pixels with y going down from the atlas's top row, as uploaded. When
// the atlas is full it starts again (Generation() counts the restarts): glyphs already queued
// in that frame may show later ones' pixels for one frame. Needs a current GL context.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "runtime/gl/GlApi.h"

struct _TTF_Font;

namespace rt {

class GlyphCache {
public:
    static constexpr int kAtlasSize = 2048;
    static constexpr int kMaxPixelSize = 512;

    struct Glyph {
        int x = 0, y = 0, w = 0, h = 0;  // in the atlas; w = 0 for a glyph without ink
        float left = 0.0f, top = 0.0f;   // bitmap's top-left from the pen on the baseline (y up)
        float advance = 0.0f;
    };
    struct Placed {
        std::uint32_t codepoint = 0;
        float pen = 0.0f;  // from the start of the run
    };
    struct Run {
        std::vector<Placed> glyphs;
        float width = 0.0f;
    };
    struct Face {
        _TTF_Font* font = nullptr;
        int pixelSize = 0;
        float ascent = 0.0f;
        float lineSkip = 0.0f;
        std::unordered_map<std::uint32_t, Glyph> glyphs;
        std::unordered_map<std::string, Run> runs;
        std::unordered_map<std::uint64_t, float> kerning;  // of the reference face only
        Face* reference = nullptr;                         // the large face kerning is measured on
    };

    GlyphCache();
    ~GlyphCache();
    GlyphCache(const GlyphCache&) = delete;
    GlyphCache& operator=(const GlyphCache&) = delete;

    // The font file at a pixel size (clamped to 1..512); nullptr when it cannot be opened, which
    // is reported once per file.
    Face* GetFace(const std::string& fontPath, int pixelSize);
    // nullptr for a code point the font cannot measure.
    const Glyph* GetGlyph(Face* face, std::uint32_t codepoint);
    // Where each code point of one line starts; cached per face.
    const Run& Shape(Face* face, std::string_view line);
    float LineWidth(Face* face, std::string_view line) { return Shape(face, line).width; }

    GLuint Texture() const { return atlas_; }
    // An opaque texel of the atlas (its top-left one), for flat quads that batch with text.
    static constexpr float kWhiteTexel = 0.5f / kAtlasSize;
    std::size_t CachedGlyphs() const;
    std::uint64_t Generation() const { return generation_; }

private:
    float PairKerning(Face& face, std::uint32_t a, std::uint32_t b);
    bool Pack(int w, int h, int& x, int& y);
    void Restart();
    Glyph Draw(Face& face, std::uint32_t codepoint);

    bool ttfStarted_ = false;
    bool ttfFailed_ = false;
    std::map<std::pair<std::string, int>, std::unique_ptr<Face>> faces_;
    std::map<std::string, bool> failedFonts_;
    std::vector<std::uint8_t> pixels_;
    GLuint atlas_ = 0;
    int shelfX_ = 0, shelfY_ = 0, shelfHeight_ = 0;
    std::uint64_t generation_ = 0;
};

}  // namespace rt
