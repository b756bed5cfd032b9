/*
 * Draws scenes through OpenGL ES, each camera in three stages that must run in order. Gather walks
 * the node tree and sorts it into lists of placements, casters and particles; PrepareView brings
 * the shadow map up to date and plans the ground; DrawView paints meshes, ground, sky and blended
 * pieces, once whole or once for each damage box. DrawFrame gathers all the screen's cameras
 * first, so that a DamageTracker can compare the frame with the last one before a pixel changes.
 * Shadow layers and render targets persist between frames, and a current GL context is assumed
 * throughout.
 */
#include "runtime/gl/GlRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>

#include "runtime/Assets.h"
#include "runtime/Environment.h"
#include "runtime/Input.h"
#include "runtime/Light.h"
#include "runtime/Node.h"
#include "runtime/ParticleEffect.h"
#include "runtime/Scene.h"
#include "runtime/gl/Shaders.h"
#include "runtime/gl/UiDrawer.h"

namespace rt {

namespace {

// Side of the square of ground in world units. Half of it, 200, is the reach given to the ground
// plan and the half side of the fallback square round the eye.
constexpr float kGroundExtent = 400.0f;
// Unit 0 stays the active one, so code that binds a texture without choosing a unit, as
// FramebufferOf does, leaves the shadow map bound.
constexpr int kShadowUnit = 1;
// At 0.999 a mesh writes depth and may cast a shadow; at 0.99 it is blended, sorted far to near,
// and casts none.
constexpr float kOpaqueAlpha = 0.999f;
// Position, size, then colour. AddParticles writes this order, and CreateBatches and EnterPieces
// step through it, so all three change together.
constexpr std::size_t kParticleFloats = 8;

const char* const kDefaultFont = "Fonts/LeagueSpartan-Bold.otf";

// The six planes (inside: dot(n, p) + d >= 0) of a view-projection's frustum.
void FrustumPlanes(const Mat4& m, Vec4 planes[6]) {
    // glm stores columns, so m[c][r] picks row r. In clip space a visible point has -w <= x, y, z
    // <= w, and each bound is row 3 plus or minus another row: x >= -w becomes dot(row3 + row0, p)
    // >= 0.
    const Vec4 row0(m[0][0], m[1][0], m[2][0], m[3][0]);
    const Vec4 row1(m[0][1], m[1][1], m[2][1], m[3][1]);
    const Vec4 row2(m[0][2], m[1][2], m[2][2], m[3][2]);
    const Vec4 row3(m[0][3], m[1][3], m[2][3], m[3][3]);
    planes[0] = row3 + row0;
    planes[1] = row3 - row0;
    planes[2] = row3 + row1;
    planes[3] = row3 - row1;
    planes[4] = row3 + row2;
    planes[5] = row3 - row2;
    // Unit normals make the plane value a distance in world units, which SphereInside compares
    // with a radius. The floor avoids dividing by zero.
    for (int i = 0; i < 6; ++i) planes[i] /= std::max(glm::length(Vec3(planes[i])), 1e-12f);
}

// Rejects a sphere only when it lies wholly behind one plane. One near a corner of the frustum may
// pass though it is out of sight, which costs a needless draw but loses nothing visible.
bool SphereInside(const Vec4 planes[6], const Vec3& centre, float radius) {
    for (int i = 0; i < 6; ++i)
        if (glm::dot(Vec3(planes[i]), centre) + planes[i].w < -radius) return false;
    return true;
}

// Writes three rows of four floats with the translation last in each (out[3], out[7], out[11]).
// The fourth row is dropped, so the matrix has to be affine.
void Rows(const Mat4& m, float out[12]) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) out[r * 4 + c] = m[c][r];
}

// Light space: x and y across the light, z along it.
struct LightBasis {
    Vec3 right, up, forward;
    explicit LightBasis(const Vec3& direction) : forward(glm::normalize(direction)) {
        // The cross product shrinks to nothing when the light runs along the reference axis, so a
        // steep light uses z instead. Straight down, forward (0, -1, 0) gives right (1, 0, 0) and
        // up (0, 0, 1).
        const Vec3 reference = std::abs(forward.y) > 0.99f ? Vec3(0.0f, 0.0f, 1.0f) : Vec3(0.0f, 1.0f, 0.0f);
        right = glm::normalize(glm::cross(reference, forward));
        up = glm::cross(forward, right);
    }
    Vec3 ToLight(const Vec3& p) const { return {glm::dot(right, p), glm::dot(up, p), glm::dot(forward, p)}; }
    // The same rotation as ToLight, with the axes as rows and no translation, so bounds measured
    // with ToLight can go straight into FitShadow's orthographic projection.
    Mat4 View() const {
        Mat4 v(1.0f);
        for (int c = 0; c < 3; ++c) {
            v[c][0] = right[c];
            v[c][1] = up[c];
            v[c][2] = forward[c];
        }
        return v;
    }
};

// The eight corners of the camera's view between two distances, in world space.
void FrustumSlice(const Camera& camera, float nearDistance, float farDistance, Vec3 corners[8]) {
    const Node& node = camera.GetNode();
    const Quat rotation = node.Rotation();
    const Vec3 eye = node.Position();
    const float aspect = camera.Aspect();
    for (int i = 0; i < 8; ++i) {
        const float z = (i & 4) ? farDistance : nearDistance;
        float halfY = camera.orthographic ? camera.orthographicSize
                                          : z * std::tan(camera.fieldOfView * 0.5f * kDeg2Rad);
        const float halfX = halfY * aspect;
        const Vec3 local((i & 1) ? halfX : -halfX, (i & 2) ? halfY : -halfY, z);
        corners[i] = eye + rotation * local;
    }
}

// World radius of the curves of a mesh whose box spans `extent` in the world: what its detail
// level is chosen by.
float RoundRadius(const MeshRenderer& mesh, const Vec3& extent, const glm::mat3& linear) {
    switch (mesh.shape) {
        case MeshShape::Cylinder:
        case MeshShape::Cone:
        case MeshShape::Capsule:
        case MeshShape::Torus:
            return 0.5f * std::max(extent.x, extent.z);
        case MeshShape::Sphere:
            return 0.5f * std::max({extent.x, extent.y, extent.z});
        case MeshShape::RoundedBox:
            return mesh.EffectiveRadius() *
                   std::max({glm::length(linear[0]), glm::length(linear[1]), glm::length(linear[2])});
        default:
            return 0.0f;
    }
}

// The part of a mesh's shape with the faces turned toward a point (`isPoint`: beyond the face's
// plane) or along a direction: a box's faces and a cylinder's or cone's caps (the others are
// whole at their detail level), for a mesh given by its placement (its normal matrix is the
// transposed inverse of its model matrix).
int PartToward(MeshShape shape, int detail, const MeshPlacement& placement, const Vec3& toward,
               bool isPoint) {
    if (shape != MeshShape::Box && shape != MeshShape::Cylinder && shape != MeshShape::Cone) return detail;
    int side[3];
    for (int u = 0; u < 3; ++u) {
        // The u-th coordinate of `toward` in the mesh's own frame.
        const float* n = placement.normal;
        // The normal matrix is the transposed inverse, so its column u is row u of the inverse,
        // and this product takes the vector into the mesh's frame. The shine kept at normal[3] is
        // not read.
        const float a = n[u] * toward.x + n[4 + u] * toward.y + n[8 + u] * toward.z;
        const float plane = isPoint ? 0.5f * placement.sizeRadius[u] : 0.0f;
        // For a point, the face planes sit half the size from the centre: with size 2, a local x
        // of 3 shows the +x face, -3 the -x face and 0.5 neither. For a direction the sign alone
        // decides.
        side[u] = a > plane ? 1 : a < -plane ? -1 : 0;
    }
    return shape == MeshShape::Box ? BoxFaceSet(side[0], side[1], side[2]) : CapPart(shape, detail, side[1]);
}

// Whether any corner of the view looks above the horizon; a camera looking down at the ground
// has no sky to draw.
bool SeesSky(const Camera& camera) {
    if (camera.orthographic) return true;
    const float tanY = std::tan(camera.fieldOfView * 0.5f * kDeg2Rad);
    const float tanX = tanY * camera.Aspect();
    const Quat rotation = camera.GetNode().Rotation();
    // If all four corner rays point below the horizon, every ray between them does too. The margin
    // of 0.01 counts a view that just misses the horizon as seeing it.
    for (int i = 0; i < 4; ++i) {
        const Vec3 corner = rotation * Vec3((i & 1) ? tanX : -tanX, (i & 2) ? tanY : -tanY, 1.0f);
        if (glm::normalize(corner).y > -0.01f) return true;
    }
    return false;
}

}  // namespace

struct GlRenderer::Target {
    GLuint framebuffer = 0;
    GLuint color = 0;
    GLuint depth = 0;
    int width = 0;
    int height = 0;
    // DrawView raises it after each pass and TextureVersion hands it out, so new contents can be
    // noticed although the GL name stays the same.
    std::uint64_t version = 0;  // frames drawn into it
};

// Needs a current GL context, since programs, buffers and the first shadow map are made at once.
// The triangles of each shape are built here too, and DrawBatch later picks them by shape and
// part.
GlRenderer::GlRenderer(const GlRendererOptions& options) {
    CreatePrograms();
    CreateBatches();
    CreateShadowMap(1024);
    const std::string font =
        options.fontPath.empty() ? Assets::Root() + "/" + kDefaultFont : options.fontPath;
    overlay_ = std::make_unique<Overlay>(font);
    for (int s = 0; s < kMeshShapeCount; ++s) parts_[s] = BuildShapeParts(static_cast<MeshShape>(s));
    g_.placements.reserve(1024);
    g_.opaque.reserve(1024);
    g_.casters.reserve(1024);
    g_.casterBounds.reserve(1024);
    g_.transparent.reserve(128);
    g_.particles.reserve(4096);
}

GlRenderer::~GlRenderer() {
    // The UI drawer was given this renderer, so it goes while the targets and buffers still exist.
    // The context must still be current for the deletions; GL ignores a name of zero, as for a
    // shadow layer that was never made.
    ui_.reset();
    overlay_.reset();
    for (auto& [texture, target] : targets_) {
        glDeleteFramebuffers(1, &target->framebuffer);
        glDeleteTextures(1, &target->color);
        glDeleteRenderbuffers(1, &target->depth);
    }
    const GLuint buffers[] = {litGpu_.vertices, litGpu_.indices, depthGpu_.vertices, depthGpu_.indices,
                              particleBuffer_,  cornerBuffer_,   groundBuffer_};
    glDeleteBuffers(7, buffers);
    const GLuint arrays[] = {litGpu_.vao, depthGpu_.vao, particleVao_, skyVao_, groundVao_};
    glDeleteVertexArrays(5, arrays);
    for (const ShadowLayer& layer : shadowLayers_) {
        glDeleteTextures(1, &layer.texture);
        glDeleteFramebuffers(1, &layer.framebuffer);
    }
}

void GlRenderer::CreatePrograms() {
    meshProgram_ = ShaderProgram("mesh", shaders::kMeshVertex, shaders::kMeshFragment);
    const ShaderProgram& m = meshProgram_;
    // These lists are filled by position, so their order has to follow the fields of the uniform
    // structs. A swapped pair would still compile and send a value to the wrong uniform.
    mesh_ = {m.Uniform("u_viewProjection"),
             m.Uniform("u_shadowMatrix"),
             m.Uniform("u_normalOffset"),
             m.Uniform("u_toLight"),
             m.Uniform("u_lightColor"),
             m.Uniform("u_ambientSky"),
             m.Uniform("u_ambientGround"),
             m.Uniform("u_eye"),
             m.Uniform("u_forward"),
             m.Uniform("u_shadowMap"),
             m.Uniform("u_shadowStrength"),
             m.Uniform("u_fogColor"),
             m.Uniform("u_fog")};
    // Locations belong to one linked program, so each ground program gets its own set, and
    // DrawGroundTriangles can run either with the same code.
    const auto groundUniforms = [](const ShaderProgram& g) {
        return GroundUniforms{g.Uniform("u_viewProjection"), g.Uniform("u_shadowMatrix"),
                              g.Uniform("u_normalOffset"),   g.Uniform("u_eye"),
                              g.Uniform("u_forward"),        g.Uniform("u_shadowMap"),
                              g.Uniform("u_litColor"),       g.Uniform("u_shadowColor"),
                              g.Uniform("u_fogColor"),       g.Uniform("u_fog")};
    };
    groundProgram_ = ShaderProgram("ground", shaders::kGroundVertex, shaders::kGroundFragment);
    ground_ = groundUniforms(groundProgram_);
    groundFogProgram_ = ShaderProgram("ground fog", shaders::kGroundVertex, shaders::kGroundFogFragment);
    groundFog_ = groundUniforms(groundFogProgram_);
    shadowProgram_ = ShaderProgram("shadow", shaders::kShadowVertex, shaders::kShadowFragment);
    shadowViewProjection_ = shadowProgram_.Uniform("u_lightViewProjection");
    skyProgram_ = ShaderProgram("sky", shaders::kSkyVertex, shaders::kSkyFragment);
    sky_ = {skyProgram_.Uniform("u_inverseViewProjection"), skyProgram_.Uniform("u_eye"),
            skyProgram_.Uniform("u_skyTop"), skyProgram_.Uniform("u_skyHorizon"),
            skyProgram_.Uniform("u_below")};
    particleProgram_ = ShaderProgram("particle", shaders::kParticleVertex, shaders::kParticleFragment);
    particleUniforms_ = {particleProgram_.Uniform("u_viewProjection"), particleProgram_.Uniform("u_right"),
                         particleProgram_.Uniform("u_up")};
}

void GlRenderer::CreateBatches() {
    // The index buffer binding is recorded in the vertex array bound at the time, hence the array
    // comes first. The vertex buffer stays bound for the attribute pointers set next.
    const auto create = [](GpuBatch& gpu) {
        glGenVertexArrays(1, &gpu.vao);
        glBindVertexArray(gpu.vao);
        glGenBuffers(1, &gpu.vertices);
        glGenBuffers(1, &gpu.indices);
        glBindBuffer(GL_ARRAY_BUFFER, gpu.vertices);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.indices);
    };
    create(litGpu_);
    const auto field = [](std::size_t offset) { return reinterpret_cast<const void*>(offset); };
    glEnableVertexAttribArray(shaders::kPositionShine);
    // Position and shine are the four floats at the start of LitVertex. Refilling the buffer with
    // glBufferData keeps its name, so these pointers are set once and stay valid.
    glVertexAttribPointer(shaders::kPositionShine, 4, GL_FLOAT, GL_FALSE, sizeof(LitVertex), nullptr);
    glEnableVertexAttribArray(shaders::kNormal);
    glVertexAttribPointer(shaders::kNormal, 3, GL_FLOAT, GL_FALSE, sizeof(LitVertex),
                          field(offsetof(LitVertex, normal)));
    glEnableVertexAttribArray(shaders::kColor);
    glVertexAttribPointer(shaders::kColor, 4, GL_FLOAT, GL_FALSE, sizeof(LitVertex),
                          field(offsetof(LitVertex, color)));
    create(depthGpu_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 3 * sizeof(float), nullptr);

    // A unit square for particles and a triangle covering the screen for the sky.
    const float corners[] = {-1, -1, 1, -1, -1, 1, 1, 1, -1, -1, 3, -1, -1, 3};
    glGenBuffers(1, &cornerBuffer_);
    glGenBuffers(1, &particleBuffer_);
    glGenVertexArrays(1, &particleVao_);
    glBindVertexArray(particleVao_);
    glBindBuffer(GL_ARRAY_BUFFER, cornerBuffer_);
    glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, particleBuffer_);
    // Attributes 2 and 3 take four floats each: position and size at byte 0, colour at byte 16.
    // The divisor moves them on once per instance, while the corner in attribute 0 moves on per
    // vertex.
    for (int a = 2; a <= 3; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
        glVertexAttribPointer(a, 4, GL_FLOAT, GL_FALSE, kParticleFloats * sizeof(float),
                              reinterpret_cast<const void*>((a - 2) * 4 * sizeof(float)));
    }
    glGenVertexArrays(1, &skyVao_);
    glBindVertexArray(skyVao_);
    glBindBuffer(GL_ARRAY_BUFFER, cornerBuffer_);
    glEnableVertexAttribArray(0);
    // Skips the square's four corners, eight floats or 32 bytes. The triangle (-1, -1), (3, -1),
    // (-1, 3) passes exactly through (1, 1), so it covers the whole viewport.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, reinterpret_cast<const void*>(8 * sizeof(float)));
    glGenBuffers(1, &groundBuffer_);
    glGenVertexArrays(1, &groundVao_);
    glBindVertexArray(groundVao_);
    glBindBuffer(GL_ARRAY_BUFFER, groundBuffer_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vec3), nullptr);
    glBindVertexArray(0);
}

// New storage has no contents, so the flags void every earlier hash and the next DrawShadowMap
// redraws. Layer 0 is made if need be, while layer 1 is resized only if it already exists.
void GlRenderer::CreateShadowMap(int size) {
    if (size == shadowSize_) return;
    shadowValid_ = stillValid_ = moversOverStill_ = false;
    shadowSize_ = size;
    for (int i = 0; i < 2; ++i)
        if (shadowLayers_[i].texture) CreateShadowLayer(i);
    if (!shadowLayers_[0].texture) CreateShadowLayer(0);
    shadowRead_ = shadowLayers_[0].texture;
}

// The still casters' layer is made the first time some casters keep still while others move.
void GlRenderer::CreateShadowLayer(int index) {
    ShadowLayer& layer = shadowLayers_[index];
    if (!layer.texture) glGenTextures(1, &layer.texture);
    if (!layer.framebuffer) glGenFramebuffers(1, &layer.framebuffer);
    glActiveTexture(GL_TEXTURE0 + kShadowUnit);
    glBindTexture(GL_TEXTURE_2D, layer.texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, shadowSize_, shadowSize_, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Comparison makes a lookup return how much of the sample is lit rather than a depth. ES 3.0
    // also requires it before a depth texture may be filtered linearly.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glActiveTexture(GL_TEXTURE0);
    glBindFramebuffer(GL_FRAMEBUFFER, layer.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, layer.texture, 0);
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    // Unbound before the status is judged, so the exception leaves the default framebuffer bound.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (status != GL_FRAMEBUFFER_COMPLETE) throw RenderError("the shadow map framebuffer is incomplete");
}

namespace {

// The camera's viewport, in whole pixels of its target.
PixelBox ViewBox(const Camera& camera) {
    const Vec4 rect = camera.PixelRect();
    return {static_cast<int>(std::floor(rect.x)), static_cast<int>(std::floor(rect.y)),
            static_cast<int>(std::ceil(rect.x + rect.z)), static_cast<int>(std::ceil(rect.y + rect.w))};
}

// The eight corners of the box centre ± half.
void BoxCorners(const Vec3& centre, const Vec3& half, Vec3 out[8]) {
    for (int i = 0; i < 8; ++i)
        out[i] = centre + half * Vec3(i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f, i & 4 ? 1.0f : -1.0f);
}

// A box turned inside out becomes a scissor of no size, which draws nothing; a negative size would
// be a GL error and leave the old scissor in place. The caller has to disable the test afterwards.
void ScissorTo(const PixelBox& box) {
    glScissor(box.x0, box.y0, std::max(box.x1 - box.x0, 0), std::max(box.y1 - box.y0, 0));
    glEnable(GL_SCISSOR_TEST);
}

}  // namespace

// Redraws the whole viewport in one go. DrawFrame uses it for cameras with a render texture and
// runs the stages apart for those of the screen.
void GlRenderer::Render(Scene& scene, const Camera& camera) {
    Gather(scene, camera);
    DrawGathered(camera, nullptr);
}

// Order matters: AddMesh culls against the planes, CurrentLighting needs the light that
// CollectDraws finds, and FitShadow needs both the lighting and the caster bounds.
void GlRenderer::Gather(Scene& scene, const Camera& camera) {
    g_.viewProjection = camera.ProjectionMatrix() * camera.ViewMatrix();
    FrustumPlanes(g_.viewProjection, g_.planes);
    g_.eye = camera.GetNode().Position();
    g_.forward = camera.GetNode().Rotation() * Vec3(0.0f, 0.0f, 1.0f);
    g_.orthographic = camera.orthographic;
    const float viewHeight = camera.PixelRect().w;
    // Pixels that one world unit spans, for a perspective view at distance 1. A height of 1080 and
    // a field of view of 60 degrees give 1080 / (2 * 0.577), about 935.
    g_.pixelsPerUnit = camera.orthographic
                           ? viewHeight / (2.0f * std::max(camera.orthographicSize, 1e-6f))
                           : viewHeight / (2.0f * std::tan(camera.fieldOfView * 0.5f * kDeg2Rad));
    g_.light = nullptr;
    g_.lightDrawn = false;
    g_.environment = nullptr;
    g_.placements.clear();
    g_.pieces.clear();
    g_.boxes.clear();
    g_.opaque.clear();
    g_.casters.clear();
    g_.casterBounds.clear();
    g_.casterMeshes.clear();
    g_.transparent.clear();
    g_.particles.clear();
    g_.lowestDrawn = 1e30f;
    CollectDraws(scene.Root(), camera);
    SortDraws();
    g_.lighting = CurrentLighting();
    g_.shadow = ShadowView{};
    g_.shadowed = g_.lighting.shadows && FitShadow(camera, g_.lighting, g_.shadow);
}

void GlRenderer::DrawGathered(const Camera& camera, const PixelBox* damage) {
    PrepareView(camera);
    DrawView(camera, damage);
}

// Holds the work that does not depend on a damage box, so DrawFrame runs it once for a camera and
// DrawView once for each box. It resets the counters, which is why DrawFrame adds them up camera
// by camera.
void GlRenderer::PrepareView(const Camera& camera) {
    stats_ = RenderStats{};
    stats_.cameras = 1;
    const Lighting& lighting = g_.lighting;
    const ShadowView* shadow = g_.shadowed ? &g_.shadow : nullptr;
    if (shadow) {
        // The size comes first, because changing it throws the old contents away. DrawShadowMap
        // also drops tiny casters from the lists, so PlanGround, which follows, makes no
        // footprints for them.
        CreateShadowMap(lighting.shadowResolution);
        DrawShadowMap(g_.shadow);
    }
    g_.plannedGround = camera.clearFlags == CameraClearFlags::Sky && lighting.drawGround &&
                       PlanGround(camera, lighting, shadow);
}

// Opaque meshes come first, then ground and sky in what they leave, then everything blended over
// the result. A damage box narrows both the scissor and, through drawOnly_, the meshes sent.
void GlRenderer::DrawView(const Camera& camera, const PixelBox* damage) {
    const Lighting& lighting = g_.lighting;
    const ShadowView* shadow = g_.shadowed ? &g_.shadow : nullptr;
    const bool sky = camera.clearFlags == CameraClearFlags::Sky;
    const bool plannedGround = g_.plannedGround;
    BindTarget(camera, damage);
    Clear(camera, lighting, plannedGround);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
    glDisable(GL_BLEND);

    drawOnly_ = damage;
    meshProgram_.Use();
    SetMeshUniforms(camera, g_.viewProjection, lighting, shadow);
    DrawOpaque();
    if (sky) {
        // With a planned ground, Clear has already painted the ground's own colour, so the sky is
        // left out. It is drawn when there is no ground, or when the fallback square leaves some
        // horizon in view.
        if (lighting.drawGround) DrawGround(g_.viewProjection, lighting, shadow, plannedGround);
        if (!lighting.drawGround || (!plannedGround && SeesSky(camera)))
            DrawSky(camera, g_.viewProjection, lighting);
    }
    DrawTransparent();
    DrawParticles(camera, g_.viewProjection);
    drawOnly_ = nullptr;
    glDisable(GL_SCISSOR_TEST);
    glBindVertexArray(0);
    if (camera.targetTexture)
        if (auto it = targets_.find(camera.targetTexture.get()); it != targets_.end()) ++it->second->version;
}

// Projects the points, divides by w and scales to the viewport: with a width of 800 from x 0, an
// ndc x of 0.5 lands on pixel 600. The box round them is padded, rounded outward and cut to the
// view.
PixelBox GlRenderer::ScreenBox(const Camera& camera, const Vec3* points, int count) const {
    const Vec4 rect = camera.PixelRect();
    const PixelBox whole = ViewBox(camera);
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (int i = 0; i < count; ++i) {
        const Vec4 clip = g_.viewProjection * Vec4(points[i], 1.0f);
        // A point behind the eye projects nowhere sensible: the whole view may hold it.
        if (clip.w <= 1e-4f) return whole;
        const float x = rect.x + (clip.x / clip.w * 0.5f + 0.5f) * rect.z;
        const float y = rect.y + (clip.y / clip.w * 0.5f + 0.5f) * rect.w;
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
    }
    if (count == 0) return {};
    // Two pixels round it: the rasteriser's rounding and the filtering of edges stay inside.
    constexpr float kPad = 2.0f;
    // A point just in front of the eye can land very far out, and converting a float beyond the
    // range of int is undefined, so values are clamped first.
    const auto clampTo = [](float v) { return static_cast<int>(std::clamp(v, -1e6f, 1e6f)); };
    PixelBox box{clampTo(std::floor(x0 - kPad)), clampTo(std::floor(y0 - kPad)), clampTo(std::ceil(x1 + kPad)),
                 clampTo(std::ceil(y1 + kPad))};
    return box.Cut(whole);
}

// A caster darkens only what lies between it and the ground along the light: its box, widened
// by the texels the shadow map's filter and the receivers' offset reach, and that box pushed
// down the light onto the ground.
PixelBox GlRenderer::ShadowBox(const Camera& camera, const PieceInfo& piece) const {
    const Lighting& lighting = g_.lighting;
    const Vec3 down = -lighting.toLight;
    if (!g_.shadowed || lighting.shadowStrength <= 0.0f) return {};
    const PixelBox whole = ViewBox(camera);
    // A light that is level or comes from below would push the corners endlessly far, so its
    // shadows may be anywhere in the view.
    if (down.y > -1e-3f) return whole;
    Vec3 points[16];
    BoxCorners(piece.centre, piece.half + Vec3(4.0f * g_.shadow.texel), points);
    for (int i = 0; i < 8; ++i) {
        // With the light running along (0.6, -0.8, 0), a corner 4 above the ground travels 4 / 0.8
        // = 5 and moves by (3, -4, 0). Corners already below the ground stay where they are.
        const float above = std::max(points[i].y - lighting.groundHeight, 0.0f);
        points[8 + i] = points[i] + down * (above / -down.y);
    }
    return ScreenBox(camera, points, 16);
}

// Fills g_.boxes at the same indices as the placements, for DrawBatch to test against the damage
// box. It has to follow Gather, which clears them, and come before the gather is swapped away.
void GlRenderer::EnterPieces(const Camera& camera, DamageTracker& tracker) {
    g_.boxes.clear();
    for (const PieceInfo& piece : g_.pieces) {
        Vec3 corners[8];
        BoxCorners(piece.centre, piece.half, corners);
        // A caster out of view gets an empty box, which touches nothing; its shadow is still
        // entered below.
        g_.boxes.push_back(piece.drawn ? ScreenBox(camera, corners, 8) : PixelBox{});
    }
    const Vec4 rect = camera.PixelRect();
    const PixelBox whole = ViewBox(camera);
    const Lighting& l = g_.lighting;
    Fingerprint view;
    // One piece over the whole viewport holds what can alter any pixel, so a moved camera or
    // changed fog redraws all of it. A new setting that shows in the picture has to be mixed in
    // here, or its change goes unnoticed.
    view.Mix(g_.viewProjection).Mix(rect).Mix(camera.TargetSize()).Mix(camera.clearFlags).Mix(camera.backgroundColor);
    view.Mix(l.toLight).Mix(l.color).Mix(l.shadows).Mix(l.shadowStrength).Mix(l.shadowResolution);
    view.Mix(l.skyTop).Mix(l.skyHorizon).Mix(l.ground).Mix(l.groundHeight).Mix(l.drawGround);
    view.Mix(l.ambientSky).Mix(l.ambientGround).Mix(l.fogStart).Mix(l.fogEnd).Mix(g_.shadowed);
    // FitShadow holds on to its window while it can, so a caster that moves a little need not
    // change this matrix and damage the whole view.
    if (g_.shadowed) view.Mix(g_.shadow.viewProjection);
    // Whether the ground must write depth everywhere (see PlanGround).
    view.Mix(g_.lowestDrawn < l.groundHeight);
    tracker.Add(view.Value(), whole);
    for (std::size_t i = 0; i < g_.placements.size(); ++i) {
        const PieceInfo& piece = g_.pieces[i];
        Fingerprint f;
        // The -1 tells a caster out of view from the same one in view. The box takes in the shadow
        // too, since a caster that moves changes the ground where its shadow was and where it is
        // now.
        f.Mix(g_.placements[i]).Mix(piece.shape).Mix(piece.drawn ? piece.part : -1).Mix(piece.casts);
        PixelBox box = g_.boxes[i];
        if (piece.casts) box.Add(ShadowBox(camera, piece));
        tracker.Add(f.Value(), box);
    }
    if (!g_.particles.empty()) {
        // All particles together are one piece, so a single one that moves redraws the box round
        // the whole lot, as it was and as it is.
        Fingerprint f;
        f.Mix(g_.particles.data(), g_.particles.size() * sizeof(float));
        PixelBox box;
        for (std::size_t i = 0; i < g_.particles.size(); i += kParticleFloats) {
            const Vec3 centre(g_.particles[i], g_.particles[i + 1], g_.particles[i + 2]);
            const float r = 0.5f * g_.particles[i + 3];
            Vec3 corners[8];
            BoxCorners(centre, Vec3(r), corners);
            box.Add(ScreenBox(camera, corners, 8));
        }
        tracker.Add(f.Value(), box);
    }
}

// An inactive node hides its whole subtree. A layer the camera does not draw hides only that
// node's own meshes and effects; its children are judged by their own layers, and its light and
// environment still count.
void GlRenderer::CollectDraws(const Node& node, const Camera& camera) {
    if (!node.ActiveSelf()) return;
    const bool drawn = camera.DrawsLayer(node.Layer());
    for (std::size_t i = 0; i < node.ComponentCount(); ++i) {
        const Component* component = node.GetComponentAt(i);
        if (!component->Enabled()) continue;
        if (auto* mesh = dynamic_cast<const MeshRenderer*>(component)) {
            if (drawn) AddMesh(*mesh, node);
        } else if (auto* effect = dynamic_cast<const ParticleEffect*>(component)) {
            if (drawn && effect->IsPlaying()) AddParticles(*effect);
        } else if (auto* light = dynamic_cast<const Light*>(component)) {
            // A light on a layer the camera draws (a page's 3D view brings its own) goes first.
            if (!g_.light || (drawn && !g_.lightDrawn)) {
                // The first light found stands until one on a drawn layer replaces it; after that
                // no other does. The first enabled environment wins outright.
                g_.light = light;
                g_.lightDrawn = drawn;
            }
        } else if (auto* environment = dynamic_cast<const Environment*>(component)) {
            if (!g_.environment) g_.environment = environment;
        }
    }
    // Visiting children in order keeps the casters in the same order from frame to frame, which
    // gives CountStillFrames its quick match.
    for (std::size_t i = 0; i < node.ChildCount(); ++i) CollectDraws(*node.Child(i), camera);
}

// Makes one placement and one piece at the same index, then lists the mesh as a caster, as drawn,
// or both. An opaque caster out of view is kept because its shadow may still fall into view.
void GlRenderer::AddMesh(const MeshRenderer& mesh, const Node& node) {
    const Mat4& world = node.LocalToWorld();
    Mat4 model = world;
    // The offset is in the node's own space, so the node's rotation and scale act on it; only the
    // translation column changes.
    model[3] = world * Vec4(mesh.offset, 1.0f);
    const glm::mat3 linear(model);
    const float determinant = glm::determinant(linear);
    if (std::abs(determinant) < 1e-12f) return;  // scaled to nothing
    const glm::mat3 normal = glm::transpose(glm::inverse(linear));
    const Vec3 size = glm::abs(mesh.size);
    const Vec3 centre(model[3]);
    // Column lengths are the scale along the mesh's own axes. A size of 1 scaled by 2 on every
    // axis gives an extent of 2 and, as half the diagonal, a radius of 1.73.
    const Vec3 extent(glm::length(linear[0]) * size.x, glm::length(linear[1]) * size.y,
                      glm::length(linear[2]) * size.z);
    const float radius = 0.5f * glm::length(extent);

    MeshPlacement instance;
    Rows(model, instance.model);
    for (int r = 0; r < 3; ++r) {
        instance.normal[r * 4 + 0] = normal[0][r];
        instance.normal[r * 4 + 1] = normal[1][r];
        instance.normal[r * 4 + 2] = normal[2][r];
        instance.normal[r * 4 + 3] = 0.0f;
    }
    // The fourth column of the normal matrix is spare, and its first slot carries the shine.
    instance.normal[3] = std::clamp(mesh.shine, 0.0f, 1.0f);
    instance.sizeRadius[0] = size.x;
    instance.sizeRadius[1] = size.y;
    instance.sizeRadius[2] = size.z;
    instance.sizeRadius[3] = SweepRadius(mesh.shape, size, mesh.EffectiveRadius());
    std::memcpy(instance.color, &mesh.color[0], sizeof(instance.color));

    const bool visible = SphereInside(g_.planes, centre, radius);
    const bool opaque = mesh.color.a >= kOpaqueAlpha;
    const bool casts = opaque && mesh.castShadows;
    if (!casts && !(visible && mesh.color.a > 0.0f)) return;
    const float round = RoundRadius(mesh, extent, linear);
    const float depth = glm::dot(centre - g_.eye, g_.forward);
    const auto index = static_cast<std::uint32_t>(g_.placements.size());
    g_.placements.push_back(instance);
    // Half of the world-aligned box round the turned mesh, from the sum of its absolute axis
    // vectors. A unit cube turned 45 degrees about y gets 0.5 * (0.707 + 0.707) = 0.707 in x and
    // z.
    const Vec3 half =
        0.5f * (glm::abs(linear[0]) * size.x + glm::abs(linear[1]) * size.y + glm::abs(linear[2]) * size.z);
    // Entered as not drawn; the end of the method corrects the part and the flag once the mesh
    // proves visible.
    g_.pieces.push_back({centre, half, mesh.shape, 0, false, casts});
    if (casts) {
        // These three lists run in step, and DrawShadowMap shrinks them together. Depth and part
        // stay zero until then, because they depend on the shadow's view.
        g_.casters.push_back({0.0f, mesh.shape, 0, index});
        g_.casterBounds.push_back({centre, radius, half, round});
        g_.casterMeshes.push_back(&mesh);
    }
    if (!visible) return;
    g_.lowestDrawn = std::min(g_.lowestDrawn, centre.y - half.y);
    // Round parts small on the screen take fewer steps around: their outline may stray half a
    // pixel from the true curve. A box draws only the faces that can face the camera, a cylinder
    // the cap that can; a see-through box all its faces, for the back ones show through.
    const float onScreen = g_.orthographic ? g_.pixelsPerUnit : g_.pixelsPerUnit / std::max(depth - radius, 0.05f);
    // An orthographic view sees every mesh along one direction, so the way back to the camera
    // picks the faces; a perspective view uses the eye's place relative to the centre.
    const int part = mesh.shape == MeshShape::Box && !opaque
                         ? kBoxWhole
                         : PartToward(mesh.shape, DetailFor(mesh.shape, round * onScreen, 0.5f), instance,
                                      g_.orthographic ? -g_.forward : g_.eye - centre, !g_.orthographic);
    g_.pieces.back().part = part;
    g_.pieces.back().drawn = true;
    (opaque ? g_.opaque : g_.transparent).push_back({depth, mesh.shape, part, index});
}

void GlRenderer::AddParticles(const ParticleEffect& effect) {
    Particle p;
    for (int i = 0; i < effect.count; ++i) {
        // Skipped particles leave no gap in the list, so the effect's count bounds this loop but
        // does not tell how many are drawn.
        if (!effect.Sample(i, p) || p.size <= 0.0f || p.color.a <= 0.0f) continue;
        if (!SphereInside(g_.planes, p.position, p.size)) continue;
        g_.lowestDrawn = std::min(g_.lowestDrawn, p.position.y - 0.5f * p.size);
        g_.particles.insert(g_.particles.end(), {p.position.x, p.position.y, p.position.z, p.size, p.color.r,
                                             p.color.g, p.color.b, p.color.a});
    }
}

// Opaque meshes nearest first, so that the depth test spares the pixels behind them; see-through
// ones farthest first, to blend over what they cover.
void GlRenderer::SortDraws() {
    std::sort(g_.opaque.begin(), g_.opaque.end(),
              [](const DrawItem& a, const DrawItem& b) { return a.depth < b.depth; });
    // A stable sort keeps see-through meshes of equal depth in scene order, so their blend does
    // not change from one frame to the next.
    std::stable_sort(g_.transparent.begin(), g_.transparent.end(),
                     [](const DrawItem& a, const DrawItem& b) { return a.depth > b.depth; });
}

// Fills in defaults for a scene without a light or an environment, and limits the values once,
// here, so that later divisions and texture sizes can rely on them.
GlRenderer::Lighting GlRenderer::CurrentLighting() const {
    static const Light defaultLight;
    static const Environment defaultEnvironment;
    const Light& light = g_.light ? *g_.light : defaultLight;
    const Environment& env = g_.environment ? *g_.environment : defaultEnvironment;
    const Vec3 direction = g_.light ? g_.light->Direction()
                                  : glm::normalize(EulerToQuat(Light::DefaultEulerAngles()) * Vec3(0, 0, 1));
    Lighting l;
    // The light's direction runs into the scene, while shading wants the way back. FitShadow,
    // ShadowBox and PlanGround negate it again to follow the light down.
    l.toLight = -direction;
    l.color = light.color * light.intensity;
    l.shadows = light.shadows && light.shadowStrength > 0.0f;
    l.shadowStrength = std::clamp(light.shadowStrength, 0.0f, 1.0f);
    l.shadowResolution = std::clamp(light.shadowResolution, 128, 4096);
    l.shadowDistance = std::max(light.shadowDistance, 1.0f);
    l.skyTop = env.skyTop;
    l.skyHorizon = env.skyHorizon;
    l.ground = env.groundColor;
    l.groundHeight = env.groundHeight;
    l.drawGround = env.drawGround;
    l.ambientSky = env.ambientSky;
    l.ambientGround = env.ambientGround;
    l.fogStart = env.fogStart;
    // Keeps the range above zero, for the fog uniforms divide by it: a start of 50 with an end of
    // 20 becomes 50 to 50.01.
    l.fogEnd = std::max(env.fogEnd, env.fogStart + 0.01f);
    return l;
}

// Fits an orthographic view along the light round the part of the camera's view, up to
// shadowDistance, where shadows can fall. False means no caster matters, and the view is then
// drawn without a shadow map.
bool GlRenderer::FitShadow(const Camera& camera, const Lighting& lighting, ShadowView& out) {
    const LightBasis basis(-lighting.toLight);
    Vec3 corners[8];
    FrustumSlice(camera, camera.nearClip, std::min(camera.farClip, lighting.shadowDistance), corners);
    Vec3 viewMin(1e30f), viewMax(-1e30f);
    for (const Vec3& c : corners) {
        const Vec3 l = basis.ToLight(c);
        viewMin = glm::min(viewMin, l);
        viewMax = glm::max(viewMax, l);
    }
    Vec3 castMin(1e30f), castMax(-1e30f);
    for (const Bounds& b : g_.casterBounds) {
        const Vec3 l = basis.ToLight(b.centre);
        // Casters beside the view, or past its far end along the light, are passed over. One
        // between the light and the view stays, because its shadow can still travel into it.
        if (l.x + b.radius < viewMin.x || l.x - b.radius > viewMax.x || l.y + b.radius < viewMin.y ||
            l.y - b.radius > viewMax.y || l.z - b.radius > viewMax.z)
            continue;
        castMin = glm::min(castMin, l - Vec3(b.radius));
        castMax = glm::max(castMax, l + Vec3(b.radius));
    }
    if (castMin.x > castMax.x) return false;
    // Shadows are needed where casters are and the camera looks.
    Vec3 lo(std::max(viewMin.x, castMin.x), std::max(viewMin.y, castMin.y), castMin.z - 0.5f);
    // Across the light the window is the overlap of view and casters. Along it, the window runs
    // from just before the first caster to the farther end of the two, so that receivers behind
    // the casters are covered.
    Vec3 hi(std::min(viewMax.x, castMax.x), std::min(viewMax.y, castMax.y), std::max(viewMax.z, castMax.z));
    if (lo.x >= hi.x || lo.y >= hi.y) return false;
    // The last box stays while it holds what is needed and is not much larger, so that the layer
    // of still casters outlives a truck driving by; a new one leaves some room around.
    const float needed = std::max(hi.x - lo.x, hi.y - lo.y);
    const bool fits = windowResolution_ == lighting.shadowResolution && windowLight_ == lighting.toLight &&
                      glm::all(glm::lessThanEqual(windowLo_, lo)) &&
                      glm::all(glm::greaterThanEqual(windowHi_, hi)) &&
                      needed >= 0.8f * std::max(windowHi_.x - windowLo_.x, windowHi_.y - windowLo_.y);
    if (!fits) {
        // If 20 is needed, each side gains 1.6 and the window is 23.2 wide. It then holds while
        // the need stays within its edges and at or above 0.8 * 23.2 = 18.56; below that a tighter
        // window wins back resolution.
        const Vec3 room(0.08f * needed, 0.08f * needed, 0.1f * (hi.z - lo.z) + 0.5f);
        windowLo_ = lo - room;
        windowHi_ = hi + room;
        windowLight_ = lighting.toLight;
        windowResolution_ = lighting.shadowResolution;
    }
    lo = windowLo_;
    hi = windowHi_;
    // Whole texels, so that a moving camera does not make shadow edges crawl.
    const float side = std::max(hi.x - lo.x, hi.y - lo.y);
    const float texel = side / static_cast<float>(lighting.shadowResolution);
    // The longer side makes the map square. Flooring can move the low corner down by up to a
    // texel, and the extra texel on the high side makes up for it.
    lo = Vec3(std::floor(lo.x / texel) * texel, std::floor(lo.y / texel) * texel, lo.z);
    hi = Vec3(lo.x + side + texel, lo.y + side + texel, hi.z);
    const Mat4 projection = glm::orthoLH_NO(lo.x, hi.x, lo.y, hi.y, lo.z, hi.z);
    out.viewProjection = projection * basis.View();
    // Takes clip coordinates from -1..1 to the 0..1 of texture lookups and stored depth: -1
    // becomes 0 and 1 stays 1.
    const Mat4 bias = glm::translate(Mat4(1.0f), Vec3(0.5f)) * glm::scale(Mat4(1.0f), Vec3(0.5f));
    out.textureMatrix = bias * out.viewProjection;
    out.texel = texel;
    out.travel = -lighting.toLight;
    return true;
}

namespace {

// Frames a caster keeps its place before it joins the layer of still casters.
constexpr int kStillFrames = 8;

}  // namespace

// Redraws as little as it can: nothing if no caster changed, otherwise the still casters in layer
// 1 when they differ and the moving ones over a copy of them in layer 0. On return shadowRead_
// names the layer to sample, which may be either.
void GlRenderer::DrawShadowMap(const ShadowView& view) {
    // Casters smaller than a texel leave no shadow worth drawing.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < g_.casters.size(); ++i)
        if (g_.casterBounds[i].radius >= view.texel) {
            // Packs the three lists in place; kept never passes i, so no entry is overwritten
            // before it is read. Placements keep their indices, which pieces and boxes share.
            g_.casterBounds[kept] = g_.casterBounds[i];
            g_.casterMeshes[kept] = g_.casterMeshes[i];
            g_.casters[kept++] = g_.casters[i];
        }
    g_.casters.resize(kept);
    g_.casterBounds.resize(kept);
    g_.casterMeshes.resize(kept);
    Fingerprint all;
    all.Mix(&view.viewProjection, sizeof(view.viewProjection));
    all.Mix(&kept, sizeof(kept));
    all.Mix(g_.casterMeshes.data(), kept * sizeof(const MeshRenderer*));
    for (const DrawItem& caster : g_.casters) all.Mix(&g_.placements[caster.placement], sizeof(MeshPlacement));
    // Nothing that casts has moved: the map from before still holds, and every caster has kept
    // still one frame longer.
    if (shadowValid_ && all.Value() == shadowHash_) {
        // Counting goes on here so that casters at rest while nothing moves already count as still
        // when one of them starts. shadowRead_ keeps naming the layer chosen last time.
        for (CasterRecord& record : casterHistory_) ++record.still;
        return;
    }
    shadowHash_ = all.Value();
    shadowValid_ = true;

    // Round casters take the steps the map's texels need; boxes draw only the faces away from
    // the light, which are all the pass keeps; nearest the light first.
    CountStillFrames();
    stillCasters_.clear();
    movingCasters_.clear();
    Fingerprint still;
    still.Mix(&view.viewProjection, sizeof(view.viewProjection));
    PixelBox moving;  // texels of the map the moving casters reach
    for (std::size_t i = 0; i < g_.casters.size(); ++i) {
        DrawItem caster = g_.casters[i];
        const MeshPlacement& p = g_.placements[caster.placement];
        caster.part =
            PartToward(caster.shape, DetailFor(caster.shape, g_.casterBounds[i].round / view.texel, 0.75f), p,
                       view.travel, false);
        caster.depth = glm::dot(g_.casterBounds[i].centre, view.travel);
        // A caster that is new or has just moved counts 0, so it can join the still layer on its
        // eighth unchanged frame. Any move sends it back at once.
        if (casterRecords_[i].still >= kStillFrames) {
            stillCasters_.push_back(caster);
            still.Mix(&p, sizeof(MeshPlacement));
        } else {
            movingCasters_.push_back(caster);
            moving.Add(TexelBox(view, g_.casterBounds[i]));
        }
    }
    // This frame's records become the history for the next. It has to happen before the returns
    // below, or the counts would be lost.
    casterHistory_.swap(casterRecords_);
    if (stillCasters_.empty()) {
        // Layer 0 is drawn afresh and no longer holds a copy of layer 1, so the flag drops and the
        // next mix starts from a full copy.
        DrawCasters(shadowLayers_[0].framebuffer, view, movingCasters_, true, nullptr);
        shadowRead_ = shadowLayers_[0].texture;
        moversOverStill_ = false;
        return;
    }
    if (!shadowLayers_[1].texture) CreateShadowLayer(1);
    const std::size_t stillCount = stillCasters_.size();
    still.Mix(&stillCount, sizeof(stillCount));
    bool stillRedrawn = false;
    // The still layer is redrawn when the light's view or the list of still casters differs, for
    // example when one of them starts to move or another joins.
    if (!stillValid_ || still.Value() != stillHash_) {
        DrawCasters(shadowLayers_[1].framebuffer, view, stillCasters_, true, nullptr);
        stillHash_ = still.Value();
        stillValid_ = true;
        stillRedrawn = true;
    }
    // Layer 1 is sampled as it is. Layer 0 falls behind meanwhile, hence the flag drops here too.
    if (movingCasters_.empty()) {
        shadowRead_ = shadowLayers_[1].texture;
        moversOverStill_ = false;
        return;
    }
    // The moving casters over a copy of the still ones. While the still ones stay as they were,
    // the copy from the last frame differs only where the moving ones were or are now.
    PixelBox region{0, 0, shadowSize_, shadowSize_};
    if (moversOverStill_ && !stillRedrawn) {
        // The old box wipes a mover's last place and the new one makes room for it: texels 100 to
        // 120, then 110 to 130, need 100 to 130.
        region = moving;
        region.Add(lastMoving_);
        region = region.Within(shadowSize_, shadowSize_);
    }
    lastMoving_ = moving;
    moversOverStill_ = true;
    // The movers are off the map and were so last time, so layer 0 already equals the still
    // casters.
    if (region.Empty()) {
        shadowRead_ = shadowLayers_[0].texture;
        return;
    }
    // The scissor would also cut a blit's destination, so it has to be off. A depth blit needs the
    // same depth format on both sides, which CreateShadowLayer gives both layers, and allows only
    // GL_NEAREST.
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, shadowLayers_[1].framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, shadowLayers_[0].framebuffer);
    glBlitFramebuffer(region.x0, region.y0, region.x1, region.y1, region.x0, region.y0, region.x1, region.y1,
                      GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    // A clear would wipe the depths just copied, so the movers are added on top, cut to the same
    // region.
    DrawCasters(shadowLayers_[0].framebuffer, view, movingCasters_, false, &region);
    shadowRead_ = shadowLayers_[0].texture;
}

// The texels of the map a caster's world box covers, and two more round it for the rasteriser's
// rounding.
PixelBox GlRenderer::TexelBox(const ShadowView& view, const Bounds& bounds) const {
    Vec3 corners[8];
    BoxCorners(bounds.centre, bounds.half, corners);
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (const Vec3& c : corners) {
        // The projection is orthographic, so w is 1 and no division is needed. On a map of 1024,
        // ndc 0 is texel 512 and spans 510 to 514 once widened.
        const Vec4 clip = view.viewProjection * Vec4(c, 1.0f);
        x0 = std::min(x0, clip.x);
        y0 = std::min(y0, clip.y);
        x1 = std::max(x1, clip.x);
        y1 = std::max(y1, clip.y);
    }
    const float size = static_cast<float>(shadowSize_);
    const auto texel = [size](float ndc) { return std::clamp((ndc * 0.5f + 0.5f) * size, -1.0f, size + 1.0f); };
    return {static_cast<int>(std::floor(texel(x0))) - 2, static_cast<int>(std::floor(texel(y0))) - 2,
            static_cast<int>(std::ceil(texel(x1))) + 2, static_cast<int>(std::ceil(texel(y1))) + 2};
}

// Carries each caster's count of frames in place over from the last frame into casterRecords_;
// casters are matched by their mesh, found at the same place in the list while the scene keeps
// its shape.
void GlRenderer::CountStillFrames() {
    casterRecords_.clear();
    bool indexed = false;
    for (std::size_t i = 0; i < g_.casters.size(); ++i) {
        const MeshRenderer* mesh = g_.casterMeshes[i];
        const MeshPlacement& placement = g_.placements[g_.casters[i].placement];
        const CasterRecord* before = nullptr;
        if (i < casterHistory_.size() && casterHistory_[i].mesh == mesh) {
            before = &casterHistory_[i];
        } else {
            // The index is built at most once a call, after the first mismatch. If a mesh is added
            // at the front of the scene, the later ones shift by a place and are found through it.
            if (!indexed) {
                historyIndex_.clear();
                for (std::size_t n = 0; n < casterHistory_.size(); ++n)
                    historyIndex_.emplace(casterHistory_[n].mesh, n);
                indexed = true;
            }
            if (auto it = historyIndex_.find(mesh); it != historyIndex_.end())
                before = &casterHistory_[it->second];
        }
        // Compared bit for bit, so any change in the placement, a new colour as much as a new
        // position, starts the count at 0 again.
        const bool same = before && std::memcmp(&before->placement, &placement, sizeof(MeshPlacement)) == 0;
        casterRecords_.push_back({mesh, placement, same ? before->still + 1 : 0});
    }
}

void GlRenderer::DrawCasters(GLuint framebuffer, const ShadowView& view, std::vector<DrawItem>& casters,
                             bool clear, const PixelBox* region) {
    std::sort(casters.begin(), casters.end(),
              [](const DrawItem& a, const DrawItem& b) { return a.depth < b.depth; });
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, shadowSize_, shadowSize_);
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    // Cleared before the scissor is set, so the border texels are reset as well. On a map of 1024
    // the casters can then write only texels 1 to 1022.
    if (clear) glClear(GL_DEPTH_BUFFER_BIT);
    // A clear border: lookups outside the map clamp to it and read as lit.
    PixelBox cut{1, 1, shadowSize_ - 1, shadowSize_ - 1};
    if (region) cut = cut.Cut(*region);
    ScissorTo(cut);
    // The far sides of closed shapes cast the same shadow with half the triangles in view.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_FRONT);
    glFrontFace(GL_CW);
    glDisable(GL_BLEND);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes the stored depth away from the light, more so on slopes, so that a surface does not
    // shade itself.
    glPolygonOffset(1.5f, 2.0f);
    shadowProgram_.Use();
    SetUniform(shadowViewProjection_, view.viewProjection);
    DrawBatch(depthBatch_, depthGpu_, casters, true);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_SCISSOR_TEST);
    glCullFace(GL_BACK);
}

// Makes the target on first use, gives it new storage when the texture's size changes, and
// otherwise returns at once. Sizes below 1 are raised to 1, since an empty attachment cannot be
// drawn into.
GLuint GlRenderer::FramebufferOf(const RenderTexture& texture) {
    auto& slot = targets_[&texture];
    if (!slot) slot = std::make_unique<Target>();
    Target& t = *slot;
    const int w = std::max(texture.width, 1), h = std::max(texture.height, 1);
    if (t.framebuffer && t.width == w && t.height == h) return t.framebuffer;
    if (!t.framebuffer) {
        glGenFramebuffers(1, &t.framebuffer);
        glGenTextures(1, &t.color);
        glGenRenderbuffers(1, &t.depth);
    }
    t.width = w;
    t.height = h;
    // New storage loses the contents but keeps the GL name, so a name TextureOf gave out earlier
    // still refers to this target.
    glBindTexture(GL_TEXTURE_2D, t.color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        throw RenderError("a render texture of " + std::to_string(w) + "x" + std::to_string(h) +
                          " cannot be drawn into");
    return t.framebuffer;
}

// Zero while the texture has no target yet; looking it up here does not make one.
GLuint GlRenderer::TextureOf(const RenderTexture& texture) const {
    auto it = targets_.find(&texture);
    return it == targets_.end() ? 0 : it->second->color;
}

// Entries go by address, so one left behind would be taken over by a later texture created at the
// same address. A texture without a target is ignored.
void GlRenderer::ReleaseTexture(const RenderTexture& texture) {
    auto it = targets_.find(&texture);
    if (it == targets_.end()) return;
    glDeleteFramebuffers(1, &it->second->framebuffer);
    glDeleteTextures(1, &it->second->color);
    glDeleteRenderbuffers(1, &it->second->depth);
    targets_.erase(it);
}

void GlRenderer::BindTarget(const Camera& camera, const PixelBox* damage) {
    glBindFramebuffer(GL_FRAMEBUFFER, camera.targetTexture ? FramebufferOf(*camera.targetTexture) : 0);
    const Vec4 rect = camera.PixelRect();
    const GLint x = static_cast<GLint>(std::lround(rect.x)), y = static_cast<GLint>(std::lround(rect.y));
    const GLsizei w = std::max(static_cast<GLsizei>(std::lround(rect.z)), 1);
    const GLsizei h = std::max(static_cast<GLsizei>(std::lround(rect.w)), 1);
    glViewport(x, y, w, h);
    // A clear inside a scissor is a slow path of software drivers: only cut when it must.
    PixelBox cut{x, y, x + w, y + h};
    if (damage) cut = cut.Cut(*damage);
    const Vec2 target = camera.TargetSize();
    // A clear ignores the viewport, so a camera that fills only part of its target needs the
    // scissor even when there is no damage box.
    if (cut == PixelBox{0, 0, static_cast<int>(target.x), static_cast<int>(target.y)}) {
        glDisable(GL_SCISSOR_TEST);
    } else {
        ScissorTo(cut);
    }
}

void GlRenderer::Clear(const Camera& camera, const Lighting& lighting, bool plannedGround) {
    // Write masks apply to clears as well, so a mask left off by an earlier pass would keep old
    // pixels.
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    switch (camera.clearFlags) {
        case CameraClearFlags::Sky: {
            // Where the planned ground leaves the clear, the clear is the ground.
            const Vec3 c = plannedGround ? GroundColor(lighting, 0.0f) : lighting.skyHorizon;
            glClearColor(c.r, c.g, c.b, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        }
        case CameraClearFlags::SolidColor: {
            const Vec4& c = camera.backgroundColor;
            glClearColor(c.r, c.g, c.b, c.a);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        }
        // Keeps the colours of the cameras drawn before but gives fresh depth, so that this camera
        // lands on top of them.
        case CameraClearFlags::Depth:
            glClear(GL_DEPTH_BUFFER_BIT);
            break;
        case CameraClearFlags::Nothing:
            break;
    }
}

// Ambient light from above plus the sun by the height of its direction, less the shadow. Ground
// 0.5, ambient 0.3 and a white sun at height 0.8 give 0.55 lit and 0.15 in full shadow. Clear and
// the ground uniforms both use it, so their colours meet without an edge.
Vec3 GlRenderer::GroundColor(const Lighting& lighting, float shadow) {
    const float sun = std::max(lighting.toLight.y, 0.0f);
    return lighting.ground * (lighting.ambientSky + lighting.color * sun * (1.0f - shadow));
}

// Collects what the ground plan needs: where shadows may fall, where fog begins to show and
// whether anything lies below. The result tells whether the plan can be used; if not, DrawGround
// falls back to one large square.
bool GlRenderer::PlanGround(const Camera& camera, const Lighting& lighting, const ShadowView* shadow) {
    footprints_.clear();
    if (shadow) {
        // A caster's shadow falls within its box pushed along the light onto the ground (the
        // box's top and bottom corners bound it), widened by the texels the filter and the
        // receivers' offset reach.
        const Vec3 down = -lighting.toLight;
        const float slant = std::max(-down.y, 1e-3f);
        // Light going down along (0.6, -0.8, 0) runs 0.75 in x per unit of height, so a box from
        // the ground to 4 above it stretches its footprint by 3 toward +x and by nothing toward
        // -x.
        const Vec2 run = Vec2(down.x, down.z) / slant;  // along the ground per unit of height
        const float pad = 4.0f * shadow->texel / slant;
        for (const Bounds& b : g_.casterBounds) {
            const float top = std::max(b.centre.y + b.half.y - lighting.groundHeight, 0.0f);
            const float bottom = std::max(b.centre.y - b.half.y - lighting.groundHeight, 0.0f);
            const Vec2 lo = Vec2(b.centre.x, b.centre.z) - Vec2(b.half.x, b.half.z) - Vec2(pad);
            const Vec2 hi = Vec2(b.centre.x, b.centre.z) + Vec2(b.half.x, b.half.z) + Vec2(pad);
            footprints_.push_back(
                {lo + glm::min(run * top, run * bottom), hi + glm::max(run * top, run * bottom)});
        }
    }
    GroundView view;
    view.height = lighting.groundHeight;
    view.reach = 0.5f * kGroundExtent;
    // The fog shows once it moves a channel by half a step of 255.
    const Vec3 apart = glm::abs(lighting.skyHorizon - GroundColor(lighting, 0.0f));
    const float least = 0.5f / 255.0f / std::max({apart.r, apart.g, apart.b, 1e-6f});
    // With colours 0.2 apart, least is 0.0098, so fog from 50 to 150 begins to show at 50.98.
    // Colours too close for fog ever to show put the start out at 1e30.
    view.fogStart = least < 1.0f ? lighting.fogStart + least * (lighting.fogEnd - lighting.fogStart) : 1e30f;
    // The clear cannot hide something drawn below the ground, so then the ground has to be laid
    // over all of it.
    view.coverAll = g_.lowestDrawn < lighting.groundHeight;
    groundCoversAll_ = view.coverAll;
    return groundPlan_.Build(camera, view, footprints_);
}

void GlRenderer::SetMeshUniforms(const Camera& camera, const Mat4& viewProjection, const Lighting& lighting,
                                 const ShadowView* shadow) {
    (void)camera;
    SetUniform(mesh_.viewProjection, viewProjection);
    // A program keeps the uniforms from its last use, so the shadow's are set even when there is
    // none, with a strength of 0.
    SetUniform(mesh_.shadowMatrix, shadow ? shadow->textureMatrix : Mat4(1.0f));
    // These 1.5 texels have to stay within the 4 by which ShadowBox and PlanGround widen their
    // bounds; raising one means checking the others.
    SetUniform(mesh_.normalOffset, shadow ? 1.5f * shadow->texel : 0.0f);
    SetUniform(mesh_.toLight, lighting.toLight);
    SetUniform(mesh_.lightColor, lighting.color);
    SetUniform(mesh_.ambientSky, lighting.ambientSky);
    SetUniform(mesh_.ambientGround, lighting.ambientGround);
    SetUniform(mesh_.eye, g_.eye);
    SetUniform(mesh_.forward, g_.forward);
    SetUniform(mesh_.shadowMap, kShadowUnit);
    SetUniform(mesh_.shadowStrength, shadow ? lighting.shadowStrength : 0.0f);
    SetUniform(mesh_.fogColor, lighting.skyHorizon);
    SetUniform(mesh_.fog, Vec2(lighting.fogStart, 1.0f / (lighting.fogEnd - lighting.fogStart)));
    glActiveTexture(GL_TEXTURE0 + kShadowUnit);
    // The ground programs sample the same unit without binding anything, so this has to run before
    // DrawGround.
    glBindTexture(GL_TEXTURE_2D, shadowRead_);
    glActiveTexture(GL_TEXTURE0);
}

// Replacing the whole store lets the driver hand out fresh memory instead of waiting for draws
// that still read the old data.
void GlRenderer::Upload(GLuint buffer, const void* data, std::size_t bytes) {
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), data, GL_STREAM_DRAW);
}

// Merges the list into one vertex and index stream on the CPU, so it costs a single draw call and
// keeps its sorted order.
void GlRenderer::DrawBatch(MeshBatch& batch, const GpuBatch& gpu, const std::vector<DrawItem>& items,
                           bool shadowPass) {
    if (items.empty()) return;
    batch.Clear();
    int drawn = 0;
    for (const DrawItem& item : items) {
        // Shadow passes ignore the damage box, as the map serves the whole view. Without a damage
        // box g_.boxes may be empty, so the null test has to come before the lookup.
        if (!shadowPass && drawOnly_ && !g_.boxes[item.placement].Touches(*drawOnly_)) continue;
        ++drawn;
        batch.Add(parts_[static_cast<int>(item.shape)][static_cast<std::size_t>(item.part)],
                  g_.placements[item.placement]);
    }
    if (batch.Indices().empty()) return;
    // The element buffer binding belongs to the vertex array, so the array is bound before the
    // indices are uploaded; otherwise they would land in another array's buffer.
    glBindVertexArray(gpu.vao);
    Upload(gpu.vertices, batch.Vertices().data(), batch.Vertices().size() * sizeof(float));
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(batch.Indices().size() * sizeof(std::uint32_t)),
                 batch.Indices().data(), GL_STREAM_DRAW);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(batch.Indices().size()), GL_UNSIGNED_INT, nullptr);
    if (shadowPass) {
        ++stats_.shadowDrawCalls;
    } else {
        ++stats_.drawCalls;
        stats_.instances += drawn;
    }
}

void GlRenderer::DrawOpaque() {
    DrawBatch(litBatch_, litGpu_, g_.opaque, false);
}

// Draws one run of the buffer that DrawGround has filled and bound. Without a shadow, the lit and
// shadowed colours come out the same.
void GlRenderer::DrawGroundTriangles(const ShaderProgram& program, const GroundUniforms& u,
                                     const Mat4& viewProjection, const Lighting& lighting,
                                     const ShadowView* shadow, GLint first, std::size_t count) {
    if (count == 0) return;
    program.Use();
    SetUniform(u.viewProjection, viewProjection);
    SetUniform(u.shadowMatrix, shadow ? shadow->textureMatrix : Mat4(1.0f));
    SetUniform(u.normalOffset, shadow ? 1.5f * shadow->texel : 0.0f);
    SetUniform(u.eye, g_.eye);
    SetUniform(u.forward, g_.forward);
    SetUniform(u.shadowMap, kShadowUnit);
    SetUniform(u.litColor, GroundColor(lighting, 0.0f));
    SetUniform(u.shadowColor, GroundColor(lighting, shadow ? lighting.shadowStrength : 0.0f));
    SetUniform(u.fogColor, lighting.skyHorizon);
    SetUniform(u.fog, Vec2(lighting.fogStart, 1.0f / (lighting.fogEnd - lighting.fogStart)));
    glDrawArrays(GL_TRIANGLES, first, static_cast<GLsizei>(count));
    ++stats_.drawCalls;
}

void GlRenderer::DrawGround(const Mat4& viewProjection, const Lighting& lighting, const ShadowView* shadow,
                            bool planned) {
    groundVertices_.clear();
    std::size_t shadowed = 0, plain = 0;
    if (planned) {
        const auto& a = groundPlan_.Shadowed();
        const auto& b = groundPlan_.Plain();
        // Shadowed triangles fill the front of the buffer and plain ones follow, so the two draws
        // below differ only in program, first vertex and count.
        groundVertices_.insert(groundVertices_.end(), a.begin(), a.end());
        groundVertices_.insert(groundVertices_.end(), b.begin(), b.end());
        shadowed = a.size();
        plain = b.size();
    } else {
        // The whole square around the eye, with the shadow lookup everywhere.
        const float h = 0.5f * kGroundExtent, y = lighting.groundHeight;
        // Two triangles centred under the eye, so they travel with it. All six vertices count as
        // shadowed, which leaves nothing for the fog draw.
        const Vec3 p00(g_.eye.x - h, y, g_.eye.z - h), p11(g_.eye.x + h, y, g_.eye.z + h);
        const Vec3 p01(p00.x, y, p11.z), p10(p11.x, y, p00.z);
        groundVertices_.insert(groundVertices_.end(), {p00, p01, p11, p00, p11, p10});
        shadowed = groundVertices_.size();
    }
    // A plan may need no triangles at all; the colour laid by Clear is then the ground.
    if (groundVertices_.empty()) return;
    glDisable(GL_CULL_FACE);
    glBindVertexArray(groundVao_);
    Upload(groundBuffer_, groundVertices_.data(), groundVertices_.size() * sizeof(Vec3));
    // The fog's polygon first, under the shadowed cells that overlap it (they have the fog too).
    if (planned && !groundCoversAll_) glDepthMask(GL_FALSE);
    // When something lies below the ground this pass writes depth too, because see-through meshes
    // and particles drawn later are hidden only by depth already there.
    DrawGroundTriangles(groundFogProgram_, groundFog_, viewProjection, lighting, nullptr,
                        static_cast<GLint>(shadowed), plain);
    glDepthMask(GL_TRUE);
    DrawGroundTriangles(groundProgram_, ground_, viewProjection, lighting, shadow, 0, shadowed);
    glEnable(GL_CULL_FACE);
    meshProgram_.Use();
}

void GlRenderer::DrawSky(const Camera& camera, const Mat4& viewProjection, const Lighting& lighting) {
    (void)camera;
    glDepthMask(GL_FALSE);
    skyProgram_.Use();
    SetUniform(sky_.inverseViewProjection, glm::inverse(viewProjection));
    SetUniform(sky_.eye, g_.eye);
    SetUniform(sky_.skyTop, lighting.skyTop);
    SetUniform(sky_.skyHorizon, lighting.skyHorizon);
    // With a ground, what shows below the horizon lies past the ground's edge and takes the colour
    // that fog fades to; without one, the ground's colour fills the lower part.
    SetUniform(sky_.below, lighting.drawGround ? lighting.skyHorizon : lighting.ground);
    glBindVertexArray(skyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats_.drawCalls;
    glDepthMask(GL_TRUE);
    meshProgram_.Use();
}

void GlRenderer::DrawTransparent() {
    if (g_.transparent.empty()) return;
    glEnable(GL_BLEND);
    // Alpha has its own rule so that a texture keeps its coverage: 0.5 over an opaque pixel gives
    // 0.5 + 0.5 = 1, where the colour rule would give 0.25 + 0.5 = 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // These surfaces test against depth but do not write it, so one cannot hide another;
    // SortDraws' order does the rest.
    glDepthMask(GL_FALSE);
    meshProgram_.Use();
    DrawBatch(litBatch_, litGpu_, g_.transparent, false);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

// Draws all particles as instances of one four-corner strip, spread along the camera's right and
// up axes. Only the scissor cuts them to a damage box, so the statistics count them again for each
// box.
void GlRenderer::DrawParticles(const Camera& camera, const Mat4& viewProjection) {
    if (g_.particles.empty()) return;
    const std::size_t count = g_.particles.size() / kParticleFloats;
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    particleProgram_.Use();
    const Quat rotation = camera.GetNode().Rotation();
    SetUniform(particleUniforms_.viewProjection, viewProjection);
    SetUniform(particleUniforms_.right, rotation * Vec3(1.0f, 0.0f, 0.0f));
    SetUniform(particleUniforms_.up, rotation * Vec3(0.0f, 1.0f, 0.0f));
    glBindVertexArray(particleVao_);
    Upload(particleBuffer_, g_.particles.data(), g_.particles.size() * sizeof(float));
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(count));
    ++stats_.drawCalls;
    stats_.particles += static_cast<int>(count);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
}

UiDrawer& GlRenderer::Ui() {
    if (!ui_) ui_ = std::make_unique<UiDrawer>(*this);
    return *ui_;
}

// Ends a frame that was drawn whole by laying the overlay over the entire screen. The kept path in
// DrawFrame draws the overlay box by box instead.
void GlRenderer::FinishFrame() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, Screen::Width(), Screen::Height());
    stats_.drawCalls += overlay_->Flush(Screen::Width(), Screen::Height());
}

// Forgetting the last frame makes the next one count as damaged all over, so a switch in either
// direction starts from a full picture.
void GlRenderer::SetScreenKept(bool kept) {
    screenKept_ = kept;
    screenDamage_.Forget();
}

// Searches the targets by colour texture. Zero means either that no target has this name or that
// nothing has been drawn into it yet.
std::uint64_t GlRenderer::TextureVersion(GLuint texture) const {
    if (!texture) return 0;
    for (const auto& [key, target] : targets_)
        if (target->color == texture) return target->version;
    return 0;
}

// Without a kept screen everything is redrawn; otherwise the pieces are compared first and drawn
// box by box. When nothing changed there are no boxes and the screen is left alone, though cameras
// with render textures still draw.
void GlRenderer::DrawFrame(Scene* scene, bool ui) {
    const int width = Screen::Width(), height = Screen::Height();
    if (!screenKept_ || !scene) {
        if (scene) {
            RenderScene(*scene);
            if (ui) Ui().Draw(*scene);
        } else {
            // Between scenes nothing draws: a plain frame rather than whatever was left behind.
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glDisable(GL_SCISSOR_TEST);
            glViewport(0, 0, width, height);
            glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        }
        FinishFrame();
        // This frame's pieces were not entered, so the tracker's last frame no longer matches what
        // the screen shows.
        screenDamage_.Forget();
        lastDamage_ = PixelBox{0, 0, width, height};
        lastDrawnArea_ = lastDamage_.Area();
        return;
    }
    RenderStats total;
    // Render textures first: the screen's UI shows them.
    CollectCameras(*scene, frameCameras_);
    screenCameras_.clear();
    for (Camera* camera : frameCameras_) {
        if (!camera->targetTexture) {
            screenCameras_.push_back(camera);
            continue;
        }
        // Drawn at once, since Render gathers into g_ and the next camera overwrites it.
        Render(*scene, *camera);
        total.AddDraws(stats_);
    }
    // Everything that reaches the screen is entered before anything is drawn on it.
    screenDamage_.Begin(width, height);
    if (screenGathers_.size() < screenCameras_.size()) screenGathers_.resize(screenCameras_.size());
    for (std::size_t i = 0; i < screenCameras_.size(); ++i) {
        Gather(*scene, *screenCameras_[i]);
        EnterPieces(*screenCameras_[i], screenDamage_);
        // Parks the finished gather and takes back an older one, whose vectors the next Gather
        // clears and refills. A gather points into the scene, so the scene must not change until
        // it has been drawn.
        std::swap(g_, screenGathers_[i]);
    }
    // The UI and the overlay have to be entered before End, or their changes would be missing from
    // the boxes.
    if (ui) Ui().Prepare(*scene, screenDamage_);
    overlay_->EnterPieces(screenDamage_);
    lastDamage_ = screenDamage_.End();
    lastDrawnArea_ = 0;
    // Nothing may show through from the last frame where no camera clears.
    const bool cleared = !screenCameras_.empty() &&
                         (screenCameras_[0]->clearFlags == CameraClearFlags::Sky ||
                          screenCameras_[0]->clearFlags == CameraClearFlags::SolidColor) &&
                         screenCameras_[0]->PixelRect() == Vec4(0.0f, 0.0f, width, height);
    // The boxes never touch (see DamageTracker::Boxes): each camera, then the UI and the overlay,
    // is drawn box by box.
    const std::vector<PixelBox>& boxes = screenDamage_.Boxes();
    for (const PixelBox& box : boxes) {
        lastDrawnArea_ += box.Area();
        // A first camera that covers the screen clears each box itself; otherwise the box is
        // blackened here.
        if (cleared) continue;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        ScissorTo(box);
        glDepthMask(GL_TRUE);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
    }
    if (!boxes.empty())
        for (std::size_t i = 0; i < screenCameras_.size(); ++i) {
            // Brings this camera's gather back for drawing and returns it to its slot afterwards.
            // The shadow map is shared, so a camera draws all its boxes before the next one
            // prepares.
            std::swap(g_, screenGathers_[i]);
            PrepareView(*screenCameras_[i]);
            for (const PixelBox& box : boxes) DrawView(*screenCameras_[i], &box);
            total.AddDraws(stats_);
            std::swap(g_, screenGathers_[i]);
        }
    for (const PixelBox& box : boxes) {
        if (ui) Ui().DrawPrepared(box);
        // Bound again for each box, as the UI's drawing comes in between and may leave other state
        // behind.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, width, height);
        ScissorTo(box);
        total.drawCalls += overlay_->Draw(width, height);
        glDisable(GL_SCISSOR_TEST);
    }
    // The same overlay contents are drawn once for each box, so they are dropped only after the
    // last.
    overlay_->Discard();
    total.cameras = static_cast<int>(frameCameras_.size());
    stats_ = total;
}

namespace {

Picture ReadBound(int width, int height) {
    Picture picture;
    picture.width = width;
    picture.height = height;
    picture.rgba.resize(static_cast<std::size_t>(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, picture.rgba.data());
    // GL rows run bottom-up; pictures run top-down.
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    std::vector<std::uint8_t> swap(row);
    // Swaps rows from both ends toward the middle: of 5 rows, 0 trades with 4 and 1 with 3, while
    // row 2 stays.
    for (int y = 0; y < height / 2; ++y) {
        std::uint8_t* a = picture.rgba.data() + y * row;
        std::uint8_t* b = picture.rgba.data() + (height - 1 - y) * row;
        std::memcpy(swap.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, swap.data(), row);
    }
    return picture;
}

}  // namespace

Picture GlRenderer::ReadScreen() const {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return ReadBound(Screen::Width(), Screen::Height());
}

// Makes a target if the texture has none yet, in which case the pixels read are undefined. Sizes
// are raised to 1 as in FramebufferOf, so the read matches the storage.
Picture GlRenderer::ReadTexture(const RenderTexture& texture) {
    glBindFramebuffer(GL_FRAMEBUFFER, FramebufferOf(texture));
    Picture picture = ReadBound(std::max(texture.width, 1), std::max(texture.height, 1));
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return picture;
}

}  // namespace rt
