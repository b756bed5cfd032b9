#pragma once
// The renderer's small programs (GLSL ES 3.00): lit meshes, the ground, shadow depth, the sky,
// particles, the 2D overlay (text, rounded panels, pictures) and the UI's draw list.
namespace rt::shaders {

// Per-vertex attributes of every mesh, then the per-instance ones.
enum MeshAttribute {
    kPosition = 0,
    kNormal = 1,
    kModelRow0 = 2,   // three rows of the model matrix (3x4)
    kNormalRow0 = 5,  // three rows of the normal matrix; w of the first holds the shine
    kSizeRadius = 8,  // mesh size and sweep radius
    kColor = 9,
};

extern const char* const kMeshVertex;
extern const char* const kMeshFragment;
extern const char* const kGroundFragment;
extern const char* const kShadowVertex;
extern const char* const kShadowFragment;
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;
extern const char* const kParticleVertex;
extern const char* const kParticleFragment;
extern const char* const kOverlayVertex;
extern const char* const kOverlayFragment;
extern const char* const kUiVertex;
extern const char* const kUiFragment;

}  // namespace rt::shaders
