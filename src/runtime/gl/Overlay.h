#pragma once
// Flat drawing over the frame in screen pixels (origin bottom-left, y up): text through
// SDL2_ttf with a glyph cache, rounded panels, and pictures (a render texture on a UI).
// Calls queue quads for this frame; Flush draws them in the order they were queued, in as
// few instanced draws as their textures allow, and empties the queue.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/Math.h"
#include "runtime/gl/GlApi.h"
#include "runtime/gl/DamageTracker.h"
#include "runtime/gl/GlyphCache.h"
#include "runtime/gl/ShaderProgram.h"

namespace rt {

enum class TextAlign { Left, Center, Right };
enum class TextAnchor { Top, Middle, Bottom };  // which edge of the text block the point is

struct TextStyle {
    float size = 32.0f;  // pixel height of the font
    Vec4 color{1.0f};
    TextAlign align = TextAlign::Center;
    TextAnchor anchor = TextAnchor::Middle;
};

class Overlay {
public:
    // `fontPath` is a font file SDL2_ttf reads; when it cannot, text is skipped with one error.
    explicit Overlay(std::string fontPath);
    ~Overlay();
    Overlay(const Overlay&) = delete;
    Overlay& operator=(const Overlay&) = delete;

    bool FontReady();
    // Lines split at '\n', each aligned on its own.
    void DrawText(std::string_view utf8, const Vec2& point, const TextStyle& style);
    // Width and height of the text block DrawText would draw.
    Vec2 MeasureText(std::string_view utf8, float size);
    // rect = x, y (bottom-left), width, height.
    void DrawPanel(const Vec4& rect, const Vec4& color, float cornerRadius = 0.0f);
    // A texture of premultiplied colour, as a camera leaves in its render texture; uv = u0, v0,
    // u1, v1 of the texture (v up, as GL textures are stored).
    void DrawPicture(GLuint texture, const Vec4& rect, const Vec4& uv = {0, 0, 1, 1},
                     const Vec4& tint = Vec4(1.0f));

    // Draws and empties the queue onto the bound framebuffer of `width` x `height` pixels;
    // returns the number of draw calls.
    int Flush(int width, int height);
    // Draws the queue and keeps it (a kept screen draws it once for each box it draws again).
    int Draw(int width, int height);
    std::size_t QueuedQuads() const { return quads_.size(); }
    // Enters the queued quads into a kept screen's tracker (see DamageTracker.h).
    void EnterPieces(DamageTracker& tracker) const;
    // Empties the queue without drawing: the kept screen already shows it.
    void Discard();
    std::size_t CachedGlyphs() const { return glyphs_.CachedGlyphs(); }
    // Its glyphs, of any font: the UI's texts are drawn from the same atlas.
    GlyphCache& Glyphs() { return glyphs_; }

private:
    struct Quad {
        float rect[4];
        float uv[4];
        float color[4];
        float style[4];
    };
    GlyphCache::Face* Font(float size);
    void CreateGpuObjects();

    std::string fontPath_;
    GlyphCache glyphs_;
    std::vector<Quad> quads_;
    std::vector<GLuint> quadTextures_;  // texture of each quad

    ShaderProgram program_;
    GLint screenUniform_ = -1;
    GLuint vao_ = 0;
    GLuint corners_ = 0;
    GLuint instances_ = 0;
};

}  // namespace rt
