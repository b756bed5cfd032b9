#pragma once
// The renderer's small programs (GLSL ES 3.00): lit meshes, the ground (with its shadows, and
// with the fog alone), shadow depth, the sky, particles, the 2D overlay (text, rounded panels,
// pictures) and the UI's draw list.
#include <string>

namespace rt::shaders {

// Attributes of a lit mesh vertex (see MeshBatch.h); a depth vertex has the position alone.
enum MeshAttribute {
    kPositionShine = 0,
    kNormal = 1,
    kColor = 2,
};

extern const char* const kMeshVertex;
extern const char* const kMeshFragment;
extern const char* const kGroundVertex;
extern const char* const kGroundFragment;
extern const char* const kGroundFogFragment;
extern const char* const kShadowVertex;
extern const char* const kShadowFragment;
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;
extern const char* const kParticleVertex;
extern const char* const kParticleFragment;
extern const char* const kOverlayVertex;
extern const char* const kOverlayFragment;
extern const char* const kUiVertex;
// The UI's fragment program without its first lines: UiFragmentSource adds them for one mode,
// or for every mode when `mode` is kUiAllModes.
extern const char* const kUiFragment;
constexpr int kUiModes = 5;
constexpr int kUiAllModes = -1;
constexpr int kUiPlainColour = 5;  // a mode of its own for a program: the tint alone
std::string UiFragmentSource(int mode);

}  // namespace rt::shaders
