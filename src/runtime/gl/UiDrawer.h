#pragma once
// Draws the UI toolkit's draw list (runtime/ui/DrawList.h) over the frame with OpenGL ES:
// sprites cut from the atlases' PNG pages (9-sliced by their borders), procedural shapes
// (rounded corners, outlines, soft shadows), horizontal fills, render textures on raw images,
// text runs from a glyph cache, rect and sprite masks (through the stencil buffer) and UI
// particles, in the list's order. Canvases come after the 3D cameras, so a page's 3D view (a
// camera drawing into a render texture, shown by a RawImage) sits wherever its raw image is in
// the page: between its background and its buttons.
//
//   rt::GlRenderer renderer;
//   for (;;) {                            // one frame
//       renderer.RenderScene(scene);      // the 3D cameras
//       renderer.Ui().Draw(scene);        // every canvas of the scene, in sort order
//       renderer.FinishFrame();           // the diagnostic overlay on top
//       window.Present();
//   }
//
// Batching: quads go into one vertex stream; a draw call is made only when a mask begins or
// ends, when a quad needs another texture than the one bound (quads without a picture go with
// any), when it is drawn another way (a picture, a glyph, a rounded shape, a soft shadow, a
// dot) when it is large (see kOwnProgramPixels), or at the end. A software renderer runs every
// branch of a shader on every pixel: a large quad gets the program of its mode alone, which keeps
// a full-screen dim or a panel cheap there, while small ones share the program for every mode. A
// HUD of shapes and text costs one call, a picture of another page one more.
//
// Colours of the draw list are straight; the drawer blends premultiplied colour, so sprite
// pages are premultiplied when they are loaded and render textures already are. A sprite page
// or font that cannot be read is reported once; its images then draw as plain shapes and its
// texts not at all.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "runtime/Math.h"
#include "runtime/gl/DamageTracker.h"
#include "runtime/gl/GlApi.h"
#include "runtime/gl/GlyphCache.h"
#include "runtime/gl/ShaderProgram.h"
#include "runtime/ui/DrawList.h"

namespace rt {

class GlRenderer;
class Scene;

struct UiDrawStats {
    int drawCalls = 0;  // stencil writes included
    int quads = 0;      // colour quads drawn (shadows, glyphs and particles count one each)
    int clips = 0;      // masks applied
    int textures = 0;   // distinct textures sampled
};

class UiDrawer {
public:
    // `renderer` answers for the textures of render textures and lends its glyph cache; the
    // drawer goes before it.
    explicit UiDrawer(GlRenderer& renderer);
    ~UiDrawer();
    UiDrawer(const UiDrawer&) = delete;
    UiDrawer& operator=(const UiDrawer&) = delete;

    // Lays out the scene's canvases (and, in the application's active scene, its persistent
    // scene's) and draws them onto the screen.
    void Draw(Scene& scene);
    // Draws a list onto the bound framebuffer of `width` x `height` pixels.
    void Draw(const ui::DrawList& list, int width, int height);
    // For a kept screen: lays out the canvases as Draw does and enters every quad (and mask)
    // into the screen's tracker, drawing nothing; DrawPrepared then draws that list within the
    // damaged box. A quad is known by all it draws with (its corners, colours, shape, texture,
    // the masks open around it); quads that only trade places in the drawing order are not told
    // apart.
    void Prepare(Scene& scene, DamageTracker& tracker);
    void DrawPrepared(const PixelBox& damage);

    const UiDrawStats& LastStats() const { return stats_; }
    const ui::DrawList& LastList() const { return list_; }
    // The renderer's glyph cache, which the overlay's text shares.
    GlyphCache& Glyphs() { return glyphs_; }

private:
    struct Vertex {
        float position[2];
        float uv[2];
        float local[2];
        float color[4];
        float shape[4];  // half width, half height (pixels), corner radius, mode
        float extra[4];  // outline width, blur, textured (0 or 1), unused
        float outline[4];
    };
    // One quad's corners (bottom-left, bottom-right, top-right, top-left) and what it draws.
    struct QuadSpec {
        std::array<Vec2, 4> position{};
        std::array<Vec2, 4> uv{};
        std::array<Vec2, 4> local{};
        Vec4 color{1.0f};
        Vec2 halfSize{0.0f};
        float radius = 0.0f;
        int mode = 0;
        float outlineWidth = 0.0f;
        float blur = 0.0f;
        Vec4 outlineColor{0.0f};
        GLuint texture = 0;  // 0: white
    };
    enum Mode : int { kTextured = 0, kGlyph = 1, kShape = 2, kShadow = 3, kDot = 4 };
    static constexpr int kAllModes = 5;     // the index of the program for every mode
    static constexpr int kPlainColour = 6;  // and of the one for a colour with no picture

    void DrawCommand(const ui::DrawCommand& c);
    void DrawImage(const ui::DrawCommand& c);
    void DrawRawImage(const ui::DrawCommand& c);
    void DrawText(const ui::DrawCommand& c);
    void DrawParticles(const ui::DrawCommand& c);
    void PushClip(const ui::DrawCommand& c);
    void PopClip(const ui::DrawCommand& c);
    // The quads that make the image's shape (its shadow excluded), in screen pixels.
    void ImageQuads(const ui::DrawCommand& c, const Vec4& color, std::vector<QuadSpec>& out);
    void ShadowQuad(const ui::DrawCommand& c, std::vector<QuadSpec>& out);

    void Emit(const QuadSpec& q);
    void Enter(const QuadSpec& q, int tag);
    static float QuadPixels(const QuadSpec& q);
    // Binds `texture` for the quads that follow, drawing what was queued with another first.
    void Use(GLuint texture);
    void Flush();
    void BeginFrame(int width, int height, bool clips);
    void EndFrame();
    void WriteStencil(const std::vector<QuadSpec>& quads, GLenum op, int compareTo);

    GLuint PageTexture(const std::string& page);
    std::string FontFile(const std::string& font);

    GlRenderer& renderer_;
    GlyphCache& glyphs_;
    // A program for every mode (small quads, batched together whatever they draw) and one for
    // each mode alone (large quads); the quads queued share one program and one texture.
    struct ModeProgram {
        ShaderProgram program;
        GLint screen = -1;
        GLint alphaTest = -1;
    };
    std::array<ModeProgram, 7> programs_;
    int queuedProgram_ = kAllModes;
    Vec2 screenSize_{0.0f};
    float alphaTest_ = 0.0f;
    GLuint vao_ = 0;
    GLuint vertices_ = 0;
    GLuint indices_ = 0;
    std::size_t indexCapacity_ = 0;  // quads the index buffer covers

    std::vector<Vertex> stream_;
    GLuint bound_ = 0;  // the texture of the quads queued (0: none yet)
    GLuint white_ = 0;  // bound when a call has no picture at all
    std::vector<GLuint> frameTextures_;
    // The quads of each open mask, to take it out of the stencil again.
    std::vector<std::vector<QuadSpec>> clipStack_;
    std::vector<QuadSpec> scratch_;

    std::map<std::string, GLuint> pages_;
    std::map<std::string, std::string> fontFiles_;
    ui::DrawList list_;
    UiDrawStats stats_;
    DamageTracker* recording_ = nullptr;  // while preparing: the tracker quads go to, not GL
    const PixelBox* scissor_ = nullptr;   // while drawing a prepared list: the damaged box
};

}  // namespace rt
