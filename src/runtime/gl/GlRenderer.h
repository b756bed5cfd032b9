#pragma once
// The OpenGL ES 3.0 renderer. Needs a current context (an SdlWindow makes one).
//
//   rt::GlRenderer renderer;              // compiles its programs; throws RenderError
//   renderer.RenderScene(scene);          // every camera of the scene, by depth
//   renderer.Ui().Draw(scene);            // then every canvas of the scene (runtime/gl/UiDrawer.h)
//   renderer.Overlay().DrawText("Level 3", {360, 1200}, style);   // screen pixels
//   renderer.FinishFrame();               // the overlay onto the screen
//   rt::Picture shot = renderer.ReadScreen();   // before the window presents
//   window.Present();
//
// One frame of a camera: its shadow map (the scene's light, fitted around what casts shadows
// within Light::shadowDistance of the camera), its clear, the opaque meshes (one instanced
// draw per shape, nearest first), the ground and sky when it clears to the sky, the transparent
// meshes from back to front, then the particles. Meshes are drawn when their node's layer is in
// the camera's culling mask and their bounds touch its view.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "runtime/Camera.h"
#include "runtime/MeshRenderer.h"
#include "runtime/gl/GlApi.h"
#include "runtime/gl/Overlay.h"
#include "runtime/gl/Picture.h"
#include "runtime/gl/PrimitiveMeshes.h"
#include "runtime/gl/ShaderProgram.h"

namespace rt {

class Node;
class Light;
class Environment;
class ParticleEffect;
class UiDrawer;

struct GlRendererOptions {
    // Font for the overlay, a path on disk; empty: the UI's "Fonts/LeagueSpartan-Bold.otf" of the asset root.
    std::string fontPath;
};

class GlRenderer final : public Renderer {
public:
    explicit GlRenderer(const GlRendererOptions& options = {});
    ~GlRenderer() override;
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    void Render(Scene& scene, const Camera& camera) override;
    // Text, panels and pictures for this frame, in screen pixels; drawn by FinishFrame.
    Overlay& GetOverlay() { return *overlay_; }
    // The drawer of the UI toolkit's canvases, made on first use.
    UiDrawer& Ui();
    // Draws the overlay over the screen and counts its calls into LastStats.
    void FinishFrame();

    // The screen as drawn so far (call before presenting), or a camera's texture.
    Picture ReadScreen() const;
    Picture ReadTexture(const RenderTexture& texture);
    // The GL texture of a render texture, for a UI that shows it (0 before its first frame).
    GLuint TextureOf(const RenderTexture& texture) const;
    // Frees the GL objects of a render texture that is going away (drawn again, it comes back).
    void ReleaseTexture(const RenderTexture& texture);

private:
    struct Instance {
        float model[12];
        float normal[12];
        float sizeRadius[4];
        float color[4];
    };
    struct Bounds {
        Vec3 centre;
        float radius;
    };
    struct ShapeBatch {
        std::vector<Instance> opaque;
        std::vector<float> depth;  // view depth of each opaque instance, for the front-to-back order
        std::vector<Instance> casters;
        std::vector<Bounds> casterBounds;
    };
    struct TransparentItem {
        float depth;
        MeshShape shape;
        Instance instance;
    };
    struct GpuMesh {
        GLuint vao = 0;
        GLuint vertices = 0;
        GLuint indices = 0;
        GLsizei indexCount = 0;
    };
    struct Target;
    struct Lighting;
    struct ShadowView;

    void CreatePrograms();
    void CreateMeshes();
    void CreateShadowMap(int size);
    void CollectDraws(const Node& node, const Camera& camera);
    void AddMesh(const MeshRenderer& mesh, const Node& node);
    void AddParticles(const ParticleEffect& effect);
    void SortOpaque();
    Lighting CurrentLighting() const;
    bool FitShadow(const Camera& camera, const Lighting& lighting, ShadowView& out) const;
    void DrawShadowMap(const ShadowView& view);
    void BindTarget(const Camera& camera);
    void Clear(const Camera& camera, const Lighting& lighting);
    void SetMeshUniforms(const Camera& camera, const Mat4& viewProjection, const Lighting& lighting,
                         const ShadowView* shadow);
    void DrawInstances(MeshShape shape, const Instance* instances, std::size_t count, bool shadowPass);
    void DrawOpaque();
    void DrawGround(const Mat4& viewProjection, const Lighting& lighting, const ShadowView* shadow);
    void DrawSky(const Camera& camera, const Mat4& viewProjection, const Lighting& lighting);
    void DrawTransparent();
    void DrawParticles(const Camera& camera, const Mat4& viewProjection);
    void Upload(GLuint buffer, const void* data, std::size_t bytes);
    GLuint FramebufferOf(const RenderTexture& texture);

    ShaderProgram meshProgram_, groundProgram_, shadowProgram_, skyProgram_, particleProgram_;
    struct MeshUniforms {
        GLint viewProjection, shadowMatrix, normalOffset, toLight, lightColor, ambientSky, ambientGround, eye,
            forward, shadowMap, shadowStrength, fogColor, fog;
    } mesh_{};
    struct GroundUniforms {
        GLint viewProjection, shadowMatrix, normalOffset, eye, forward, toLight, shadowMap, litColor,
            shadowColor, fogColor, fog;
    } ground_{};
    GLint shadowViewProjection_ = -1;
    struct SkyUniforms {
        GLint inverseViewProjection, eye, skyTop, skyHorizon, below;
    } sky_{};
    struct ParticleUniforms {
        GLint viewProjection, right, up;
    } particleUniforms_{};

    GpuMesh meshes_[kMeshShapeCount];
    GLuint instanceBuffer_ = 0;
    GLuint particleBuffer_ = 0;
    GLuint cornerBuffer_ = 0;  // the unit square particles and the sky are drawn from
    GLuint particleVao_ = 0;
    GLuint skyVao_ = 0;
    GLuint shadowTexture_ = 0;
    GLuint shadowFramebuffer_ = 0;
    int shadowSize_ = 0;
    // What the shadow map holds, to redraw it only when a caster or the light's view changed.
    std::uint64_t shadowHash_ = 0;
    bool shadowValid_ = false;

    std::unordered_map<const RenderTexture*, std::unique_ptr<Target>> targets_;
    std::unique_ptr<Overlay> overlay_;
    std::unique_ptr<UiDrawer> ui_;

    // Per-frame lists, kept to reuse their storage.
    ShapeBatch batches_[kMeshShapeCount];
    std::vector<TransparentItem> transparent_;
    std::vector<float> particles_;  // x, y, z, size, r, g, b, a per particle
    std::vector<std::pair<float, std::size_t>> order_;
    std::vector<Instance> scratch_;
    // What CollectDraws is gathering for.
    Vec4 planes_[6];
    Vec3 eye_{0.0f};
    Vec3 forward_{0.0f, 0.0f, 1.0f};
    const Light* light_ = nullptr;
    bool lightDrawn_ = false;  // light_ is on a layer the camera draws
    const Environment* environment_ = nullptr;
};

}  // namespace rt
