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

constexpr float kGroundExtent = 400.0f;
constexpr int kShadowUnit = 1;
constexpr float kOpaqueAlpha = 0.999f;
constexpr std::size_t kParticleFloats = 8;

const char* const kDefaultFont = "Fonts/LeagueSpartan-Bold.otf";

// The six planes (inside: dot(n, p) + d >= 0) of a view-projection's frustum.
void FrustumPlanes(const Mat4& m, Vec4 planes[6]) {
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
    for (int i = 0; i < 6; ++i) planes[i] /= std::max(glm::length(Vec3(planes[i])), 1e-12f);
}

bool SphereInside(const Vec4 planes[6], const Vec3& centre, float radius) {
    for (int i = 0; i < 6; ++i)
        if (glm::dot(Vec3(planes[i]), centre) + planes[i].w < -radius) return false;
    return true;
}

void Rows(const Mat4& m, float out[12]) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) out[r * 4 + c] = m[c][r];
}

// Light space: x and y across the light, z along it.
struct LightBasis {
    Vec3 right, up, forward;
    explicit LightBasis(const Vec3& direction) : forward(glm::normalize(direction)) {
        const Vec3 reference = std::abs(forward.y) > 0.99f ? Vec3(0.0f, 0.0f, 1.0f) : Vec3(0.0f, 1.0f, 0.0f);
        right = glm::normalize(glm::cross(reference, forward));
        up = glm::cross(forward, right);
    }
    Vec3 ToLight(const Vec3& p) const { return {glm::dot(right, p), glm::dot(up, p), glm::dot(forward, p)}; }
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

// Whether any corner of the view looks above the horizon; a camera looking down at the ground
// has no sky to draw.
bool SeesSky(const Camera& camera) {
    if (camera.orthographic) return true;
    const float tanY = std::tan(camera.fieldOfView * 0.5f * kDeg2Rad);
    const float tanX = tanY * camera.Aspect();
    const Quat rotation = camera.GetNode().Rotation();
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
};

struct GlRenderer::Lighting {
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

struct GlRenderer::ShadowView {
    Mat4 viewProjection;
    Mat4 textureMatrix;
    float texel;
};

GlRenderer::GlRenderer(const GlRendererOptions& options) {
    CreatePrograms();
    CreateMeshes();
    CreateShadowMap(1024);
    const std::string font =
        options.fontPath.empty() ? Assets::Root() + "/" + kDefaultFont : options.fontPath;
    overlay_ = std::make_unique<Overlay>(font);
    for (auto& batch : batches_) {
        batch.opaque.reserve(256);
        batch.depth.reserve(256);
        batch.casters.reserve(256);
        batch.casterBounds.reserve(256);
    }
    transparent_.reserve(128);
    particles_.reserve(4096);
    order_.reserve(256);
    scratch_.reserve(256);
}

GlRenderer::~GlRenderer() {
    ui_.reset();
    overlay_.reset();
    for (auto& [texture, target] : targets_) {
        glDeleteFramebuffers(1, &target->framebuffer);
        glDeleteTextures(1, &target->color);
        glDeleteRenderbuffers(1, &target->depth);
    }
    for (auto& mesh : meshes_) {
        glDeleteVertexArrays(1, &mesh.vao);
        glDeleteBuffers(1, &mesh.vertices);
        glDeleteBuffers(1, &mesh.indices);
    }
    const GLuint buffers[] = {instanceBuffer_, particleBuffer_, cornerBuffer_};
    glDeleteBuffers(3, buffers);
    glDeleteVertexArrays(1, &particleVao_);
    glDeleteVertexArrays(1, &skyVao_);
    glDeleteTextures(1, &shadowTexture_);
    glDeleteFramebuffers(1, &shadowFramebuffer_);
}

void GlRenderer::CreatePrograms() {
    meshProgram_ = ShaderProgram("mesh", shaders::kMeshVertex, shaders::kMeshFragment);
    const ShaderProgram& m = meshProgram_;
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
    groundProgram_ = ShaderProgram("ground", shaders::kMeshVertex, shaders::kGroundFragment);
    const ShaderProgram& g = groundProgram_;
    ground_ = {g.Uniform("u_viewProjection"),
               g.Uniform("u_shadowMatrix"),
               g.Uniform("u_normalOffset"),
               g.Uniform("u_eye"),
               g.Uniform("u_forward"),
               g.Uniform("u_toLight"),
               g.Uniform("u_shadowMap"),
               g.Uniform("u_litColor"),
               g.Uniform("u_shadowColor"),
               g.Uniform("u_fogColor"),
               g.Uniform("u_fog")};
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

void GlRenderer::CreateMeshes() {
    glGenBuffers(1, &instanceBuffer_);
    for (int s = 0; s < kMeshShapeCount; ++s) {
        const MeshGeometry geometry = BuildPrimitive(static_cast<MeshShape>(s));
        GpuMesh& mesh = meshes_[s];
        glGenVertexArrays(1, &mesh.vao);
        glBindVertexArray(mesh.vao);
        glGenBuffers(1, &mesh.vertices);
        glBindBuffer(GL_ARRAY_BUFFER, mesh.vertices);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(geometry.vertices.size() * sizeof(MeshVertex)),
                     geometry.vertices.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(shaders::kPosition);
        glVertexAttribPointer(shaders::kPosition, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), nullptr);
        glEnableVertexAttribArray(shaders::kNormal);
        glVertexAttribPointer(shaders::kNormal, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              reinterpret_cast<const void*>(offsetof(MeshVertex, normal)));
        glGenBuffers(1, &mesh.indices);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.indices);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(geometry.indices.size() * sizeof(std::uint16_t)),
                     geometry.indices.data(), GL_STATIC_DRAW);
        mesh.indexCount = static_cast<GLsizei>(geometry.indices.size());
        for (int a = shaders::kModelRow0; a <= shaders::kColor; ++a) {
            glEnableVertexAttribArray(a);
            glVertexAttribDivisor(a, 1);
        }
    }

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
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, reinterpret_cast<const void*>(8 * sizeof(float)));
    glBindVertexArray(0);
}

void GlRenderer::CreateShadowMap(int size) {
    if (size == shadowSize_) return;
    shadowValid_ = false;
    if (!shadowTexture_) glGenTextures(1, &shadowTexture_);
    if (!shadowFramebuffer_) glGenFramebuffers(1, &shadowFramebuffer_);
    shadowSize_ = size;
    glActiveTexture(GL_TEXTURE0 + kShadowUnit);
    glBindTexture(GL_TEXTURE_2D, shadowTexture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                 nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glActiveTexture(GL_TEXTURE0);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture_, 0);
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (status != GL_FRAMEBUFFER_COMPLETE) throw RenderError("the shadow map framebuffer is incomplete");
}

void GlRenderer::Render(Scene& scene, const Camera& camera) {
    stats_ = RenderStats{};
    stats_.cameras = 1;
    const Mat4 viewProjection = camera.ProjectionMatrix() * camera.ViewMatrix();
    FrustumPlanes(viewProjection, planes_);
    eye_ = camera.GetNode().Position();
    forward_ = camera.GetNode().Rotation() * Vec3(0.0f, 0.0f, 1.0f);
    light_ = nullptr;
    lightDrawn_ = false;
    environment_ = nullptr;
    for (auto& batch : batches_) {
        batch.opaque.clear();
        batch.depth.clear();
        batch.casters.clear();
        batch.casterBounds.clear();
    }
    transparent_.clear();
    particles_.clear();
    CollectDraws(scene.Root(), camera);
    SortOpaque();

    const Lighting lighting = CurrentLighting();
    ShadowView shadow{};
    const bool shadowed = lighting.shadows && FitShadow(camera, lighting, shadow);
    if (shadowed) {
        CreateShadowMap(lighting.shadowResolution);
        DrawShadowMap(shadow);
    }

    BindTarget(camera);
    Clear(camera, lighting);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
    glDisable(GL_BLEND);

    meshProgram_.Use();
    SetMeshUniforms(camera, viewProjection, lighting, shadowed ? &shadow : nullptr);
    DrawOpaque();
    if (camera.clearFlags == CameraClearFlags::Sky) {
        if (lighting.drawGround) DrawGround(viewProjection, lighting, shadowed ? &shadow : nullptr);
        if (!lighting.drawGround || SeesSky(camera)) DrawSky(camera, viewProjection, lighting);
    }
    DrawTransparent();
    DrawParticles(camera, viewProjection);
    glDisable(GL_SCISSOR_TEST);
    glBindVertexArray(0);
}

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
            if (!light_ || (drawn && !lightDrawn_)) {
                light_ = light;
                lightDrawn_ = drawn;
            }
        } else if (auto* environment = dynamic_cast<const Environment*>(component)) {
            if (!environment_) environment_ = environment;
        }
    }
    for (std::size_t i = 0; i < node.ChildCount(); ++i) CollectDraws(*node.Child(i), camera);
}

void GlRenderer::AddMesh(const MeshRenderer& mesh, const Node& node) {
    const Mat4& world = node.LocalToWorld();
    Mat4 model = world;
    model[3] = world * Vec4(mesh.offset, 1.0f);
    const glm::mat3 linear(model);
    const float determinant = glm::determinant(linear);
    if (std::abs(determinant) < 1e-12f) return;  // scaled to nothing
    const glm::mat3 normal = glm::transpose(glm::inverse(linear));
    const Vec3 size = glm::abs(mesh.size);
    const Vec3 centre(model[3]);
    const Vec3 extent(glm::length(linear[0]) * size.x, glm::length(linear[1]) * size.y,
                      glm::length(linear[2]) * size.z);
    const float radius = 0.5f * glm::length(extent);

    Instance instance;
    Rows(model, instance.model);
    for (int r = 0; r < 3; ++r) {
        instance.normal[r * 4 + 0] = normal[0][r];
        instance.normal[r * 4 + 1] = normal[1][r];
        instance.normal[r * 4 + 2] = normal[2][r];
        instance.normal[r * 4 + 3] = 0.0f;
    }
    instance.normal[3] = std::clamp(mesh.shine, 0.0f, 1.0f);
    instance.sizeRadius[0] = size.x;
    instance.sizeRadius[1] = size.y;
    instance.sizeRadius[2] = size.z;
    instance.sizeRadius[3] = SweepRadius(mesh.shape, size, mesh.EffectiveRadius());
    std::memcpy(instance.color, &mesh.color[0], sizeof(instance.color));

    const int shape = static_cast<int>(mesh.shape);
    const bool visible = SphereInside(planes_, centre, radius);
    if (mesh.color.a >= kOpaqueAlpha) {
        ShapeBatch& batch = batches_[shape];
        if (visible) {
            batch.opaque.push_back(instance);
            batch.depth.push_back(glm::dot(centre - eye_, forward_));
        }
        if (mesh.castShadows) {
            batch.casters.push_back(instance);
            batch.casterBounds.push_back({centre, radius});
        }
    } else if (visible && mesh.color.a > 0.0f) {
        transparent_.push_back({glm::dot(centre - eye_, forward_), mesh.shape, instance});
    }
}

void GlRenderer::AddParticles(const ParticleEffect& effect) {
    Particle p;
    for (int i = 0; i < effect.count; ++i) {
        if (!effect.Sample(i, p) || p.size <= 0.0f || p.color.a <= 0.0f) continue;
        if (!SphereInside(planes_, p.position, p.size)) continue;
        particles_.insert(particles_.end(), {p.position.x, p.position.y, p.position.z, p.size, p.color.r,
                                             p.color.g, p.color.b, p.color.a});
    }
}

void GlRenderer::SortOpaque() {
    for (auto& batch : batches_) {
        if (batch.opaque.size() < 2) continue;
        order_.clear();
        for (std::size_t i = 0; i < batch.opaque.size(); ++i) order_.emplace_back(batch.depth[i], i);
        std::sort(order_.begin(), order_.end());
        scratch_.clear();
        for (const auto& [depth, index] : order_) scratch_.push_back(batch.opaque[index]);
        batch.opaque.swap(scratch_);
    }
    std::stable_sort(transparent_.begin(), transparent_.end(),
                     [](const TransparentItem& a, const TransparentItem& b) { return a.depth > b.depth; });
}

GlRenderer::Lighting GlRenderer::CurrentLighting() const {
    static const Light defaultLight;
    static const Environment defaultEnvironment;
    const Light& light = light_ ? *light_ : defaultLight;
    const Environment& env = environment_ ? *environment_ : defaultEnvironment;
    const Vec3 direction = light_ ? light_->Direction()
                                  : glm::normalize(EulerToQuat(Light::DefaultEulerAngles()) * Vec3(0, 0, 1));
    Lighting l;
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
    l.fogEnd = std::max(env.fogEnd, env.fogStart + 0.01f);
    return l;
}

bool GlRenderer::FitShadow(const Camera& camera, const Lighting& lighting, ShadowView& out) const {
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
    for (const auto& batch : batches_)
        for (const Bounds& b : batch.casterBounds) {
            const Vec3 l = basis.ToLight(b.centre);
            if (l.x + b.radius < viewMin.x || l.x - b.radius > viewMax.x || l.y + b.radius < viewMin.y ||
                l.y - b.radius > viewMax.y || l.z - b.radius > viewMax.z)
                continue;
            castMin = glm::min(castMin, l - Vec3(b.radius));
            castMax = glm::max(castMax, l + Vec3(b.radius));
        }
    if (castMin.x > castMax.x) return false;
    // Shadows are needed where casters are and the camera looks.
    Vec3 lo(std::max(viewMin.x, castMin.x), std::max(viewMin.y, castMin.y), castMin.z - 0.5f);
    Vec3 hi(std::min(viewMax.x, castMax.x), std::min(viewMax.y, castMax.y), std::max(viewMax.z, castMax.z));
    if (lo.x >= hi.x || lo.y >= hi.y) return false;
    // Whole texels, so that a moving camera does not make shadow edges crawl.
    const float side = std::max(hi.x - lo.x, hi.y - lo.y);
    const float texel = side / static_cast<float>(lighting.shadowResolution);
    lo = Vec3(std::floor(lo.x / texel) * texel, std::floor(lo.y / texel) * texel, lo.z);
    hi = Vec3(lo.x + side + texel, lo.y + side + texel, hi.z);
    const Mat4 projection = glm::orthoLH_NO(lo.x, hi.x, lo.y, hi.y, lo.z, hi.z);
    out.viewProjection = projection * basis.View();
    const Mat4 bias = glm::translate(Mat4(1.0f), Vec3(0.5f)) * glm::scale(Mat4(1.0f), Vec3(0.5f));
    out.textureMatrix = bias * out.viewProjection;
    out.texel = texel;
    return true;
}

void GlRenderer::DrawShadowMap(const ShadowView& view) {
    // Casters smaller than a texel or two leave no shadow worth drawing.
    const float smallest = 1.0f * view.texel;
    std::uint64_t hash = 1469598103934665603ull;
    const auto mix = [&hash](const void* data, std::size_t bytes) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < bytes; ++i) hash = (hash ^ p[i]) * 1099511628211ull;
    };
    mix(&view.viewProjection, sizeof(view.viewProjection));
    for (auto& batch : batches_) {
        std::size_t kept = 0;
        for (std::size_t i = 0; i < batch.casters.size(); ++i)
            if (batch.casterBounds[i].radius >= smallest) batch.casters[kept++] = batch.casters[i];
        batch.casters.resize(kept);
        mix(batch.casters.data(), kept * sizeof(Instance));
        mix(&kept, sizeof(kept));
    }
    // Nothing that casts has moved: the map from before still holds.
    if (shadowValid_ && hash == shadowHash_) return;
    shadowHash_ = hash;
    shadowValid_ = true;
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer_);
    glViewport(0, 0, shadowSize_, shadowSize_);
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    // The far sides of closed shapes cast the same shadow with half the triangles in view.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_FRONT);
    glFrontFace(GL_CW);
    glDisable(GL_BLEND);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 2.0f);
    shadowProgram_.Use();
    SetUniform(shadowViewProjection_, view.viewProjection);
    for (int s = 0; s < kMeshShapeCount; ++s) {
        const auto& casters = batches_[s].casters;
        if (casters.empty()) continue;
        DrawInstances(static_cast<MeshShape>(s), casters.data(), casters.size(), true);
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    glCullFace(GL_BACK);
}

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

GLuint GlRenderer::TextureOf(const RenderTexture& texture) const {
    auto it = targets_.find(&texture);
    return it == targets_.end() ? 0 : it->second->color;
}

void GlRenderer::ReleaseTexture(const RenderTexture& texture) {
    auto it = targets_.find(&texture);
    if (it == targets_.end()) return;
    glDeleteFramebuffers(1, &it->second->framebuffer);
    glDeleteTextures(1, &it->second->color);
    glDeleteRenderbuffers(1, &it->second->depth);
    targets_.erase(it);
}

void GlRenderer::BindTarget(const Camera& camera) {
    glBindFramebuffer(GL_FRAMEBUFFER, camera.targetTexture ? FramebufferOf(*camera.targetTexture) : 0);
    const Vec4 rect = camera.PixelRect();
    const GLint x = static_cast<GLint>(std::lround(rect.x)), y = static_cast<GLint>(std::lround(rect.y));
    const GLsizei w = std::max(static_cast<GLsizei>(std::lround(rect.z)), 1);
    const GLsizei h = std::max(static_cast<GLsizei>(std::lround(rect.w)), 1);
    glViewport(x, y, w, h);
    // A clear inside a scissor is a slow path of software drivers: only cut when it must.
    const Vec2 target = camera.TargetSize();
    if (x == 0 && y == 0 && w == static_cast<GLsizei>(target.x) && h == static_cast<GLsizei>(target.y)) {
        glDisable(GL_SCISSOR_TEST);
    } else {
        glScissor(x, y, w, h);
        glEnable(GL_SCISSOR_TEST);
    }
}

void GlRenderer::Clear(const Camera& camera, const Lighting& lighting) {
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    switch (camera.clearFlags) {
        case CameraClearFlags::Sky:
            glClearColor(lighting.skyHorizon.r, lighting.skyHorizon.g, lighting.skyHorizon.b, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        case CameraClearFlags::SolidColor: {
            const Vec4& c = camera.backgroundColor;
            glClearColor(c.r, c.g, c.b, c.a);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        }
        case CameraClearFlags::Depth:
            glClear(GL_DEPTH_BUFFER_BIT);
            break;
        case CameraClearFlags::Nothing:
            break;
    }
}

void GlRenderer::SetMeshUniforms(const Camera& camera, const Mat4& viewProjection, const Lighting& lighting,
                                 const ShadowView* shadow) {
    (void)camera;
    SetUniform(mesh_.viewProjection, viewProjection);
    SetUniform(mesh_.shadowMatrix, shadow ? shadow->textureMatrix : Mat4(1.0f));
    SetUniform(mesh_.normalOffset, shadow ? 1.5f * shadow->texel : 0.0f);
    SetUniform(mesh_.toLight, lighting.toLight);
    SetUniform(mesh_.lightColor, lighting.color);
    SetUniform(mesh_.ambientSky, lighting.ambientSky);
    SetUniform(mesh_.ambientGround, lighting.ambientGround);
    SetUniform(mesh_.eye, eye_);
    SetUniform(mesh_.forward, forward_);
    SetUniform(mesh_.shadowMap, kShadowUnit);
    SetUniform(mesh_.shadowStrength, shadow ? lighting.shadowStrength : 0.0f);
    SetUniform(mesh_.fogColor, lighting.skyHorizon);
    SetUniform(mesh_.fog, Vec2(lighting.fogStart, 1.0f / (lighting.fogEnd - lighting.fogStart)));
    glActiveTexture(GL_TEXTURE0 + kShadowUnit);
    glBindTexture(GL_TEXTURE_2D, shadowTexture_);
    glActiveTexture(GL_TEXTURE0);
}

void GlRenderer::Upload(GLuint buffer, const void* data, std::size_t bytes) {
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), data, GL_STREAM_DRAW);
}

void GlRenderer::DrawInstances(MeshShape shape, const Instance* instances, std::size_t count,
                               bool shadowPass) {
    const GpuMesh& mesh = meshes_[static_cast<int>(shape)];
    glBindVertexArray(mesh.vao);
    Upload(instanceBuffer_, instances, count * sizeof(Instance));
    const auto field = [](std::size_t floats) {
        return reinterpret_cast<const void*>(floats * sizeof(float));
    };
    for (int r = 0; r < 3; ++r) {
        glVertexAttribPointer(shaders::kModelRow0 + r, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), field(r * 4));
        glVertexAttribPointer(shaders::kNormalRow0 + r, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              field(12 + r * 4));
    }
    glVertexAttribPointer(shaders::kSizeRadius, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), field(24));
    glVertexAttribPointer(shaders::kColor, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), field(28));
    glDrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_SHORT, nullptr,
                            static_cast<GLsizei>(count));
    if (shadowPass) {
        ++stats_.shadowDrawCalls;
    } else {
        ++stats_.drawCalls;
        stats_.instances += static_cast<int>(count);
    }
}

void GlRenderer::DrawOpaque() {
    for (int s = 0; s < kMeshShapeCount; ++s) {
        const auto& opaque = batches_[s].opaque;
        if (!opaque.empty()) DrawInstances(static_cast<MeshShape>(s), opaque.data(), opaque.size(), false);
    }
}

void GlRenderer::DrawGround(const Mat4& viewProjection, const Lighting& lighting, const ShadowView* shadow) {
    Instance ground{};
    // A quad lies in its xy plane; turned a quarter about x it faces up.
    const Mat4 model = glm::translate(Mat4(1.0f), Vec3(eye_.x, lighting.groundHeight, eye_.z)) *
                       glm::mat4_cast(AngleAxis(90.0f, Vec3(1.0f, 0.0f, 0.0f)));
    Rows(model, ground.model);
    const glm::mat3 normal = glm::transpose(glm::inverse(glm::mat3(model)));
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) ground.normal[r * 4 + c] = normal[c][r];
    ground.sizeRadius[0] = ground.sizeRadius[1] = kGroundExtent;
    ground.sizeRadius[2] = 1.0f;
    ground.color[3] = 1.0f;

    const float sun = std::max(lighting.toLight.y, 0.0f);
    const Vec3 lit = lighting.ground * (lighting.ambientSky + lighting.color * sun);
    const Vec3 dark =
        lighting.ground *
        (lighting.ambientSky + lighting.color * sun * (1.0f - (shadow ? lighting.shadowStrength : 0.0f)));
    groundProgram_.Use();
    SetUniform(ground_.viewProjection, viewProjection);
    SetUniform(ground_.shadowMatrix, shadow ? shadow->textureMatrix : Mat4(1.0f));
    SetUniform(ground_.normalOffset, shadow ? 1.5f * shadow->texel : 0.0f);
    SetUniform(ground_.eye, eye_);
    SetUniform(ground_.forward, forward_);
    SetUniform(ground_.toLight, lighting.toLight);
    SetUniform(ground_.shadowMap, kShadowUnit);
    SetUniform(ground_.litColor, lit);
    SetUniform(ground_.shadowColor, shadow ? dark : lit);
    SetUniform(ground_.fogColor, lighting.skyHorizon);
    SetUniform(ground_.fog, Vec2(lighting.fogStart, 1.0f / (lighting.fogEnd - lighting.fogStart)));
    DrawInstances(MeshShape::Quad, &ground, 1, false);
    --stats_.instances;  // the ground is the background, not a mesh of the scene
    meshProgram_.Use();
}

void GlRenderer::DrawSky(const Camera& camera, const Mat4& viewProjection, const Lighting& lighting) {
    (void)camera;
    glDepthMask(GL_FALSE);
    skyProgram_.Use();
    SetUniform(sky_.inverseViewProjection, glm::inverse(viewProjection));
    SetUniform(sky_.eye, eye_);
    SetUniform(sky_.skyTop, lighting.skyTop);
    SetUniform(sky_.skyHorizon, lighting.skyHorizon);
    SetUniform(sky_.below, lighting.drawGround ? lighting.skyHorizon : lighting.ground);
    glBindVertexArray(skyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats_.drawCalls;
    glDepthMask(GL_TRUE);
    meshProgram_.Use();
}

void GlRenderer::DrawTransparent() {
    if (transparent_.empty()) return;
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    meshProgram_.Use();
    // Runs of one shape in the sorted order share a draw.
    for (std::size_t start = 0; start < transparent_.size();) {
        std::size_t end = start + 1;
        while (end < transparent_.size() && transparent_[end].shape == transparent_[start].shape) ++end;
        scratch_.clear();
        for (std::size_t i = start; i < end; ++i) scratch_.push_back(transparent_[i].instance);
        DrawInstances(transparent_[start].shape, scratch_.data(), scratch_.size(), false);
        start = end;
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

void GlRenderer::DrawParticles(const Camera& camera, const Mat4& viewProjection) {
    if (particles_.empty()) return;
    const std::size_t count = particles_.size() / kParticleFloats;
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
    Upload(particleBuffer_, particles_.data(), particles_.size() * sizeof(float));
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

void GlRenderer::FinishFrame() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, Screen::Width(), Screen::Height());
    stats_.drawCalls += overlay_->Flush(Screen::Width(), Screen::Height());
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

Picture GlRenderer::ReadTexture(const RenderTexture& texture) {
    glBindFramebuffer(GL_FRAMEBUFFER, FramebufferOf(texture));
    Picture picture = ReadBound(std::max(texture.width, 1), std::max(texture.height, 1));
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return picture;
}

}  // namespace rt
