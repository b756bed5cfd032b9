#pragma once
// A reward page's 3D view: a stage far from the board, a camera that draws only the stage's layer
// into a texture, and the raw image on the page that shows that texture. The board's camera never
// reaches the stage (it lies beyond its far clip) and the view's camera sees nothing else, so a
// model copied under Stage() shows on the page once its layer is the view's
// (rt::Node::SetLayerInHierarchy).
//
//   RewardModelView view = RewardModelView::Build(*content, {.name = "GiftView", .layer = 10, ...});
//   RewardFurniture::ShowModel(*view.stage, furnitureIdx, view.layer);
//   view.SetActive(true);
#include <string>

#include "pages/RewardWidgets.h"
#include "runtime/Math.h"

namespace rt {
class Camera;
class Node;
class RawImage;
class Text;
}  // namespace rt

// The dim over the board, the page's heading and the title's coin counter (its icon and amount
// are what coin flights aim at), the amount clear of the coin however many digits it has.
RewardWidgets::Counter RewardPageTitle(rt::Node& root, const std::string& heading);

// A soft golden star turning slowly behind a model in a view, with a burst of sparks when shown.
rt::Node* RewardLight(rt::Node& parent, std::string name, float diameter, rt::Vec2 at);

struct RewardModelView {
    struct Setup {
        std::string name;
        int layer = 10;
        // Where the stage stands in the world; each view has a place of its own.
        rt::Vec3 stageAt{0.0f};
        // The picture on the page, in canvas units.
        rt::Vec2 size{600.0f, 600.0f};
        rt::Vec2 anchor{0.5f, 0.5f};
        rt::Vec2 at{0.0f};
        // A perspective camera this far from the stage's middle, looking down at `pitch` degrees;
        // or, when orthographicSize > 0, a straight orthographic view that high (half, in world
        // units) from that distance.
        float distance = 4.0f;
        float pitch = 20.0f;
        float fieldOfView = 30.0f;
        float orthographicSize = 0.0f;
        rt::Vec3 lookAt{0.0f};  // from the stage's origin
    };

    // The stage, the camera and the picture under `page` (the picture) and its scene's root (the
    // rest), all shown.
    static RewardModelView Build(rt::Node& page, const Setup& setup);

    // The stage with its camera and the picture, on or off together.
    void SetActive(bool active);

    int layer = 0;
    rt::Node* stage = nullptr;
    rt::Camera* camera = nullptr;
    rt::RawImage* picture = nullptr;
};
