/*
 * Turns a scene's UI draw list into quads and draws them in batches. Commands are broken into
 * QuadSpecs, Emit appends these to the vertex stream, and Flush sends the stream when the texture,
 * the program or the stencil state has to change. Masks are counted in the stencil buffer, with
 * their quads kept on a stack so that they can be taken out again. With recording_ set, the same
 * path enters fingerprints and boxes into a DamageTracker and draws nothing. Prepare has to run
 * before DrawPrepared, which draws the list it left behind.
 */
#include "runtime/gl/UiDrawer.h"

#include <algorithm>
#include <cmath>

#include "runtime/Assets.h"
#include "runtime/Input.h"
#include "runtime/Log.h"
#include "runtime/Scene.h"
#include "runtime/gl/GlRenderer.h"
#include "runtime/gl/Picture.h"
#include "runtime/gl/Shaders.h"

namespace rt {

namespace {

// While a mask is written, fragments with less than half alpha are discarded and leave the stencil
// as it was.
constexpr float kStencilAlphaTest = 0.5f;
// Texts that scale or turn (a caption popping up) are drawn from a few glyph sizes, scaled,
// rather than from a new face in every frame of the animation.
constexpr float kAnimatedSizeStep = 1.12f;
constexpr int kSmallestScaledSize = 12;

// The point at fractions `f` of a parallelogram's sides (bottom-left origin).
Vec2 At(const ui::Quad& q, const Vec2& f) {
    // Corners 1 and 3 are the neighbours of corner 0, along x and y. Fractions outside 0 to 1 land
    // outside the quad, which ShadowQuad relies on.
    return q.corners[0] + (q.corners[1] - q.corners[0]) * f.x + (q.corners[3] - q.corners[0]) * f.y;
}

float Length(const Vec2& v) {
    return std::sqrt(v.x * v.x + v.y * v.y);
}

// A side of almost no length has no direction, and dividing by it would give useless axes.
Vec2 Direction(const Vec2& v, const Vec2& fallback) {
    const float length = Length(v);
    return length > 1e-6f ? v / length : fallback;
}

// The glyph size a text of `pixelSize` is drawn from.
int GlyphSize(float pixelSize, bool animated) {
    const int exact = std::max(1, static_cast<int>(std::lround(pixelSize)));
    if (!animated || exact <= kSmallestScaledSize) return exact;
    // Rounds to the nearest power of the step above the smallest size. At 25 pixels,
    // log(25/12)/log(1.12) is about 6.5, just under, so 6 steps: 12 × 1.12^6 = 23.7, a size of 24.
    // A text of 24 pixels gives 24 too, so both share one face.
    const float steps = std::round(std::log(pixelSize / kSmallestScaledSize) / std::log(kAnimatedSizeStep));
    return std::max(1,
                    static_cast<int>(std::lround(kSmallestScaledSize * std::pow(kAnimatedSizeStep, steps))));
}

// The x range [low, high] of a cell that lies within [from, to]; false when none does.
bool ClipRange(float& low, float& high, float from, float to) {
    // Narrows both ends in place, so a cell cut by the fill keeps its visible part. The margin
    // also drops cells without width, such as the column of a zero border.
    low = std::max(low, from);
    high = std::min(high, to);
    return high > low + 1e-6f;
}

// Needed because the blend state and the UI fragment program both expect premultiplied textures.
void Premultiply(Picture& picture) {
    for (std::size_t i = 0; i + 3 < picture.rgba.size(); i += 4) {
        const unsigned a = picture.rgba[i + 3];
        // Adding 127 rounds to the nearest value: 201 at alpha 128 gives 25855 / 255 = 101, where
        // plain division would give 100.
        for (std::size_t k = 0; k < 3; ++k)
            picture.rgba[i + k] = static_cast<std::uint8_t>((picture.rgba[i + k] * a + 127) / 255);
    }
}

// A quad covering this many pixels or more is drawn with the program of its mode alone.
constexpr float kOwnProgramPixels = 256.0f * 256.0f;

}  // namespace

// The area of the bounding box, so a turned quad counts for more than it covers. That affects the
// choice of program in Emit, not the picture.
float UiDrawer::QuadPixels(const QuadSpec& q) {
    Vec2 low = q.position[0], high = q.position[0];
    for (const Vec2& p : q.position) {
        low = glm::min(low, p);
        high = glm::max(high, p);
    }
    return (high.x - low.x) * (high.y - low.y);
}

UiDrawer::UiDrawer(GlRenderer& renderer) : renderer_(renderer), glyphs_(renderer.GetOverlay().Glyphs()) {
    // programs_ is indexed by quad mode, with further slots for the program of all modes and for
    // the plain colour.
    static_assert(std::tuple_size_v<decltype(programs_)> == kPlainColour + 1);
    static_assert(kAllModes == shaders::kUiModes);
    for (int index = 0; index <= kPlainColour; ++index) {
        // The slots and the shader's mode numbers differ at the end: slot 5 is the program of all
        // modes, which the shader calls -1, while the shader's own 5 is the plain colour.
        const int mode = index == kAllModes ? shaders::kUiAllModes
                         : index == kPlainColour ? shaders::kUiPlainColour
                                                 : index;
        const std::string fragment = shaders::UiFragmentSource(mode);
        ModeProgram& p = programs_[static_cast<std::size_t>(index)];
        p.program = ShaderProgram("ui", shaders::kUiVertex, fragment.c_str());
        p.screen = p.program.Uniform("u_screen");
        p.alphaTest = p.program.Uniform("u_alphaTest");
        p.program.Use();
        // A sampler uniform holds a texture unit and stays with its program, so setting it once is
        // enough; Flush binds to unit 0.
        SetUniform(p.program.Uniform("u_texture"), 0);
    }
    const std::uint32_t white = 0xFFFFFFFFu;
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, &white);
    // The default minifying filter reads mipmaps. This texture has none, and would count as
    // incomplete without this line.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenBuffers(1, &vertices_);
    glBindBuffer(GL_ARRAY_BUFFER, vertices_);
    struct Attribute {
        GLint size;
        std::size_t offset;
    };
    // The index in this array is the attribute's location in kUiVertex, so the order here and the
    // layout there have to change together.
    const Attribute attributes[] = {{2, offsetof(Vertex, position)}, {2, offsetof(Vertex, uv)},
                                    {2, offsetof(Vertex, local)},    {4, offsetof(Vertex, color)},
                                    {4, offsetof(Vertex, shape)},    {4, offsetof(Vertex, extra)},
                                    {4, offsetof(Vertex, outline)}};
    for (GLuint i = 0; i < std::size(attributes); ++i) {
        glEnableVertexAttribArray(i);
        glVertexAttribPointer(i, attributes[i].size, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<const void*>(attributes[i].offset));
    }
    glGenBuffers(1, &indices_);
    // The vertex array remembers this binding, which lets Flush fill and use the index buffer with
    // vao_ bound. It does not remember the GL_ARRAY_BUFFER binding, so Flush binds that one again.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices_);
    glBindVertexArray(0);
    stream_.reserve(4 * 512);
    scratch_.reserve(16);
}

// Deletes what this class generated; the glyph atlas and the render textures come from elsewhere.
// Pages that failed to load are stored as 0, which glDeleteTextures ignores.
UiDrawer::~UiDrawer() {
    for (auto& [page, texture] : pages_) glDeleteTextures(1, &texture);
    glDeleteTextures(1, &white_);
    glDeleteBuffers(1, &vertices_);
    glDeleteBuffers(1, &indices_);
    glDeleteVertexArrays(1, &vao_);
}

void UiDrawer::Draw(Scene& scene) {
    ui::BuildDrawList(scene, list_);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    Draw(list_, Screen::Width(), Screen::Height());
}

// Runs the whole drawing path with recording_ set, so that the recorded quads are the ones
// DrawPrepared will draw. Nothing reaches the screen, but page textures are loaded on the way, so
// a GL context is needed here too.
void UiDrawer::Prepare(Scene& scene, DamageTracker& tracker) {
    ui::BuildDrawList(scene, list_);
    recording_ = &tracker;
    Draw(list_, Screen::Width(), Screen::Height());
    recording_ = nullptr;
}

// Redraws the list of the last Prepare within the damaged box. A call to Draw(Scene&) in between
// would replace that list.
void UiDrawer::DrawPrepared(const PixelBox& damage) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Points at the caller's box, so it is cleared again before returning.
    scissor_ = &damage;
    Draw(list_, Screen::Width(), Screen::Height());
    scissor_ = nullptr;
}

void UiDrawer::Draw(const ui::DrawList& list, int width, int height) {
    stats_ = {};
    frameTextures_.clear();
    // Without a mask in the list, the stencil is neither cleared nor tested.
    const bool clips = list.Count(ui::DrawKind::PushClip) > 0;
    BeginFrame(width, height, clips);
    for (const ui::DrawCommand& c : list.commands) DrawCommand(c);
    EndFrame();
    stats_.textures = static_cast<int>(frameTextures_.size());
}

// Resets the batch and the clip stack, then sets the GL state that the quads share. While
// recording, it stops before the first GL call.
void UiDrawer::BeginFrame(int width, int height, bool clips) {
    screenSize_ = Vec2(static_cast<float>(width), static_cast<float>(height));
    alphaTest_ = 0.0f;
    clipStack_.clear();
    stream_.clear();
    bound_ = 0;
    if (recording_) return;
    glViewport(0, 0, width, height);
    if (scissor_) {
        // glScissor takes a corner and a size, hence the differences; x1 and y1 lie just outside
        // the box.
        glScissor(scissor_->x0, scissor_->y0, scissor_->x1 - scissor_->x0, scissor_->y1 - scissor_->y0);
        glEnable(GL_SCISSOR_TEST);
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // The source is not multiplied by its alpha again, since the fragment program puts out
    // premultiplied colours.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glBindVertexArray(vao_);
    if (clips) {
        // glClear obeys the stencil mask, so all bits have to be writable first. It obeys the
        // scissor as well: a partial redraw clears the damaged box alone.
        glStencilMask(0xFF);
        glClearStencil(0);
        glClear(GL_STENCIL_BUFFER_BIT);
        glEnable(GL_STENCIL_TEST);
        // The stencil holds the number of open masks that cover a pixel; with none open, drawing
        // passes where it is 0.
        glStencilFunc(GL_EQUAL, 0, 0xFF);
        glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    } else {
        glDisable(GL_STENCIL_TEST);
    }
}

void UiDrawer::EndFrame() {
    // Sends the last batch, which no later change of state would flush. While recording there is
    // nothing to send.
    Flush();
    if (recording_) return;
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

void UiDrawer::DrawCommand(const ui::DrawCommand& c) {
    switch (c.kind) {
        case ui::DrawKind::Image:
            DrawImage(c);
            break;
        case ui::DrawKind::RawImage:
            DrawRawImage(c);
            break;
        case ui::DrawKind::Text:
            DrawText(c);
            break;
        case ui::DrawKind::Particles:
            DrawParticles(c);
            break;
        case ui::DrawKind::PushClip:
            PushClip(c);
            break;
        case ui::DrawKind::PopClip:
            PopClip(c);
            break;
    }
}

void UiDrawer::DrawImage(const ui::DrawCommand& c) {
    scratch_.clear();
    // The shadow goes in first so that the shape is drawn over it.
    ShadowQuad(c, scratch_);
    ImageQuads(c, c.color, scratch_);
    for (const QuadSpec& q : scratch_) Emit(q);
}

// The soft shadow under a shape: the shape moved by the offset and grown by the blur.
void UiDrawer::ShadowQuad(const ui::DrawCommand& c, std::vector<QuadSpec>& out) {
    const ui::ShapeStyle& style = c.style;
    // An empty rectangle is left out here because its size is a divisor below.
    if (style.shadowColor.a <= 0.0f || c.localRect.size.x <= 0.0f || c.localRect.size.y <= 0.0f) return;
    const ui::Rect& r = c.localRect;
    const Vec2 pixels(Length(c.screenQuad.corners[1] - c.screenQuad.corners[0]),
                      Length(c.screenQuad.corners[3] - c.screenQuad.corners[0]));
    // Screen pixels for one local unit on each axis, taken from the lengths of the quad's sides,
    // so it holds for scaled and turned shapes.
    const Vec2 perUnit = pixels / r.size;
    const Vec2 centre = r.Center() + style.shadowOffset;
    // Twice the blur on each side: the fade ends one blur beyond the edge, so the quad does not
    // cut it off. A shape 100 wide with a blur of 8 gets a quad 132 wide.
    const Vec2 grow(std::max(style.shadowBlur, 0.0f) * 2.0f);
    QuadSpec q;
    for (int k = 0; k < 4; ++k) {
        // Corners run from bottom left to bottom right, top right and top left, the order the
        // index pattern in Flush expects.
        const Vec2 corner((k == 1 || k == 2) ? 1.0f : -1.0f, k >= 2 ? 1.0f : -1.0f);
        const Vec2 local = centre + corner * (r.size * 0.5f + grow);
        q.position[k] = At(c.screenQuad, (local - r.min) / r.size);
        q.local[k] = (local - centre) * perUnit;
    }
    // The size of the shape itself, not of the grown quad: the shader measures the fade from this
    // edge.
    q.halfSize = pixels * 0.5f;
    q.radius = style.cornerRadius * perUnit.y;
    q.blur = style.shadowBlur * perUnit.y;
    q.color = style.shadowColor;
    // The shadow fades along with its image.
    q.color.a *= c.color.a;
    q.mode = kShadow;
    out.push_back(q);
}

// Appends the quads of an image or of a mask; PushClip uses it too, so both have the same outline.
// An empty rectangle or a fill of zero appends nothing.
void UiDrawer::ImageQuads(const ui::DrawCommand& c, const Vec4& color, std::vector<QuadSpec>& out) {
    const ui::Rect& r = c.localRect;
    if (r.size.x <= 0.0f || r.size.y <= 0.0f) return;
    const Vec2 pixels(Length(c.screenQuad.corners[1] - c.screenQuad.corners[0]),
                      Length(c.screenQuad.corners[3] - c.screenQuad.corners[0]));
    const Vec2 perUnit = pixels / r.size;
    const ui::ShapeStyle& style = c.style;
    const bool styled = style.cornerRadius > 0.0f || style.outlineWidth > 0.0f;
    const ui::Sprite* sprite = c.sprite;
    GLuint texture = 0;
    if (sprite && !sprite->Procedural()) texture = PageTexture(sprite->page);
    // A procedural sprite and a page that could not be loaded both end up as plain colour.
    const bool picture = texture != 0;

    const float fill = std::clamp(c.fillAmount, 0.0f, 1.0f);
    // The visible part as a range of x fractions: a fill of 0.25 shows 0 to 0.25, or 0.75 to 1
    // from the right.
    const float fillLow = c.fillFromRight ? 1.0f - fill : 0.0f;
    const float fillHigh = c.fillFromRight ? 1.0f : fill;
    if (fillHigh <= fillLow) return;

    // Columns and rows as fractions of the rectangle, with their texture coordinates: a 3 × 3
    // grid for a sliced sprite, one cell otherwise.
    std::vector<float> xs{0.0f, 1.0f}, ys{0.0f, 1.0f}, us{0.0f, 0.0f}, vs{0.0f, 0.0f};
    if (picture) {
        us = {sprite->uvMin.x, sprite->uvMax.x};
        vs = {sprite->uvMax.y, sprite->uvMin.y};  // v runs down the page; rows go up
        const Vec4& b = sprite->border;           // left, bottom, right, top
        const bool sliced = (b.x + b.y + b.z + b.w) > 0.0f && !c.preserveAspect && sprite->pageSize.x > 0.0f;
        if (sliced) {
            // Borders shrink together when the rectangle is too small for both. With 20 on the
            // left and right and a width of 30, sx is 0.75: each takes 15, both cuts fall at 0.5,
            // and the middle column vanishes.
            const float sx = std::min(1.0f, r.size.x / std::max(b.x + b.z, 1e-3f));
            const float sy = std::min(1.0f, r.size.y / std::max(b.y + b.w, 1e-3f));
            const Vec2 page = sprite->pageSize;
            xs = {0.0f, b.x * sx / r.size.x, 1.0f - b.z * sx / r.size.x, 1.0f};
            ys = {0.0f, b.y * sy / r.size.y, 1.0f - b.w * sy / r.size.y, 1.0f};
            // The cuts in the texture use the full borders, without sx, so that a shrunken border
            // is squeezed rather than cropped.
            us = {sprite->uvMin.x, sprite->uvMin.x + b.x / page.x, sprite->uvMax.x - b.z / page.x,
                  sprite->uvMax.x};
            vs = {sprite->uvMax.y, sprite->uvMax.y - b.y / page.y, sprite->uvMin.y + b.w / page.y,
                  sprite->uvMin.y};
        }
    }
    for (std::size_t i = 0; i + 1 < xs.size(); ++i) {
        float x0 = xs[i], x1 = xs[i + 1];
        if (!ClipRange(x0, x1, fillLow, fillHigh)) continue;
        // Interpolates within the whole cell, not the clipped part, so a partial fill uncovers the
        // picture instead of squeezing it. In a single cell cut at 0.25, u stops a quarter of the
        // way across.
        const auto u = [&](float x) {
            const float t = (x - xs[i]) / std::max(xs[i + 1] - xs[i], 1e-6f);
            return us[i] + (us[i + 1] - us[i]) * t;
        };
        for (std::size_t j = 0; j + 1 < ys.size(); ++j) {
            const float y0 = ys[j], y1 = ys[j + 1];
            // Does for rows what ClipRange does for columns: a cell without height is dropped.
            if (y1 <= y0 + 1e-6f) continue;
            QuadSpec q;
            const Vec2 fractions[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
            for (int k = 0; k < 4; ++k) {
                q.position[k] = At(c.screenQuad, fractions[k]);
                // Measured from the centre of the whole rectangle, as halfSize is, so that the
                // cells of a sliced sprite share one rounded outline.
                q.local[k] = (fractions[k] - Vec2(0.5f)) * pixels;
                // The exact comparison holds because the fractions are copies of y0 and y1.
                q.uv[k] = {u(fractions[k].x), fractions[k].y == y0 ? vs[j] : vs[j + 1]};
            }
            q.color = color;
            q.texture = texture;
            q.halfSize = pixels * 0.5f;
            q.radius = style.cornerRadius * perUnit.y;
            q.outlineWidth = style.outlineWidth * perUnit.y;
            q.outlineColor = style.outlineColor;
            q.mode = styled ? kShape : kTextured;  // a plain rectangle needs no distances
            out.push_back(q);
        }
    }
}

void UiDrawer::DrawRawImage(const ui::DrawCommand& c) {
    // A render texture takes precedence over a plain texture handle.
    const GLuint texture = c.renderTexture ? renderer_.TextureOf(*c.renderTexture) : c.texture;
    if (!texture) return;
    QuadSpec q;
    const ui::Rect& uv = c.uvRect;
    // Here v grows upwards with the corners, while for sprite pages it runs down.
    const Vec2 uvs[4] = {
        uv.min, {uv.min.x + uv.size.x, uv.min.y}, uv.min + uv.size, {uv.min.x, uv.min.y + uv.size.y}};
    for (int k = 0; k < 4; ++k) {
        q.position[k] = c.screenQuad.corners[k];
        q.uv[k] = uvs[k];
    }
    q.color = c.color;
    q.texture = texture;
    q.mode = kTextured;
    Emit(q);
}

// Places each line's glyphs along the axes of the text's quad, so that turned text turns with it.
// A missing font, a missing face or a size under half a pixel draws nothing.
void UiDrawer::DrawText(const ui::DrawCommand& c) {
    const std::string file = FontFile(c.font);
    if (file.empty() || c.pixelSize < 0.5f) return;
    const Vec2 ux = Direction(c.screenQuad.corners[1] - c.screenQuad.corners[0], {1.0f, 0.0f});
    const Vec2 uy = Direction(c.screenQuad.corners[3] - c.screenQuad.corners[0], {0.0f, 1.0f});
    const bool upright = std::fabs(ux.y) < 1e-4f && ux.x > 0.0f && std::fabs(uy.x) < 1e-4f;
    // Text that is turned or scaled counts as animated: it takes a stepped glyph size and is not
    // snapped to whole pixels.
    const bool animated = !upright || std::fabs(c.scale - 1.0f) > 1e-3f;
    const int size = GlyphSize(c.pixelSize, animated);
    GlyphCache::Face* face = glyphs_.GetFace(file, size);
    if (!face) return;
    // Makes up for the stepped size: 25-pixel text from 24-pixel glyphs is scaled by 25/24. Still
    // text is drawn at its rounded size, without scaling.
    const float scale = animated ? c.pixelSize / static_cast<float>(size) : 1.0f;
    constexpr float inv = 1.0f / GlyphCache::kAtlasSize;
    const GLuint atlas = glyphs_.Texture();

    for (const ui::DrawTextLine& line : c.lines) {
        Vec2 origin = line.screenOrigin;
        if (!animated) origin = glm::round(origin);
        for (const GlyphCache::Placed& placed : glyphs_.Shape(face, line.text).glyphs) {
            const GlyphCache::Glyph* g = glyphs_.GetGlyph(face, placed.codepoint);
            // A glyph without a bitmap, such as a space, needs no quad; its advance is already in
            // the pen positions.
            if (!g || g->w <= 0) continue;
            // Upright text keeps its glyphs on whole pixels, as they were drawn.
            const float pen = animated ? placed.pen : std::round(placed.pen);
            const float x0 = (pen + g->left) * scale, x1 = x0 + g->w * scale;
            // top is measured up from the baseline, so the quad hangs down from y1.
            const float y1 = g->top * scale, y0 = y1 - g->h * scale;
            QuadSpec q;
            q.position = {origin + ux * x0 + uy * y0, origin + ux * x1 + uy * y0, origin + ux * x1 + uy * y1,
                          origin + ux * x0 + uy * y1};
            const float u0 = g->x * inv, u1 = (g->x + g->w) * inv;
            const float vTop = g->y * inv, vBottom = (g->y + g->h) * inv;
            // Atlas rows run downwards, so the bottom corners take the larger v.
            q.uv = {Vec2(u0, vBottom), Vec2(u1, vBottom), Vec2(u1, vTop), Vec2(u0, vTop)};
            q.color = c.color;
            q.texture = atlas;
            q.mode = kGlyph;
            Emit(q);
        }
    }
}

void UiDrawer::DrawParticles(const ui::DrawCommand& c) {
    const ui::Sprite* sprite = c.sprite;
    const GLuint texture = sprite && !sprite->Procedural() ? PageTexture(sprite->page) : 0;
    for (const ui::DrawParticle& p : c.particles) {
        const float half = p.screenSize * 0.5f;
        // Particles without size or opacity would not show, so they cost no quad.
        if (half <= 0.0f || p.color.a <= 0.0f) continue;
        const float angle = p.rotation * kDeg2Rad;
        const Vec2 ux(std::cos(angle), std::sin(angle));
        // ux turned by a quarter, so the square stays square at any angle.
        const Vec2 uy(-ux.y, ux.x);
        QuadSpec q;
        const Vec2 signs[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (int k = 0; k < 4; ++k) {
            q.position[k] = p.screenPosition + (ux * signs[k].x + uy * signs[k].y) * half;
            q.local[k] = signs[k] * half;
        }
        if (texture) {
            q.uv = {Vec2(sprite->uvMin.x, sprite->uvMax.y), Vec2(sprite->uvMax.x, sprite->uvMax.y),
                    Vec2(sprite->uvMax.x, sprite->uvMin.y), Vec2(sprite->uvMin.x, sprite->uvMin.y)};
            q.texture = texture;
            q.mode = kTextured;
        } else {
            // Without a picture, the shader draws a soft round dot from local and halfSize.
            q.halfSize = Vec2(half);
            q.mode = kDot;
        }
        q.color = p.color;
        Emit(q);
    }
}

// Opens a mask: its shape raises the stencil by one inside the masks already open, and what
// follows is drawn there.
void UiDrawer::PushClip(const ui::DrawCommand& c) {
    std::vector<QuadSpec> quads;
    ui::DrawCommand shape = c;
    // A Rect clip is the bare rectangle; other kinds keep the sprite and the rounded corners.
    if (c.clip == ui::ClipKind::Rect) {
        shape.sprite = nullptr;
        shape.style = {};
    }
    shape.style.shadowColor = Vec4(0.0f);
    // A partly filled image still masks with its whole shape.
    shape.fillAmount = 1.0f;
    // Opaque white leaves the alpha of the picture and the shape to decide what passes the alpha
    // test.
    ImageQuads(shape, Vec4(1.0f), quads);
    // Taken before the push: the first mask turns 0 into 1, and one nested in it turns 1 into 2.
    const int depth = static_cast<int>(clipStack_.size());
    WriteStencil(quads, GL_INCR, depth);
    // Kept so that PopClip can lower the very same pixels; a pixel left too high would fail the
    // later stencil tests.
    clipStack_.push_back(std::move(quads));
    ++stats_.clips;
}

void UiDrawer::PopClip(const ui::DrawCommand&) {
    // A pop without a matching push is ignored.
    if (clipStack_.empty()) return;
    const std::vector<QuadSpec> quads = std::move(clipStack_.back());
    clipStack_.pop_back();
    // The stack is already shorter, hence the + 1. Closing the second of two masks leaves a size
    // of 1, so pixels at 2 go down to 1.
    WriteStencil(quads, GL_DECR, static_cast<int>(clipStack_.size()) + 1);
}

// Adds the mask's shape to (or takes it from) the stencil where it covers the open masks, then
// draws on only where every open mask lets through.
void UiDrawer::WriteStencil(const std::vector<QuadSpec>& quads, GLenum op, int compareTo) {
    if (recording_) {
        // The tag keeps masks apart from drawn quads, which have 0, and a push from its pop: the
        // outermost mask is entered with 1 and then with -2.
        for (const QuadSpec& q : quads) Enter(q, op == GL_INCR ? 1 + compareTo : -1 - compareTo);
        return;
    }
    // Quads still queued belong to the old stencil state and have to be drawn under it.
    Flush();
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    // A pixel that has been changed no longer equals compareTo, so overlapping quads of one mask
    // count once.
    glStencilFunc(GL_EQUAL, compareTo, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, op);
    alphaTest_ = kStencilAlphaTest;
    const int quadsBefore = stats_.quads;
    for (const QuadSpec& q : quads) Emit(q);
    // Mask quads are left out of the count of drawn quads.
    stats_.quads = quadsBefore;
    // Sends the mask while its state is still set; the lines below restore normal drawing.
    Flush();
    alphaTest_ = 0.0f;
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glStencilFunc(GL_EQUAL, op == GL_INCR ? compareTo + 1 : compareTo - 1, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
}

// Makes the texture that of the current batch. Quads without a texture fit into any batch, since
// the shader ignores the picture for them, so a batch that has none yet takes the new texture
// without a flush.
void UiDrawer::Use(GLuint texture) {
    if (!texture || texture == bound_) return;
    if (bound_) Flush();
    bound_ = texture;
    if (std::find(frameTextures_.begin(), frameTextures_.end(), texture) == frameTextures_.end())
        frameTextures_.push_back(texture);
}

// Mixes in whatever can change the look of the quad, so that an unchanged quad gives the same
// fingerprint in the next frame. A field added to QuadSpec that affects drawing has to be mixed in
// here as well.
void UiDrawer::Enter(const QuadSpec& q, int tag) {
    Fingerprint f;
    for (int k = 0; k < 4; ++k) f.Mix(q.position[k]).Mix(q.uv[k]).Mix(q.local[k]);
    f.Mix(q.color).Mix(q.halfSize).Mix(q.radius).Mix(q.mode).Mix(q.outlineWidth).Mix(q.blur);
    f.Mix(q.outlineColor).Mix(q.texture).Mix(tag).Mix(clipStack_.size());
    // A picture whose texture is drawn again (a 3D view) or whose glyphs moved in their atlas.
    f.Mix(renderer_.TextureVersion(q.texture));
    if (q.texture && q.texture == glyphs_.Texture()) f.Mix(glyphs_.Generation());
    float x0 = q.position[0].x, y0 = q.position[0].y, x1 = x0, y1 = y0;
    for (const Vec2& p : q.position) {
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    // Rounds outwards and adds two pixels on each side: an x range of 10.3 to 20.6 becomes 8 to
    // 23.
    recording_->Add(f.Value(), {static_cast<int>(std::floor(x0)) - 2, static_cast<int>(std::floor(y0)) - 2,
                                static_cast<int>(std::ceil(x1)) + 2, static_cast<int>(std::ceil(y1)) + 2});
}

// Queues one quad, or enters it when recording. Flushes for the program and the texture come
// before the vertices are added, as the quad would otherwise go out with the previous batch.
void UiDrawer::Emit(const QuadSpec& q) {
    if (recording_) {
        Enter(q, 0);
        return;
    }
    int program = kAllModes;
    // Small quads share the program of all modes, so that a change of mode does not split the
    // batch. A 1920 × 1080 dim without a texture covers over two million pixels, far above 65536,
    // and gets the plain colour program.
    if (QuadPixels(q) >= kOwnProgramPixels) program = q.mode == kTextured && !q.texture ? kPlainColour : q.mode;
    if (program != queuedProgram_) {
        // Flush draws with queuedProgram_, so it has to run before the new value is stored.
        Flush();
        queuedProgram_ = program;
    }
    Use(q.texture);
    const float textured = q.texture ? 1.0f : 0.0f;
    for (int k = 0; k < 4; ++k) {
        Vertex& v = stream_.emplace_back();
        v.position[0] = q.position[k].x;
        v.position[1] = q.position[k].y;
        v.uv[0] = q.uv[k].x;
        v.uv[1] = q.uv[k].y;
        v.local[0] = q.local[k].x;
        v.local[1] = q.local[k].y;
        // Values that hold for the whole quad are repeated in all four vertices.
        for (int i = 0; i < 4; ++i) {
            v.color[i] = q.color[i];
            v.outline[i] = q.outlineColor[i];
        }
        v.shape[0] = q.halfSize.x;
        v.shape[1] = q.halfSize.y;
        v.shape[2] = q.radius;
        v.shape[3] = static_cast<float>(q.mode);
        v.extra[0] = q.outlineWidth;
        v.extra[1] = q.blur;
        v.extra[2] = textured;
        v.extra[3] = 0.0f;
    }
    ++stats_.quads;
}

// Draws the queued quads in one call and starts an empty batch; with nothing queued it just resets
// the batch.
void UiDrawer::Flush() {
    if (recording_ || stream_.empty()) {
        stream_.clear();
        bound_ = 0;
        return;
    }
    const std::size_t quads = stream_.size() / 4;
    glBindBuffer(GL_ARRAY_BUFFER, vertices_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(stream_.size() * sizeof(Vertex)), stream_.data(),
                 GL_STREAM_DRAW);
    // The index pattern is the same for any batch, so the buffer is refilled when it has to grow
    // and at no other time. It at least doubles: with room for 3 quads, a batch of 4 makes room
    // for 6.
    if (quads > indexCapacity_) {
        indexCapacity_ = std::max(quads, indexCapacity_ * 2);
        std::vector<GLuint> indices;
        indices.reserve(indexCapacity_ * 6);
        for (GLuint i = 0; i < indexCapacity_; ++i)
            for (GLuint k : {0u, 1u, 2u, 0u, 2u, 3u}) indices.push_back(i * 4 + k);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(GLuint)),
                     indices.data(), GL_STATIC_DRAW);
    }
    const ModeProgram& p = programs_[static_cast<std::size_t>(queuedProgram_)];
    p.program.Use();
    // Each program keeps its own uniform values, so the screen size and the alpha test are set for
    // the one in use.
    SetUniform(p.screen, screenSize_);
    SetUniform(p.alphaTest, alphaTest_);
    glActiveTexture(GL_TEXTURE0);
    // Bound here rather than in Use, since loading a page binds its own texture in between. A
    // batch without a picture samples the white pixel.
    glBindTexture(GL_TEXTURE_2D, bound_ ? bound_ : white_);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(quads * 6), GL_UNSIGNED_INT, nullptr);
    ++stats_.drawCalls;
    stream_.clear();
    bound_ = 0;
}

// Loads a sprite page on first use. A failure is kept as 0, so the error is logged once and the
// file is not tried again.
GLuint UiDrawer::PageTexture(const std::string& page) {
    if (auto it = pages_.find(page); it != pages_.end()) return it->second;
    GLuint texture = 0;
    std::string error;
    std::string file;
    try {
        file = Assets::ResolveText(page);
    } catch (const AssetError& e) {
        error = e.what();
    }
    Picture picture;
    if (error.empty()) {
        if (file.empty())
            error = "not found under the asset root " + Assets::Root();
        else
            picture = Picture::ReadPng(file, &error);
    }
    if (!picture.Empty()) {
        // Done before the upload so that linear filtering blends premultiplied texels and
        // transparent ones add no colour at the edges.
        Premultiply(picture);
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, picture.width, picture.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     picture.rgba.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        // Clamping keeps the opposite edge of the page from bleeding in when filtering at the
        // border.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    } else {
        Log::Error("sprite page \"" + page + "\" cannot be read: " + error);
    }
    pages_.emplace(page, texture);
    return texture;
}

// Resolves a font once and keeps the answer, even an empty one: a missing font is logged once and
// DrawText then skips its texts.
std::string UiDrawer::FontFile(const std::string& font) {
    if (auto it = fontFiles_.find(font); it != fontFiles_.end()) return it->second;
    std::string file;
    try {
        file = Assets::ResolveText(font);
    } catch (const AssetError&) {
    }
    if (file.empty()) Log::Error("font \"" + font + "\" not found under the asset root " + Assets::Root());
    fontFiles_.emplace(font, file);
    return file;
}

}  // namespace rt
