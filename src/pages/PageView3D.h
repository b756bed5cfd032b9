#pragma once
// A page's 3D view: a camera of its own draws a small stage into a render texture, and a raw
// image on the page shows that texture. The model thus sits in the page's own drawing order:
// over what the page built before the raw image (its background) and under what comes after
// (its texts and buttons).
//
//   // in BuildContent, after the page's background and before its buttons:
//   PageView3D* view = PageView3D::Create(*content, "GiftView", {900.0f, 900.0f});
//   view->SetTurnSpeed(40.0f);                            // a turntable; 0 stands still
//   rt::Node* sofa = view->ShowPrefab("Prefabs/Cubes/Sofa");   // copied, centred, framed
//   rt::Node* box = view->AddPrefab("Prefabs/Game/GiftBox", &view->Stage());   // not framed
//
// The stage is a node at the scene's root ("PageStage:" + the view's name), far from the board
// and from every other view's stage, holding the view's light, its camera and the model root
// (the turntable). Copies put on it are moved to kLayer with all their descendants and lose
// their colliders, so the board's touches never reach them; kLayer is drawn by the views'
// cameras alone (the game's camera leaves it out, and each view's camera sees only its own
// stage). The view's light lights kLayer only; the board keeps its sun.
//
// The stage is active exactly while the raw image is active in the hierarchy: opening the page
// shows it, closing the page switches its camera and light off. The texture follows the raw
// image's size on the screen, and the camera is framed again when its shape changes. Headless
// runs build it all the same; only a drawing renderer (rt::GlRenderer) fills the texture, which
// the raw image shows from the first frame the page is drawn.
#include <cstdint>
#include <memory>
#include <string>

#include "runtime/Component.h"
#include "runtime/Framing.h"
#include "runtime/Math.h"

namespace rt {
class Camera;
class Light;
class Node;
class RawImage;
struct RenderTexture;
}  // namespace rt

class PageView3D : public rt::Component {
public:
    // The pages' 3D layer: the game scene's camera does not draw it.
    static constexpr int kLayer = 10;
    static constexpr std::uint32_t kLayerMask = 1u << kLayer;
    // Where stages stand: far beyond the game camera's far clip, one every kStageSpacing units.
    static inline const rt::Vec3 kStageOrigin{5000.0f, 0.0f, 0.0f};
    static constexpr float kStageSpacing = 200.0f;
    // The texture's side in pixels stays within these.
    static constexpr int kMinTexture = 16;
    static constexpr int kMaxTexture = 2048;

    struct Options {
        // The angles the camera frames from, its field of view and the room around the model.
        rt::StageView view{-30.0f, 18.0f, 30.0f, 1.06f};
        // Degrees per second about the vertical; 0 stands still.
        float turnDegreesPerSecond = 0.0f;
        // The view's own light: from above, over the viewer's left shoulder.
        rt::Vec3 lightEulerAngles{42.0f, 24.0f, 0.0f};
        float lightIntensity = 0.7f;
        bool shadows = false;
        // What the texture holds where no model is: transparent lets the page show through.
        rt::Vec4 background{0.0f};
    };

    // A raw image `name` of `size` (canvas units) under `parent`, hung at `anchor` and placed
    // `at` from there as UiKit's widgets are, with its stage. The stage starts switched off
    // unless the raw image is active in the hierarchy already.
    static PageView3D* Create(rt::Node& parent, std::string name, rt::Vec2 size, const Options& options,
                              rt::Vec2 anchor = {0.5f, 0.5f}, rt::Vec2 at = rt::Vec2(0.0f));
    static PageView3D* Create(rt::Node& parent, std::string name, rt::Vec2 size);

    rt::RawImage& Image() const { return *image_; }
    rt::Camera& GetCamera() const { return *camera_; }
    rt::Node& CameraNode() const;
    rt::Light& GetLight() const { return *light_; }
    rt::Node& Stage() const { return *stage_; }
    // The turntable: what is under it turns; ShowPrefab puts its copy here.
    rt::Node& ModelRoot() const { return *modelRoot_; }
    const std::shared_ptr<rt::RenderTexture>& Texture() const { return texture_; }
    const Options& GetOptions() const { return options_; }

    // A copy of the prefab at `assetPath` under `parent` (the model root when none is given) on
    // kLayer, without colliders, shown even when the prefab comes up hidden. Not framed. Throws
    // rt::AssetError when the prefab cannot be loaded.
    rt::Node* AddPrefab(const std::string& assetPath, rt::Node* parent = nullptr);
    // Empties the model root, then copies the prefab into it, centred on the turntable's axis and
    // standing on the turntable, turned back to the start and framed.
    rt::Node* ShowPrefab(const std::string& assetPath);
    // Destroys what is under the model root (at the end of the frame, as every destroy).
    void ClearModels();
    // Frames the camera on the meshes below `node` from the view's angles; false when it has
    // none. The framing is kept: a change of the texture's shape frames the same box again.
    bool Frame(const rt::Node& node);
    void SetTurnSpeed(float degreesPerSecond) { options_.turnDegreesPerSecond = degreesPerSecond; }
    // The turntable back to its start.
    void ResetTurn();

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update(float deltaTime) override;

private:
    void Build(const Options& options);
    // The raw image's size in screen pixels, within the texture limits.
    glm::ivec2 WantedTextureSize() const;
    void FollowScreenSize();
    void ShowStage(bool shown);

    Options options_;
    rt::RawImage* image_ = nullptr;
    rt::Node* stage_ = nullptr;
    rt::Camera* camera_ = nullptr;
    rt::Light* light_ = nullptr;
    rt::Node* modelRoot_ = nullptr;
    std::shared_ptr<rt::RenderTexture> texture_;
    bool framed_ = false;
    rt::Vec3 frameMin_{0.0f};
    rt::Vec3 frameMax_{0.0f};
    float turn_ = 0.0f;
};
