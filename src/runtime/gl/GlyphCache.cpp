/*
 * Draws each glyph through SDL2_ttf when it is first asked for, crops it to its ink and packs it
 * into one single-channel texture shared by all faces. GetFace opens a font at a size, Shape turns
 * a line into pen positions, and GetGlyph gives a code point's atlas place, drawing it on a miss.
 * Shaping touches no atlas state, so cached runs and kerning outlive a restart of the atlas, while
 * the glyphs of every face are dropped together. A GL context must be current from construction to
 * destruction.
 */
#include "runtime/gl/GlyphCache.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

#include "runtime/Log.h"
#include "runtime/Utf8.h"

namespace rt {

namespace {

constexpr int kGlyphPadding = 1;
// The white texel sits at the atlas's origin; glyphs start beside it.
constexpr int kFirstShelfX = 2;
// A face that reaches this many cached lines drops them all, so text that keeps changing, such as
// a counter, cannot grow the cache without end.
constexpr std::size_t kMaxRunsPerFace = 512;
constexpr int kKerningReferenceSize = 256;

}  // namespace

GlyphCache::GlyphCache() {
    glGenTextures(1, &atlas_);
    glBindTexture(GL_TEXTURE_2D, atlas_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kAtlasSize, kAtlasSize, 0, GL_RED, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    const std::uint8_t white = 255;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 1, 1, GL_RED, GL_UNSIGNED_BYTE, &white);
    shelfX_ = kFirstShelfX;
    // Scratch for one cropped glyph at a time; a glyph of more than 16384 texels just makes it
    // grow.
    pixels_.reserve(128 * 128);
}

GlyphCache::~GlyphCache() {
    // Fonts have to be closed while SDL2_ttf is still running, so this comes before TTF_Quit.
    for (auto& [key, face] : faces_)
        if (face->font) TTF_CloseFont(face->font);
    if (ttfStarted_) TTF_Quit();
    glDeleteTextures(1, &atlas_);
}

GlyphCache::Face* GlyphCache::GetFace(const std::string& fontPath, int pixelSize) {
    if (ttfFailed_ || failedFonts_.count(fontPath)) return nullptr;
    // Clamped before the key is made, so sizes 600 and 512 share one face.
    pixelSize = std::clamp(pixelSize, 1, kMaxPixelSize);
    auto key = std::make_pair(fontPath, pixelSize);
    if (auto it = faces_.find(key); it != faces_.end()) return it->second.get();
    if (!ttfStarted_) {
        if (TTF_Init() != 0) {
            ttfFailed_ = true;
            Log::Error(std::string("text is off: SDL2_ttf does not start: ") + TTF_GetError());
            return nullptr;
        }
        ttfStarted_ = true;
    }
    TTF_Font* font = TTF_OpenFont(fontPath.c_str(), pixelSize);
    if (!font) {
        failedFonts_[fontPath] = true;
        Log::Error("text is off: cannot open the font " + fontPath + ": " + TTF_GetError());
        return nullptr;
    }
    TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    auto face = std::make_unique<Face>();
    face->font = font;
    face->pixelSize = pixelSize;
    face->ascent = static_cast<float>(TTF_FontAscent(font));
    face->lineSkip = static_cast<float>(TTF_FontLineSkip(font));
    // Faces are held by pointer, so this address stays good while the recursive call below adds
    // another face.
    Face* made = faces_.emplace(std::move(key), std::move(face)).first->second.get();
    // The recursion ends at the reference size, whose own reference stays null. If the large face
    // cannot be opened, the null makes PairKerning measure on the face itself.
    if (pixelSize != kKerningReferenceSize) made->reference = GetFace(fontPath, kKerningReferenceSize);
    return made;
}

std::size_t GlyphCache::CachedGlyphs() const {
    std::size_t n = 0;
    for (const auto& [key, face] : faces_) n += face->glyphs.size();
    return n;
}

// Fills the atlas in shelves, left to right and then downwards. On a fresh atlas a 30 by 40 glyph
// lands at (2, 0) and moves shelfX_ to 33; once the row is full, the next shelf starts at y = 41
// if 40 was its tallest glyph. False means there is no room, and a new shelf may have been opened
// by then.
bool GlyphCache::Pack(int w, int h, int& x, int& y) {
    if (w + kGlyphPadding > kAtlasSize || h + kGlyphPadding > kAtlasSize) return false;
    if (shelfX_ + w + kGlyphPadding > kAtlasSize) {
        shelfY_ += shelfHeight_ + kGlyphPadding;
        // Lower shelves can use the full width, because the white texel takes up space in the top
        // row only.
        shelfX_ = 0;
        shelfHeight_ = 0;
    }
    if (shelfY_ + h + kGlyphPadding > kAtlasSize) return false;
    x = shelfX_;
    y = shelfY_;
    shelfX_ += w + kGlyphPadding;
    shelfHeight_ = std::max(shelfHeight_, h);
    return true;
}

// Runs and kerning are kept, as they hold no atlas places. Pointers handed out by GetGlyph are
// dead after this, and a caller can notice by comparing Generation().
void GlyphCache::Restart() {
    for (auto& [key, face] : faces_) face->glyphs.clear();
    shelfX_ = kFirstShelfX;
    shelfY_ = 0;
    shelfHeight_ = 0;
    ++generation_;
}

GlyphCache::Glyph GlyphCache::Draw(Face& face, std::uint32_t codepoint) {
    Glyph glyph;
    int minX = 0, maxX = 0, minY = 0, maxY = 0, advance = 0;
    TTF_GlyphMetrics32(face.font, codepoint, &minX, &maxX, &minY, &maxY, &advance);
    // Set before anything can fail, so a glyph without a bitmap still carries its advance.
    glyph.advance = static_cast<float>(advance);
    SDL_Surface* drawn = TTF_RenderGlyph32_Blended(face.font, codepoint, SDL_Color{255, 255, 255, 255});
    // RGBA32 has its bytes in the order R, G, B, A on any platform, so coverage is the fourth byte
    // of each pixel.
    SDL_Surface* surface = drawn ? SDL_ConvertSurfaceFormat(drawn, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
    if (drawn) SDL_FreeSurface(drawn);
    if (!surface) return glyph;
    // Crop to the inked pixels.
    const auto* pixels = static_cast<const std::uint8_t*>(surface->pixels);
    // The box starts inside out; without ink x1 stays -1, below x0, and nothing is packed. Ink in
    // columns 3 to 12 gives a width of 10.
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
        // A full atlas is emptied and the glyph tried once more. If it does not fit even then, it
        // is kept as a glyph without ink.
        if (!Pack(glyph.w, glyph.h, glyph.x, glyph.y)) {
            Restart();
            if (!Pack(glyph.w, glyph.h, glyph.x, glyph.y)) glyph.w = glyph.h = 0;
        }
        if (glyph.w > 0) {
            pixels_.resize(static_cast<std::size_t>(glyph.w) * glyph.h);
            for (int y = 0; y < glyph.h; ++y)
                for (int x = 0; x < glyph.w; ++x)
                    pixels_[static_cast<std::size_t>(y) * glyph.w + x] =
                        pixels[(y0 + y) * surface->pitch + (x0 + x) * 4 + 3];
            glBindTexture(GL_TEXTURE_2D, atlas_);
            // Rows are packed tightly, glyph.w bytes each; the default alignment of 4 would skew
            // widths that are not a multiple of four.
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexSubImage2D(GL_TEXTURE_2D, 0, glyph.x, glyph.y, glyph.w, glyph.h, GL_RED, GL_UNSIGNED_BYTE,
                            pixels_.data());
        }
        glyph.left = static_cast<float>(x0);
        // Row 0 of the surface counts as the ascent's height above the baseline: with an ascent of
        // 40 and ink from row 12, the top is 28.
        glyph.top = face.ascent - static_cast<float>(y0);
    }
    SDL_FreeSurface(surface);
    return glyph;
}

// A miss uploads to the atlas and leaves it bound to GL_TEXTURE_2D, so callers cannot rely on
// their own binding across this call. The pointer holds until the next restart.
const GlyphCache::Glyph* GlyphCache::GetGlyph(Face* face, std::uint32_t codepoint) {
    if (!face) return nullptr;
    if (auto it = face->glyphs.find(codepoint); it != face->glyphs.end()) return &it->second;
    int minX = 0, maxX = 0, minY = 0, maxY = 0, advance = 0;
    // Checked before drawing, since Draw ignores a failed measurement. The failure is not cached,
    // so it is asked again each time.
    if (TTF_GlyphMetrics32(face->font, codepoint, &minX, &maxX, &minY, &maxY, &advance) != 0) return nullptr;
    // A restart while drawing empties every face's glyphs; this one is packed after it.
    Glyph glyph = Draw(*face, codepoint);
    return &face->glyphs.emplace(codepoint, glyph).first->second;
}

namespace {

struct Metrics {
    float minX = 0.0f, maxX = 0.0f, advance = 0.0f;
};

Metrics MetricsOf(_TTF_Font* font, std::uint32_t codepoint) {
    int minX = 0, maxX = 0, minY = 0, maxY = 0, advance = 0;
    if (TTF_GlyphMetrics32(font, codepoint, &minX, &maxX, &minY, &maxY, &advance) != 0) return {};
    return {static_cast<float>(minX), static_cast<float>(maxX), static_cast<float>(advance)};
}

float MeasuredWidth(_TTF_Font* font, const std::string& text) {
    int w = 0, h = 0;
    if (text.empty() || TTF_SizeUTF8(font, text.c_str(), &w, &h) != 0) return 0.0f;
    return static_cast<float>(w);
}

}  // namespace

// SDL2_ttf applies the font's kerning (its positioning table, not only a legacy kerning table)
// when it measures, but does not tell glyph places: a pair's kerning is what its measured width
// lacks against the width its two glyphs would take side by side. It is measured once on a
// large face of the font, where whole-pixel rounding is negligible, and scaled to each size.
float GlyphCache::PairKerning(Face& face, std::uint32_t a, std::uint32_t b) {
    // Pairs are cached on the reference face, so all sizes of a font share one measurement.
    Face* reference = face.reference ? face.reference : &face;
    const std::uint64_t key = (static_cast<std::uint64_t>(a) << 32) | b;
    auto it = reference->kerning.find(key);
    if (it == reference->kerning.end()) {
        const Metrics ma = MetricsOf(reference->font, a), mb = MetricsOf(reference->font, b);
        // Right edges of the second and first glyph, both counted from the first one's pen.
        const float second = ma.advance + std::max(mb.maxX, mb.advance);
        const float first = std::max(ma.maxX, ma.advance);
        float kerning = 0.0f;
        // When the first glyph reaches further right than the second, the measured width says
        // nothing about their distance, and the pair counts as unkerned.
        if (second >= first) {
            // Ink left of the pen widens the measured text, so it is added here too. With an
            // advance of 150, a second glyph 140 wide and no such ink, apart is 290; a measured
            // 270 gives a kerning of -20.
            const float apart = second - std::min({0.0f, ma.minX, ma.advance + mb.minX});
            kerning = MeasuredWidth(reference->font, Utf8(a) + Utf8(b)) - apart;
            // One pixel either way is the rounding of the measurement.
            if (std::fabs(kerning) <= 1.0f) kerning = 0.0f;
        }
        it = reference->kerning.emplace(key, kerning).first;
    }
    // A kerning of -20 at 256 pixels becomes -3.75 at 48.
    return it->second * static_cast<float>(face.pixelSize) / static_cast<float>(reference->pixelSize);
}

// The returned reference is good until the face's runs are cleared, which a later call with a new
// line can do. A null face gives a shared empty run.
const GlyphCache::Run& GlyphCache::Shape(Face* face, std::string_view line) {
    static const Run empty;
    if (!face) return empty;
    std::string key(line);
    if (auto it = face->runs.find(key); it != face->runs.end()) return it->second;
    if (face->runs.size() >= kMaxRunsPerFace) face->runs.clear();
    Run run;
    float pen = 0.0f;
    std::uint32_t previous = 0;
    // The loop has no step of its own; NextCodepoint moves i on.
    for (std::size_t i = 0; i < line.size();) {
        const std::uint32_t cp = NextCodepoint(line, i);
        if (previous) pen += MetricsOf(face->font, previous).advance + PairKerning(*face, previous, cp);
        run.glyphs.push_back({cp, pen});
        previous = cp;
    }
    // Measured over the whole line rather than taken from the pen, so it matches what SDL2_ttf
    // reports. It needs key, which the next statement moves away.
    run.width = MeasuredWidth(face->font, key);
    return face->runs.emplace(std::move(key), std::move(run)).first->second;
}

}  // namespace rt
