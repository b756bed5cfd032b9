#pragma once
// The UI event system: once a frame it lays out the canvases of its scene, finds what is under
// the pointer and routes the pointer's gesture to the controls.
//
//   scene.CreateNode("EventSystem")->AddComponent<rt::ui::EventSystem>();   // first in the scene
//   ...
//   void Board::Update(float) {
//       if (rt::ui::EventSystem::PointerTaken()) return;   // this gesture belongs to the UI
//       ...
//   }
//
// The canvases are those of the event system's scene and, in the application's active scene,
// those of its persistent scene too (ui/CanvasLayout.h). A gesture (press to release of one
// button) is routed like this:
// - Press: the front-most element under the pointer (canvas groups by sort order, then the
//   latest in hierarchy order) that stops the pointer is hit; the press goes to the nearest
//   control at or above it that takes presses (SendPointerDown), and the control that would take
//   a drag is told a drag may follow. A press that hits a UI element belongs to the UI for its
//   whole gesture: PointerTaken() stays true from the press frame through the release frame,
//   even when the element is not interactable or goes away meanwhile.
// - Move: leaving the pressed control sends it an exit, coming back an enter (its pressed look
//   follows). Once the pointer is pixelDragThreshold pixels or more from the press point, a
//   drag begins on the nearest control at or above the hit element that takes drags; when that
//   is not the pressed control, the pressed control gets its pointer-up and loses the click.
//   Every later move sends a drag.
// - Release: pointer-up to the pressed control, then a click when the pointer is still over it
//   (a release elsewhere does not click), then the finger leaves it (exit), then the drag ends.
// There is no hover: enter and exit concern the pressed control only, as a finger is over a
// control only while it touches it. Only the primary button acts on controls (Selectable filters the others);
// the event system follows each button's gesture on its own.
//
// Process() runs once per scene frame: from the component's Update, or earlier when something
// asks PointerTaken() first in that frame (so the answer never lags a frame). Create the event
// system's node before the game's nodes so that button handlers run before the game's Update.
#include <array>
#include <cstdint>
#include <vector>

#include "runtime/Component.h"
#include "runtime/Math.h"
#include "runtime/ui/CanvasLayout.h"
#include "runtime/ui/PointerEventData.h"

namespace rt {
class Selectable;
}

namespace rt::ui {

struct PointerButtonState {
    bool held = false;
    bool down = false;  // went down this frame
    bool up = false;    // went up this frame
};

// The pointer in one frame: a position in screen pixels and three buttons.
struct PointerFrame {
    Vec2 position{0.0f};
    std::array<PointerButtonState, 3> buttons{};
    static PointerFrame FromInput();
};

class EventSystem : public Component {
public:
    static constexpr int kDefaultDragThreshold = 10;
    // Pixels the pointer must travel from the press before a drag begins.
    int pixelDragThreshold = kDefaultDragThreshold;

    // The event system enabled last (nullptr when none is enabled).
    static EventSystem* Current();
    static const std::vector<EventSystem*>& All();
    // Whether the primary pointer's gesture in this frame belongs to the UI (false without an
    // event system).
    static bool PointerTaken();

    bool Taken();
    void Process();
    void Process(const PointerFrame& frame);
    // The front-most UI element under a screen point, as of the last layout.
    Node* HitTest(const Vec2& screen) const;
    Selectable* PressedControl(PointerButton button = PointerButton::Primary) const;
    Selectable* DraggedControl(PointerButton button = PointerButton::Primary) const;
    bool IsDragging(PointerButton button = PointerButton::Primary) const;
    const CanvasLayout& Layout() const { return layout_; }
    // Drops every reference to a control that is going away.
    void Forget(const Selectable* control);

    EventSystem();
    ~EventSystem() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update(float deltaTime) override;

private:
    struct Gesture {
        bool active = false;
        bool taken = false;
        bool dragging = false;
        bool eligibleForClick = false;
        bool inside = false;
        Selectable* press = nullptr;
        Selectable* drag = nullptr;
        Vec2 pressPosition{0.0f};
        Vec2 lastPosition{0.0f};
    };
    struct Hit {
        Node* node = nullptr;
        const Canvas* canvas = nullptr;
    };

    void EnsureProcessed();
    void Step(PointerButton button, const PointerButtonState& state, const Vec2& position, const Hit& hit);
    void Press(Gesture& g, PointerButton button, const Vec2& position, const Hit& hit);
    void Move(Gesture& g, PointerButton button, const Vec2& position, const Hit& hit);
    void Release(Gesture& g, PointerButton button, const Vec2& position, const Hit& hit);
    PointerEventData DataFor(const Gesture& g, PointerButton button, const Vec2& position, const Hit& hit,
                             const Selectable* target) const;
    static bool IsOver(const Hit& hit, const Selectable* control);

    std::array<Gesture, 3> gestures_{};
    CanvasLayout layout_;
    std::int64_t processedFrame_ = -1;
    bool taken_ = false;
};

// The nearest control at or above `node` (up to its canvas) that takes presses, or drags.
Selectable* PressHandlerOf(Node* node);
Selectable* DragHandlerOf(Node* node);

}  // namespace rt::ui
