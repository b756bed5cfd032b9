/*
 * Queues text glyphs, panels and pictures as one kind of quad and draws them as instances of a
 * unit square. quads_ and quadTextures_ run in parallel, so an entry must go into both or neither.
 * Draw cuts the queue into runs of neighbouring quads with the same texture and keeps the queue;
 * Flush draws and then empties it. A kept screen can instead enter the quads into a tracker, draw
 * as often as needed and then discard them.
 */
#include "runtime/gl/Overlay.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "runtime/gl/Shaders.h"

namespace rt {

namespace {

// Travels to the shader as a float in style[0] of the quad.
enum Style : int { kGlyph = 0, kPanel = 1, kPicture = 2 };

// Empty text still yields one empty line, and a trailing '\n' yields an empty last line, so "a\n"
// counts as two.
template <class F>
void ForEachLine(std::string_view text, F&& f) {
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find('\n', start);
        f(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) return;
        start = end + 1;
    }
}

}  // namespace

// Needs a current GL context. The program must be in use before the sampler is set; unit 0 is the
// one Draw activates.
Overlay::Overlay(std::string fontPath) : fontPath_(std::move(fontPath)) {
    program_ = ShaderProgram("overlay", shaders::kOverlayVertex, shaders::kOverlayFragment);
    screenUniform_ = program_.Uniform("u_screen");
    program_.Use();
    SetUniform(program_.Uniform("u_texture"), 0);
    CreateGpuObjects();
    quads_.reserve(1024);
    quadTextures_.reserve(1024);
}

Overlay::~Overlay() {
    glDeleteBuffers(1, &corners_);
    glDeleteBuffers(1, &instances_);
    glDeleteVertexArrays(1, &vao_);
}

// Location 0 holds the square's corners in triangle strip order. Locations 2 to 5 advance once per
// instance and take the four vec4 of a Quad; their pointers are left to Draw, because they move
// with each run.
void Overlay::CreateGpuObjects() {
    const float corners[] = {0, 0, 1, 0, 0, 1, 1, 1};
    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenBuffers(1, &corners_);
    glBindBuffer(GL_ARRAY_BUFFER, corners_);
    glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glGenBuffers(1, &instances_);
    glBindBuffer(GL_ARRAY_BUFFER, instances_);
    for (int i = 0; i < 4; ++i) {
        glEnableVertexAttribArray(2 + i);
        glVertexAttribDivisor(2 + i, 1);
    }
    glBindVertexArray(0);
}

bool Overlay::FontReady() {
    return Font(32.0f) != nullptr;
}

GlyphCache::Face* Overlay::Font(float size) {
    // Fractional sizes share the face of the nearest whole size: 31.6 gives 32.
    return glyphs_.GetFace(fontPath_, static_cast<int>(std::lround(size)));
}

// Counts lines as DrawText does, so empty text measures one line high although DrawText draws
// nothing for it.
Vec2 Overlay::MeasureText(std::string_view utf8, float size) {
    GlyphCache::Face* face = Font(size);
    if (!face) return Vec2(0.0f);
    float width = 0.0f;
    int lines = 0;
    ForEachLine(utf8, [&](std::string_view line) {
        width = std::max(width, glyphs_.LineWidth(face, line));
        ++lines;
    });
    return {width, lines * face->lineSkip};
}

void Overlay::DrawText(std::string_view utf8, const Vec2& point, const TextStyle& style) {
    GlyphCache::Face* face = Font(style.size);
    if (!face || utf8.empty()) return;
    int lines = 0;
    ForEachLine(utf8, [&](std::string_view) { ++lines; });
    const float blockHeight = lines * face->lineSkip;
    // The y axis points up, so the block hangs down from top. Two lines of 40 anchored Middle at y
    // 100 give top = 100 + 40 = 140.
    float top = point.y;
    if (style.anchor == TextAnchor::Middle) top += 0.5f * blockHeight;
    if (style.anchor == TextAnchor::Bottom) top += blockHeight;
    float baseline = std::round(top - face->ascent);
    const GLuint atlas = glyphs_.Texture();
    constexpr float inv = 1.0f / GlyphCache::kAtlasSize;

    ForEachLine(utf8, [&](std::string_view line) {
        float pen = point.x;
        if (style.align != TextAlign::Left) {
            const float width = glyphs_.LineWidth(face, line);
            pen -= style.align == TextAlign::Center ? 0.5f * width : width;
        }
        pen = std::round(pen);
        for (const GlyphCache::Placed& placed : glyphs_.Shape(face, line).glyphs) {
            const GlyphCache::Glyph* g = glyphs_.GetGlyph(face, placed.codepoint);
            // A glyph with no pixels, such as a space, needs no quad; the gap stays because later
            // glyphs carry their own pen position.
            if (!g || g->w <= 0) continue;
            const float x = pen + std::round(placed.pen) + g->left, yTop = baseline + g->top;
            // Atlas rows go down from the glyph's top; the quad's v runs up.
            quads_.push_back({{x, yTop - g->h, static_cast<float>(g->w), static_cast<float>(g->h)},
                              {g->x * inv, (g->y + g->h) * inv, (g->x + g->w) * inv, g->y * inv},
                              {style.color.r, style.color.g, style.color.b, style.color.a},
                              {static_cast<float>(kGlyph), 0.0f, 0.0f, 0.0f}});
            quadTextures_.push_back(atlas);
        }
        baseline -= face->lineSkip;
    });
}

void Overlay::DrawPanel(const Vec4& rect, const Vec4& color, float cornerRadius) {
    constexpr float texel = GlyphCache::kWhiteTexel;
    // One uv point for the whole quad reads a single spot of the glyph atlas. Sharing that texture
    // lets a panel join the same draw call as neighbouring text.
    quads_.push_back({{rect.x, rect.y, rect.z, rect.w},
                      {texel, texel, texel, texel},
                      {color.r, color.g, color.b, color.a},
                      {static_cast<float>(kPanel), std::max(cornerRadius, 0.0f), 0.0f, 0.0f}});
    quadTextures_.push_back(glyphs_.Texture());
}

void Overlay::DrawPicture(GLuint texture, const Vec4& rect, const Vec4& uv, const Vec4& tint) {
    if (!texture) return;
    quads_.push_back({{rect.x, rect.y, rect.z, rect.w},
                      {uv.x, uv.y, uv.z, uv.w},
                      {tint.r, tint.g, tint.b, tint.a},
                      {static_cast<float>(kPicture), 0.0f, 0.0f, 0.0f}});
    quadTextures_.push_back(texture);
}

void Overlay::EnterPieces(DamageTracker& tracker) const {
    for (std::size_t i = 0; i < quads_.size(); ++i) {
        const Quad& q = quads_[i];
        Fingerprint f;
        f.Mix(q).Mix(quadTextures_[i]);
        // The atlas keeps its texture name while its content changes, so the generation has to be
        // part of the fingerprint.
        if (quadTextures_[i] == glyphs_.Texture()) f.Mix(glyphs_.Generation());
        // Drawn in order and blended: a quad's place in the queue is part of its look.
        f.Mix(i);
        // The box is rounded outward and grown by a pixel on each side: x 10.4 and width 5.2 give
        // 9 to 17.
        tracker.Add(f.Value(), {static_cast<int>(std::floor(q.rect[0])) - 1, static_cast<int>(std::floor(q.rect[1])) - 1,
                                static_cast<int>(std::ceil(q.rect[0] + q.rect[2])) + 1,
                                static_cast<int>(std::ceil(q.rect[1] + q.rect[3])) + 1});
    }
}

void Overlay::Discard() {
    quads_.clear();
    quadTextures_.clear();
}

int Overlay::Flush(int width, int height) {
    const int calls = Draw(width, height);
    Discard();
    return calls;
}

// Leaves the depth test, depth writes and culling off; the caller must turn them on again before
// drawing solid geometry.
int Overlay::Draw(int width, int height) {
    if (quads_.empty()) return 0;
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha uses GL_ONE so that coverage adds up properly: 0.5 over an empty target leaves 0.5,
    // where GL_SRC_ALPHA would leave 0.25.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    program_.Use();
    SetUniform(screenUniform_, Vec2(static_cast<float>(width), static_cast<float>(height)));
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, instances_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(quads_.size() * sizeof(Quad)), quads_.data(),
                 GL_STREAM_DRAW);
    glActiveTexture(GL_TEXTURE0);
    int calls = 0;
    // Quads are not sorted by texture, since blending depends on their order: textures A A B A
    // take three calls.
    for (std::size_t start = 0; start < quads_.size();) {
        std::size_t end = start + 1;
        while (end < quads_.size() && quadTextures_[end] == quadTextures_[start]) ++end;
        // An instanced draw starts at instance 0, so the attribute pointers are moved to the run's
        // first quad instead. A Quad is 64 bytes: a run from quad 2 reads its vec4s at 128, 144,
        // 160 and 176. The instance buffer must still be bound here, because the pointers record
        // it.
        const auto base = static_cast<std::uintptr_t>(start * sizeof(Quad));
        for (int i = 0; i < 4; ++i)
            glVertexAttribPointer(2 + i, 4, GL_FLOAT, GL_FALSE, sizeof(Quad),
                                  reinterpret_cast<const void*>(base + i * 4 * sizeof(float)));
        glBindTexture(GL_TEXTURE_2D, quadTextures_[start]);
        // Pictures of render textures hold premultiplied colour (they were blended into a clear
        // of zero alpha); glyphs and panels do not.
        if (quadTextures_[start] == glyphs_.Texture())
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        else
            glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(end - start));
        ++calls;
        start = end;
    }
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    return calls;
}

}  // namespace rt
