#include "runtime/gl/Overlay.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "runtime/Log.h"
#include "runtime/gl/Shaders.h"

namespace rt {

namespace {

constexpr int kAtlasSize = 1024;
constexpr int kGlyphPadding = 1;
constexpr int kMaxFontSize = 512;

enum Style : int { kGlyph = 0, kPanel = 1, kPicture = 2 };

// Next code point of UTF-8 text; malformed bytes read as U+FFFD one byte at a time.
std::uint32_t NextCodepoint(std::string_view text, std::size_t& i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char c = byte(i);
    int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
    if (extra < 0 || i + extra >= text.size()) {
        ++i;
        return 0xFFFD;
    }
    std::uint32_t cp = extra == 0 ? c : c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    i += extra + 1;
    return cp;
}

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

Overlay::Overlay(std::string fontPath) : fontPath_(std::move(fontPath)) {
    program_ = ShaderProgram("overlay", shaders::kOverlayVertex, shaders::kOverlayFragment);
    screenUniform_ = program_.Uniform("u_screen");
    program_.Use();
    SetUniform(program_.Uniform("u_texture"), 0);
    CreateGpuObjects();
    glyphPixels_.reserve(128 * 128);
    quads_.reserve(1024);
    quadTextures_.reserve(1024);
}

Overlay::~Overlay() {
    for (auto& [size, font] : fonts_) TTF_CloseFont(font);
    if (ttfStarted_) TTF_Quit();
    glDeleteTextures(1, &atlas_);
    glDeleteBuffers(1, &corners_);
    glDeleteBuffers(1, &instances_);
    glDeleteVertexArrays(1, &vao_);
}

void Overlay::CreateGpuObjects() {
    glGenTextures(1, &atlas_);
    glBindTexture(GL_TEXTURE_2D, atlas_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kAtlasSize, kAtlasSize, 0, GL_RED, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // One opaque texel at the origin: what panels sample, so they batch with glyphs.
    const std::uint8_t white = 255;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 1, 1, GL_RED, GL_UNSIGNED_BYTE, &white);
    shelfX_ = 2;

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
    return Font(32) != nullptr;
}

_TTF_Font* Overlay::Font(int pixelSize) {
    if (fontFailed_) return nullptr;
    pixelSize = std::clamp(pixelSize, 1, kMaxFontSize);
    if (auto it = fonts_.find(pixelSize); it != fonts_.end()) return it->second;
    if (!ttfStarted_) {
        if (TTF_Init() != 0) {
            fontFailed_ = true;
            Log::Error(std::string("text is off: SDL2_ttf does not start: ") + TTF_GetError());
            return nullptr;
        }
        ttfStarted_ = true;
    }
    TTF_Font* font = TTF_OpenFont(fontPath_.c_str(), pixelSize);
    if (!font) {
        fontFailed_ = true;
        Log::Error("text is off: cannot open the font " + fontPath_ + ": " + TTF_GetError());
        return nullptr;
    }
    TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    fonts_.emplace(pixelSize, font);
    return font;
}

bool Overlay::Pack(int w, int h, int& x, int& y) {
    if (w + kGlyphPadding > kAtlasSize || h + kGlyphPadding > kAtlasSize) return false;
    if (shelfX_ + w + kGlyphPadding > kAtlasSize) {
        shelfY_ += shelfHeight_ + kGlyphPadding;
        shelfX_ = 0;
        shelfHeight_ = 0;
    }
    if (shelfY_ == 0 && shelfX_ < 2) shelfX_ = 2;  // keep the white texel
    if (shelfY_ + h + kGlyphPadding > kAtlasSize) return false;
    x = shelfX_;
    y = shelfY_;
    shelfX_ += w + kGlyphPadding;
    shelfHeight_ = std::max(shelfHeight_, h);
    return true;
}

const Overlay::Glyph* Overlay::GetGlyph(_TTF_Font* font, int pixelSize, std::uint32_t codepoint) {
    const std::uint64_t key = (static_cast<std::uint64_t>(pixelSize) << 32) | codepoint;
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return &it->second;

    Glyph glyph;
    int minX = 0, maxX = 0, minY = 0, maxY = 0, advance = 0;
    if (TTF_GlyphMetrics32(font, codepoint, &minX, &maxX, &minY, &maxY, &advance) != 0) return nullptr;
    glyph.advance = static_cast<float>(advance);
    SDL_Surface* drawn = TTF_RenderGlyph32_Blended(font, codepoint, SDL_Color{255, 255, 255, 255});
    SDL_Surface* surface = drawn ? SDL_ConvertSurfaceFormat(drawn, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
    if (drawn) SDL_FreeSurface(drawn);
    if (surface) {
        // Crop to the inked pixels.
        const auto* pixels = static_cast<const std::uint8_t*>(surface->pixels);
        int x0 = surface->w, y0 = surface->h, x1 = -1, y1 = -1;
        for (int y = 0; y < surface->h; ++y)
            for (int x = 0; x < surface->w; ++x)
                if (pixels[y * surface->pitch + x * 4 + 3] > 0) {
                    x0 = std::min(x0, x);
                    y0 = std::min(y0, y);
                    x1 = std::max(x1, x);
                    y1 = std::max(y1, y);
                }
        if (x1 >= x0) {
            glyph.w = x1 - x0 + 1;
            glyph.h = y1 - y0 + 1;
            if (!Pack(glyph.w, glyph.h, glyph.x, glyph.y)) {
                // The atlas is full: start it again; glyphs already queued this frame may
                // show later ones' pixels for one frame.
                glyphs_.clear();
                shelfX_ = 2;
                shelfY_ = 0;
                shelfHeight_ = 0;
                if (!Pack(glyph.w, glyph.h, glyph.x, glyph.y)) glyph.w = glyph.h = 0;
            }
            if (glyph.w > 0) {
                glyphPixels_.resize(static_cast<std::size_t>(glyph.w) * glyph.h);
                for (int y = 0; y < glyph.h; ++y)
                    for (int x = 0; x < glyph.w; ++x)
                        glyphPixels_[static_cast<std::size_t>(y) * glyph.w + x] =
                            pixels[(y0 + y) * surface->pitch + (x0 + x) * 4 + 3];
                glBindTexture(GL_TEXTURE_2D, atlas_);
                glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
                glTexSubImage2D(GL_TEXTURE_2D, 0, glyph.x, glyph.y, glyph.w, glyph.h, GL_RED,
                                GL_UNSIGNED_BYTE, glyphPixels_.data());
            }
            glyph.left = static_cast<float>(x0);
            glyph.top = static_cast<float>(TTF_FontAscent(font) - y0);
        }
        SDL_FreeSurface(surface);
    }
    return &glyphs_.emplace(key, glyph).first->second;
}

float Overlay::LineWidth(_TTF_Font* font, int pixelSize, std::string_view line) {
    float width = 0.0f;
    std::uint32_t previous = 0;
    for (std::size_t i = 0; i < line.size();) {
        const std::uint32_t cp = NextCodepoint(line, i);
        if (previous) width += static_cast<float>(TTF_GetFontKerningSizeGlyphs32(font, previous, cp));
        if (const Glyph* g = GetGlyph(font, pixelSize, cp)) width += g->advance;
        previous = cp;
    }
    return width;
}

Vec2 Overlay::MeasureText(std::string_view utf8, float size) {
    const int pixelSize = static_cast<int>(std::lround(size));
    TTF_Font* font = Font(pixelSize);
    if (!font) return Vec2(0.0f);
    float width = 0.0f;
    int lines = 0;
    ForEachLine(utf8, [&](std::string_view line) {
        width = std::max(width, LineWidth(font, pixelSize, line));
        ++lines;
    });
    return {width, static_cast<float>(lines * TTF_FontLineSkip(font))};
}

void Overlay::DrawText(std::string_view utf8, const Vec2& point, const TextStyle& style) {
    const int pixelSize = static_cast<int>(std::lround(style.size));
    TTF_Font* font = Font(pixelSize);
    if (!font || utf8.empty()) return;
    const float lineSkip = static_cast<float>(TTF_FontLineSkip(font));
    int lines = 0;
    ForEachLine(utf8, [&](std::string_view) { ++lines; });
    const float blockHeight = lines * lineSkip;
    float top = point.y;
    if (style.anchor == TextAnchor::Middle) top += 0.5f * blockHeight;
    if (style.anchor == TextAnchor::Bottom) top += blockHeight;
    float baseline = std::round(top - static_cast<float>(TTF_FontAscent(font)));

    ForEachLine(utf8, [&](std::string_view line) {
        float pen = point.x;
        if (style.align != TextAlign::Left) {
            const float width = LineWidth(font, pixelSize, line);
            pen -= style.align == TextAlign::Center ? 0.5f * width : width;
        }
        pen = std::round(pen);
        std::uint32_t previous = 0;
        for (std::size_t i = 0; i < line.size();) {
            const std::uint32_t cp = NextCodepoint(line, i);
            if (previous) pen += static_cast<float>(TTF_GetFontKerningSizeGlyphs32(font, previous, cp));
            previous = cp;
            const Glyph* g = GetGlyph(font, pixelSize, cp);
            if (!g) continue;
            if (g->w > 0) {
                const float x = pen + g->left, yTop = baseline + g->top;
                const float inv = 1.0f / kAtlasSize;
                // Atlas rows go down from the glyph's top; the quad's v runs up.
                quads_.push_back({{x, yTop - g->h, static_cast<float>(g->w), static_cast<float>(g->h)},
                                  {g->x * inv, (g->y + g->h) * inv, (g->x + g->w) * inv, g->y * inv},
                                  {style.color.r, style.color.g, style.color.b, style.color.a},
                                  {static_cast<float>(kGlyph), 0.0f, 0.0f, 0.0f}});
                quadTextures_.push_back(atlas_);
            }
            pen += g->advance;
        }
        baseline -= lineSkip;
    });
}

void Overlay::DrawPanel(const Vec4& rect, const Vec4& color, float cornerRadius) {
    const float texel = 0.5f / kAtlasSize;
    quads_.push_back({{rect.x, rect.y, rect.z, rect.w},
                      {texel, texel, texel, texel},
                      {color.r, color.g, color.b, color.a},
                      {static_cast<float>(kPanel), std::max(cornerRadius, 0.0f), 0.0f, 0.0f}});
    quadTextures_.push_back(atlas_);
}

void Overlay::DrawPicture(GLuint texture, const Vec4& rect, const Vec4& uv, const Vec4& tint) {
    if (!texture) return;
    quads_.push_back({{rect.x, rect.y, rect.z, rect.w},
                      {uv.x, uv.y, uv.z, uv.w},
                      {tint.r, tint.g, tint.b, tint.a},
                      {static_cast<float>(kPicture), 0.0f, 0.0f, 0.0f}});
    quadTextures_.push_back(texture);
}

int Overlay::Flush(int width, int height) {
    if (quads_.empty()) return 0;
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    program_.Use();
    SetUniform(screenUniform_, Vec2(static_cast<float>(width), static_cast<float>(height)));
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, instances_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(quads_.size() * sizeof(Quad)), quads_.data(),
                 GL_STREAM_DRAW);
    glActiveTexture(GL_TEXTURE0);
    int calls = 0;
    for (std::size_t start = 0; start < quads_.size();) {
        std::size_t end = start + 1;
        while (end < quads_.size() && quadTextures_[end] == quadTextures_[start]) ++end;
        const auto base = static_cast<std::uintptr_t>(start * sizeof(Quad));
        for (int i = 0; i < 4; ++i)
            glVertexAttribPointer(2 + i, 4, GL_FLOAT, GL_FALSE, sizeof(Quad),
                                  reinterpret_cast<const void*>(base + i * 4 * sizeof(float)));
        glBindTexture(GL_TEXTURE_2D, quadTextures_[start]);
        // Pictures of render textures hold premultiplied colour (they were blended into a clear
        // of zero alpha); glyphs and panels do not.
        if (quadTextures_[start] == atlas_)
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        else
            glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(end - start));
        ++calls;
        start = end;
    }
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    quads_.clear();
    quadTextures_.clear();
    return calls;
}

}  // namespace rt
