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
// or the same frame in one call, which on a window that keeps its last frame draws only what
// changed (SetScreenKept):
//
//   renderer.SetScreenKept(window.KeepsLastFrame());
//   renderer.DrawFrame(&scene, true);       // cameras, canvases, overlay
//   window.Present();
//
// One frame of a camera: its shadow map (the scene's light, fitted around what casts shadows
// within Light::shadowDistance of the camera), its clear, the opaque meshes (nearest first),
// the ground and sky when it clears to the sky, the transparent meshes from back to front, then
// the particles. Meshes are drawn when their node's layer is in the camera's culling mask and
// their bounds touch its view; each pass places its meshes into one batch (see MeshBatch.h).
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "runtime/Camera.h"
#include "runtime/MeshRenderer.h"
#include "runtime/gl/DamageTracker.h"
#include "runtime/gl/GlApi.h"
#include "runtime/gl/GroundPlan.h"
#include "runtime/gl/MeshBatch.h"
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
    // A whole frame onto the screen: the scene's cameras, its UI when `ui`, then the overlay.
    // While the screen is kept (SetScreenKept), only what changed since the last frame is
    // drawn again: render textures first, then everything that reaches the screen is entered
    // into the screen's damage tracker before anything is drawn, and the cameras, the UI and the
    // overlay are drawn within the damaged box alone (see DamageTracker.h).
    void DrawFrame(Scene* scene, bool ui);
    // Whether the screen's back buffer still holds the last frame after it is presented (see
    // Window::KeepsLastFrame); off, DrawFrame draws all of every frame.
    void SetScreenKept(bool kept);
    bool ScreenKept() const { return screenKept_; }
    // The box round what DrawFrame last drew on a kept screen (the whole screen otherwise), and
    // the pixels it drew (the boxes it drew may be apart within it).
    const PixelBox& LastDamage() const { return lastDamage_; }
    long long LastDrawnArea() const { return lastDrawnArea_; }
    // Text, panels and pictures for this frame, in screen pixels; drawn by FinishFrame.
    Overlay& GetOverlay() { return *overlay_; }
    // The drawer of the UI toolkit's canvases, made on first use.
    UiDrawer& Ui();
    // Draws the overlay over the screen and counts its calls into LastStats.
    void FinishFrame();
    // How many times a render texture has been drawn into (0: never, or not a render texture),
    // for a picture of it that must be drawn again when it changes.
    std::uint64_t TextureVersion(GLuint texture) const;

    // The screen as drawn so far (call before presenting), or a camera's texture.
    Picture ReadScreen() const;
    Picture ReadTexture(const RenderTexture& texture);
    // The GL texture of a render texture, for a UI that shows it (0 before its first frame).
    GLuint TextureOf(const RenderTexture& texture) const;
    // Frees the GL objects of a render texture that is going away (drawn again, it comes back).
    void ReleaseTexture(const RenderTexture& texture);

private:
    struct Bounds {
        Vec3 centre;
        float radius;
        Vec3 half;    // of the world-space box around the mesh
        float round;  // world radius of its curves, for its detail level
    };
    // A mesh to draw: which of this frame's placements, with which part of its shape's mesh (a
    // detail level, or the faces of a box that can face the camera).
    struct DrawItem {
        float depth;
        MeshShape shape;
        int part;
        std::uint32_t placement;
    };
    // A batch's buffers on the GPU.
    struct GpuBatch {
        GLuint vao = 0;
        GLuint vertices = 0;
        GLuint indices = 0;
    };
    struct Target;
    struct Lighting {
        Vec3 toLight;
        Vec3 color;
        bool shadows;
        float shadowStrength;
        int shadowResolution;
        float shadowDistance;
        Vec3 skyTop, skyHorizon, ground;
        float groundHeight;
        bool drawGround;
        Vec3 ambientSky, ambientGround;
        float fogStart, fogEnd;
    };
    struct ShadowView {
        Mat4 viewProjection;
        Mat4 textureMatrix;
        float texel;
        Vec3 travel;  // the way the light goes
    };
    // Where a placement's mesh is and how it takes part: drawn (in view), casting, or both.
    struct PieceInfo {
        Vec3 centre;
        Vec3 half;  // of the world-space box around the mesh
        MeshShape shape;
        int part;
        bool drawn;
        bool casts;
    };
    // What a camera sees this frame, gathered before anything is drawn.
    struct Gathered {
        std::vector<MeshPlacement> placements;
        std::vector<PieceInfo> pieces;   // of each placement
        std::vector<PixelBox> boxes;     // of each placement: where it is drawn (EnterPieces)
        std::vector<DrawItem> opaque, transparent, casters;
        std::vector<Bounds> casterBounds;                // of each of casters
        std::vector<const MeshRenderer*> casterMeshes;  // of each of casters
        std::vector<float> particles;                    // x, y, z, size, r, g, b, a per particle
        float lowestDrawn = 0.0f;  // world y of the lowest point of what this camera draws
        Vec4 planes[6];
        Mat4 viewProjection{1.0f};
        Vec3 eye{0.0f};
        Vec3 forward{0.0f, 0.0f, 1.0f};
        float pixelsPerUnit = 1.0f;  // at a view depth of 1 (at any depth when orthographic)
        bool orthographic = false;
        const Light* light = nullptr;
        bool lightDrawn = false;  // light is on a layer the camera draws
        const Environment* environment = nullptr;
        Lighting lighting{};
        ShadowView shadow{};
        bool shadowed = false;
        bool plannedGround = false;  // PrepareView's plan of the ground stands
    };

    void CreatePrograms();
    void CreateBatches();
    void CreateShadowMap(int size);
    void CreateShadowLayer(int index);
    // Gathers what the camera sees into g_; DrawGathered draws it, all of it or what touches
    // `damage` (in the camera's target).
    void Gather(Scene& scene, const Camera& camera);
    void DrawGathered(const Camera& camera, const PixelBox* damage);
    // DrawGathered in two: the shadow map and the ground's plan, once a frame; then the view,
    // once for each box drawn.
    void PrepareView(const Camera& camera);
    void DrawView(const Camera& camera, const PixelBox* damage);
    // Enters g_'s pieces into a tracker of the camera's target: the view as a whole (camera,
    // light, shadow map's view), each mesh where it is drawn and where its shadow can fall, the
    // particles. Works out g_.boxes, which drawing within a box needs.
    void EnterPieces(const Camera& camera, DamageTracker& tracker);
    PixelBox ScreenBox(const Camera& camera, const Vec3* points, int count) const;
    PixelBox ShadowBox(const Camera& camera, const PieceInfo& piece) const;
    void CollectDraws(const Node& node, const Camera& camera);
    void AddMesh(const MeshRenderer& mesh, const Node& node);
    void AddParticles(const ParticleEffect& effect);
    void SortDraws();
    Lighting CurrentLighting() const;
    bool FitShadow(const Camera& camera, const Lighting& lighting, ShadowView& out);
    void DrawShadowMap(const ShadowView& view);
    void CountStillFrames();
    // Into the whole map (within its clear border), or only `region` (texels) of it.
    void DrawCasters(GLuint framebuffer, const ShadowView& view, std::vector<DrawItem>& casters, bool clear,
                     const PixelBox* region);
    PixelBox TexelBox(const ShadowView& view, const Bounds& bounds) const;
    void BindTarget(const Camera& camera, const PixelBox* damage);
    void Clear(const Camera& camera, const Lighting& lighting, bool plannedGround);
    bool PlanGround(const Camera& camera, const Lighting& lighting, const ShadowView* shadow);
    // The ground's colour with `shadow` (0 to 1) of the direct light taken away, fog aside.
    static Vec3 GroundColor(const Lighting& lighting, float shadow);
    void SetMeshUniforms(const Camera& camera, const Mat4& viewProjection, const Lighting& lighting,
                         const ShadowView* shadow);
    // Places the items' meshes into the batch and draws them with the program in use.
    void DrawBatch(MeshBatch& batch, const GpuBatch& gpu, const std::vector<DrawItem>& items,
                   bool shadowPass);
    void DrawOpaque();
    void DrawGround(const Mat4& viewProjection, const Lighting& lighting, const ShadowView* shadow,
                    bool planned);
    void DrawSky(const Camera& camera, const Mat4& viewProjection, const Lighting& lighting);
    void DrawTransparent();
    void DrawParticles(const Camera& camera, const Mat4& viewProjection);
    void Upload(GLuint buffer, const void* data, std::size_t bytes);
    GLuint FramebufferOf(const RenderTexture& texture);

    ShaderProgram meshProgram_, groundProgram_, groundFogProgram_, shadowProgram_, skyProgram_,
        particleProgram_;
    struct MeshUniforms {
        GLint viewProjection, shadowMatrix, normalOffset, toLight, lightColor, ambientSky, ambientGround, eye,
            forward, shadowMap, shadowStrength, fogColor, fog;
    } mesh_{};
    struct GroundUniforms {
        GLint viewProjection, shadowMatrix, normalOffset, eye, forward, shadowMap, litColor, shadowColor,
            fogColor, fog;
    } ground_{}, groundFog_{};
    void DrawGroundTriangles(const ShaderProgram& program, const GroundUniforms& u,
                             const Mat4& viewProjection, const Lighting& lighting, const ShadowView* shadow,
                             GLint first, std::size_t count);
    GLint shadowViewProjection_ = -1;
    struct SkyUniforms {
        GLint inverseViewProjection, eye, skyTop, skyHorizon, below;
    } sky_{};
    struct ParticleUniforms {
        GLint viewProjection, right, up;
    } particleUniforms_{};

    std::vector<MeshGeometry> parts_[kMeshShapeCount];
    GpuBatch litGpu_, depthGpu_;
    GLuint particleBuffer_ = 0;
    GLuint cornerBuffer_ = 0;  // the unit square particles and the sky are drawn from
    GLuint particleVao_ = 0;
    GLuint skyVao_ = 0;
    GLuint groundVao_ = 0;
    GLuint groundBuffer_ = 0;
    // The shadow map: [0] what the receivers read while casters move, [1] the casters that
    // have kept still (drawn again only when that set or the light's view changes), read alone
    // when nothing moves.
    struct ShadowLayer {
        GLuint texture = 0;
        GLuint framebuffer = 0;
    };
    ShadowLayer shadowLayers_[2];
    GLuint shadowRead_ = 0;
    int shadowSize_ = 0;
    // What each layer holds, to redraw it only when that changed.
    std::uint64_t shadowHash_ = 0, stillHash_ = 0;
    bool shadowValid_ = false, stillValid_ = false;
    // Layer [0] holds the still casters' copy and last frame's moving ones, which were within
    // lastMoving_ (texels).
    bool moversOverStill_ = false;
    PixelBox lastMoving_;
    // The light-space box the map covers, kept while it fits what is needed.
    Vec3 windowLo_{0.0f}, windowHi_{0.0f}, windowLight_{0.0f};
    int windowResolution_ = 0;
    // Last frame's casters and how many frames each has kept its place.
    struct CasterRecord {
        const MeshRenderer* mesh;
        MeshPlacement placement;
        int still;
    };
    std::vector<CasterRecord> casterHistory_, casterRecords_;
    std::unordered_map<const MeshRenderer*, std::size_t> historyIndex_;
    std::vector<const MeshRenderer*> casterMeshes_;  // of each of casters_
    std::vector<DrawItem> stillCasters_, movingCasters_;

    std::unordered_map<const RenderTexture*, std::unique_ptr<Target>> targets_;
    std::unique_ptr<Overlay> overlay_;
    std::unique_ptr<UiDrawer> ui_;

    // The camera being gathered or drawn; the screen's cameras of a kept frame, each gathered
    // before any is drawn (lists kept to reuse their storage).
    Gathered g_;
    std::vector<Gathered> screenGathers_;
    std::vector<Camera*> frameCameras_, screenCameras_;
    MeshBatch litBatch_{true}, depthBatch_{false};
    const PixelBox* drawOnly_ = nullptr;  // while drawing a damaged box: the items touching it
    GroundPlan groundPlan_;
    std::vector<GroundFootprint> footprints_;
    std::vector<Vec3> groundVertices_;
    bool groundCoversAll_ = false;
    // The kept screen.
    bool screenKept_ = false;
    DamageTracker screenDamage_;
    PixelBox lastDamage_;
    long long lastDrawnArea_ = 0;
};

}  // namespace rt
