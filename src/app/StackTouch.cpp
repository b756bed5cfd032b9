/*
 * Turns a stack of pieces into a screen point for a touch, by projecting the pieces' collision
 * boxes through the main camera and then casting rays back through the resulting points.
 * Candidates does the projection, Visible tests its points in order against the UI and the scene,
 * and Point falls back to the first candidate when none passes. Nothing is stored between calls,
 * so an answer holds only for the camera, pieces and screen size at that moment.
 */
#include "app/StackTouch.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>

#include "core/FurnitureController.h"
#include "runtime/BoxCollider.h"
#include "runtime/Camera.h"
#include "runtime/Input.h"
#include "runtime/Node.h"
#include "runtime/Scene.h"
#include "runtime/ui/EventSystem.h"

namespace {

constexpr std::uint32_t kPieceLayerMask = 1u << 11;
constexpr float kPickRayLength = 1000.0f;
constexpr int kGrid = 8;

// The piece's own collision box: on its node, or below it but not inside a piece stacked on it.
const rt::BoxCollider* OwnCollider(const rt::Node& node) {
    if (const auto* box = node.GetComponent<rt::BoxCollider>()) return box;
    for (const rt::Node* child : node.Children()) {
        // Stacked pieces hang below this one in the node tree. Without this skip the search could
        // return a stacked piece's box and measure the wrong piece.
        if (child->GetComponent<FurnitureController>()) continue;
        if (const auto* box = OwnCollider(*child)) return box;
    }
    return nullptr;
}

std::array<rt::Vec3, 8> WorldCorners(const rt::BoxCollider& box) {
    std::array<rt::Vec3, 8> corners{};
    const rt::Vec3 half = box.size * 0.5f;
    for (int i = 0; i < 8; ++i) {
        // The three low bits of i pick the sides of x, y and z, so i = 5 (binary 101) is the
        // corner at +x, -y, +z.
        const rt::Vec3 sign((i & 1) ? 1.0f : -1.0f, (i & 2) ? 1.0f : -1.0f, (i & 4) ? 1.0f : -1.0f);
        corners[i] = box.GetNode().TransformPoint(box.center + half * sign);
    }
    return corners;
}

// Centre of the box's upper face in the world (pieces at rest are upright or upside down).
rt::Vec3 TopCentre(const rt::BoxCollider& box) {
    // A flipped piece has its local upper face underneath, so the top is the highest world corner,
    // not the local +y side.
    float top = -std::numeric_limits<float>::infinity();
    for (const rt::Vec3& c : WorldCorners(box)) top = std::max(top, c.y);
    const rt::Vec3 centre = box.GetNode().TransformPoint(box.center);
    return {centre.x, top, centre.z};
}

// A point where the UI takes the touch (a HUD button) never reaches the board.
bool UnderUi(const rt::Vec2& screen) {
    const rt::ui::EventSystem* events = rt::ui::EventSystem::Current();
    return events && events->HitTest(screen) != nullptr;
}

FurnitureController* PieceOf(rt::Node* node) {
    for (; node; node = node->Parent())
        if (auto* piece = node->GetComponent<FurnitureController>()) return piece;
    return nullptr;
}

}  // namespace

std::vector<rt::Vec2> StackTouch::Candidates(const rt::Scene& scene,
                                             const std::vector<FurnitureController*>& stack) {
    const rt::Camera* camera = scene.MainCamera();
    if (!camera) return {};
    const rt::Vec2 screen(static_cast<float>(rt::Screen::Width()), static_cast<float>(rt::Screen::Height()));
    auto onScreen = [&screen](const rt::Vec3& p) {
        // Depth must be positive because a point behind the camera can still project inside the
        // screen.
        return p.z > 0.0f && p.x >= 0.0f && p.y >= 0.0f && p.x < screen.x && p.y < screen.y;
    };

    std::optional<float> topHeight;
    std::optional<rt::Vec2> preferred;
    // The outline starts inverted, so the first accepted corner sets both ends. If none is
    // accepted, the test after the loop returns an empty list.
    rt::Vec2 low(screen);
    rt::Vec2 high(0.0f);
    for (const FurnitureController* piece : stack) {
        const rt::BoxCollider* box = OwnCollider(piece->GetNode());
        if (!box) continue;
        const rt::Vec3 top = TopCentre(*box);
        const rt::Vec3 projected = camera->WorldToScreenPoint(top);
        if (onScreen(projected) && (!topHeight || top.y > *topHeight)) {
            topHeight = top.y;
            preferred = rt::Vec2(projected);
        }
        for (const rt::Vec3& corner : WorldCorners(*box)) {
            const rt::Vec3 p = camera->WorldToScreenPoint(corner);
            if (p.z <= 0.0f) continue;
            const rt::Vec2 clamped = glm::clamp(rt::Vec2(p), rt::Vec2(0.0f), screen - 1.0f);
            low = glm::min(low, clamped);
            high = glm::max(high, clamped);
        }
    }
    if (low.x > high.x || low.y > high.y) return {};
    if (!preferred) preferred = (low + high) * 0.5f;

    std::vector<rt::Vec2> candidates{*preferred};
    // Nine steps per axis give 81 points, edges included. With low (100, 200) and high (260, 360),
    // i = 1 and j = 2 give (120, 240).
    for (int i = 0; i <= kGrid; ++i)
        for (int j = 0; j <= kGrid; ++j)
            candidates.push_back(low + (high - low) * rt::Vec2(i, j) / static_cast<float>(kGrid));
    const rt::Vec2 first = *preferred;
    // Sorting starts after the preferred point, which Point relies on finding at the front. The
    // stable sort keeps equally distant points in grid order.
    std::stable_sort(candidates.begin() + 1, candidates.end(),
                     [&first](const rt::Vec2& a, const rt::Vec2& b) {
                         return glm::distance(a, first) < glm::distance(b, first);
                     });
    return candidates;
}

std::optional<rt::Vec2> StackTouch::Visible(const rt::Scene& scene,
                                            const std::vector<FurnitureController*>& stack,
                                            const RowColModel& cell) {
    const rt::Camera* camera = scene.MainCamera();
    if (!camera) return std::nullopt;
    for (const rt::Vec2& candidate : Candidates(scene, stack)) {
        if (UnderUi(candidate)) continue;
        const auto hit = scene.Raycast(camera->ScreenPointToRay(candidate), kPickRayLength, kPieceLayerMask);
        const FurnitureController* piece = hit ? PieceOf(hit->node) : nullptr;
        // Any piece of the stack will do, because pieces carried onto a cell take it as their
        // currentRowCol; initRowCol would match only the base.
        if (piece && piece->currentRowCol == cell) return candidate;
    }
    return std::nullopt;
}

std::optional<rt::Vec2> StackTouch::Point(const rt::Scene& scene,
                                          const std::vector<FurnitureController*>& stack,
                                          const RowColModel& cell) {
    if (auto visible = Visible(scene, stack, cell)) return visible;
    const auto candidates = Candidates(scene, stack);
    if (candidates.empty()) return std::nullopt;
    return candidates.front();
}
