/*
 * Turns one pointer sample per frame into calls on controls. Update and Taken both lead to a
 * guarded Process, which rebuilds the layout, hit-tests once and runs each button's gesture
 * through press, move and release with that same hit. The gesture slots hold plain pointers to
 * controls, and a handler may lead to Forget or OnDisable, which clear them. That is why the code
 * tests those pointers again after sending an event. A registry shared by all instances records
 * which system is current.
 */
#include "runtime/ui/EventSystem.h"

#include <algorithm>

#include "runtime/Input.h"
#include "runtime/Node.h"
#include "runtime/Scene.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/Selectable.h"

namespace rt::ui {

namespace {

// Holds every constructed system, enabled or not, without owning any; the constructor and
// destructor keep the list in step.
struct Registry {
    std::vector<EventSystem*> all;
    EventSystem* current = nullptr;
};

Registry& Systems() {
    static Registry registry;
    return registry;
}

// Climbs from the node and returns the first active control that wants the event, so a press and a
// drag starting on one element can go to different controls. The root canvas's own node is still
// searched before the climb stops; a nested canvas does not stop it. A null node gives null.
template <class Want>
Selectable* HandlerOf(Node* node, Want want) {
    for (Node* n = node; n; n = n->Parent()) {
        for (std::size_t i = 0; i < n->ComponentCount(); ++i) {
            auto* s = dynamic_cast<Selectable*>(n->GetComponentAt(i));
            if (s && s->IsActiveAndEnabled() && want(*s)) return s;
        }
        if (const auto* canvas = n->GetComponent<Canvas>(); canvas && canvas->IsRootCanvas()) break;
    }
    return nullptr;
}

}  // namespace

Selectable* PressHandlerOf(Node* node) {
    return HandlerOf(node, [](const Selectable& s) { return s.HandlesPress(); });
}

Selectable* DragHandlerOf(Node* node) {
    return HandlerOf(node, [](const Selectable& s) { return s.HandlesDrag(); });
}

PointerFrame PointerFrame::FromInput() {
    PointerFrame frame;
    frame.position = Vec2(Input::MousePosition());
    for (int b = 0; b < 3; ++b) {
        // The same index later selects the gesture slot and is cast to PointerButton, so the three
        // must keep one order.
        auto& state = frame.buttons[static_cast<std::size_t>(b)];
        state.held = Input::GetMouseButton(b);
        state.down = Input::GetMouseButtonDown(b);
        state.up = Input::GetMouseButtonUp(b);
    }
    return frame;
}

EventSystem::EventSystem() {
    Systems().all.push_back(this);
}

EventSystem::~EventSystem() {
    Registry& r = Systems();
    std::erase(r.all, this);
    if (r.current == this) r.current = nullptr;
}

EventSystem* EventSystem::Current() {
    return Systems().current;
}

const std::vector<EventSystem*>& EventSystem::All() {
    return Systems().all;
}

bool EventSystem::PointerTaken() {
    EventSystem* system = Current();
    return system && system->Taken();
}

// Open gestures are dropped without telling their controls. The processed frame number stays, so
// enabling again within a frame does not route that frame twice.
void EventSystem::OnEnable() {
    Systems().current = this;
    gestures_ = {};
    taken_ = false;
}

void EventSystem::OnDisable() {
    Registry& r = Systems();
    if (r.current == this) {
        r.current = nullptr;
        // The one enabled before takes over again.
        for (auto it = r.all.rbegin(); it != r.all.rend(); ++it)
            if (*it != this && (*it)->IsActiveAndEnabled()) {
                // The list is in construction order, so scanning from the back picks the latest
                // constructed system that is still enabled.
                r.current = *it;
                break;
            }
    }
    // A control held down at this moment gets no pointer-up, click or exit; resetting its pointer
    // state takes their place.
    for (Gesture& g : gestures_)
        if (g.press) g.press->ResetPointerState();
    gestures_ = {};
    taken_ = false;
}

void EventSystem::Update(float) {
    EnsureProcessed();
}

bool EventSystem::Taken() {
    EnsureProcessed();
    return taken_;
}

void EventSystem::EnsureProcessed() {
    const Scene* scene = GetScene();
    if (!scene || !IsActiveAndEnabled() || processedFrame_ == scene->FrameCount()) return;
    Process();
}

void EventSystem::Process() {
    Process(PointerFrame::FromInput());
}

void EventSystem::Process(const PointerFrame& frame) {
    if (Scene* scene = GetScene()) {
        // The frame is stamped before any handler runs. A handler that asks PointerTaken() then
        // gets the current answer instead of starting a second pass inside this one.
        processedFrame_ = scene->FrameCount();
        layout_.Build(*scene);
    }
    Hit hit;
    if (auto found = layout_.HitTest(frame.position)) {
        hit.node = found->entry->node;
        hit.canvas = found->group->rootCanvas;
    }
    // Carries ownership over from earlier frames. With a press on the UI in frame 10 and a release
    // in frame 12, Press sets the flag in 10, this line in 11 and 12, and in 13 it is false again.
    taken_ = gestures_[0].active && gestures_[0].taken;
    for (std::size_t b = 0; b < gestures_.size(); ++b)
        Step(static_cast<PointerButton>(b), frame.buttons[b], frame.position, hit);
}

void EventSystem::Step(PointerButton button, const PointerButtonState& state, const Vec2& position,
                       const Hit& hit) {
    Gesture& g = gestures_[static_cast<std::size_t>(button)];
    // A new press while a gesture is still open (its release came in the same frame) ends it.
    if (state.down && g.active) Release(g, button, position, hit);
    if (state.down) Press(g, button, position, hit);
    if (g.active) Move(g, button, position, hit);
    // Closing depends on the button not being held, not on the up flag, so a gesture ends even if
    // that flag was missed. A tap that goes down and up within one frame runs press, move and
    // release in this one call.
    if (g.active && !state.held) Release(g, button, position, hit);
}

// Canvas coordinates are those of the target's canvas and keep their defaults if there is no
// target or canvas. The delta is measured from lastPosition, so events must be built before Move
// advances it.
PointerEventData EventSystem::DataFor(const Gesture& g, PointerButton button, const Vec2& position,
                                      const Hit& hit, const Selectable* target) const {
    PointerEventData e;
    e.button = button;
    e.position = position;
    e.delta = position - g.lastPosition;
    e.pressPosition = g.pressPosition;
    e.dragging = g.dragging;
    e.eligibleForClick = g.eligibleForClick;
    e.pressedNode = g.press ? &g.press->GetNode() : nullptr;
    e.hitNode = hit.node;
    e.frame = processedFrame_;
    const Canvas* canvas = nullptr;
    if (target) NodeToCanvas(target->GetNode(), &canvas);
    if (canvas) {
        e.canvasPosition = canvas->ScreenToCanvas(position);
        e.canvasDelta = e.canvasPosition - canvas->ScreenToCanvas(g.lastPosition);
        e.canvasPressPosition = canvas->ScreenToCanvas(g.pressPosition);
    }
    return e;
}

// A hit on a descendant counts, so sliding onto a button's label does not leave the button. An
// unrelated element in front of the control does.
bool EventSystem::IsOver(const Hit& hit, const Selectable* control) {
    if (!hit.node || !control) return false;
    const Node* node = &control->GetNode();
    return hit.node == node || hit.node->IsDescendantOf(node);
}

// The gesture is filled in completely before the first handler is called. It is taken whenever
// something was hit, even if no control wants the press, so the game does not react to a press on
// a bare panel.
void EventSystem::Press(Gesture& g, PointerButton button, const Vec2& position, const Hit& hit) {
    g = Gesture{};
    g.active = true;
    g.taken = hit.node != nullptr;
    g.pressPosition = g.lastPosition = position;
    g.eligibleForClick = true;
    g.press = PressHandlerOf(hit.node);
    g.drag = DragHandlerOf(hit.node);
    if (button == PointerButton::Primary && g.taken) taken_ = true;
    if (g.drag) g.drag->SendInitializePotentialDrag(DataFor(g, button, position, hit, g.drag));
    if (g.press) {
        g.inside = true;
        g.press->SendPointerDown(DataFor(g, button, position, hit, g.press));
    }
}

void EventSystem::Move(Gesture& g, PointerButton button, const Vec2& position, const Hit& hit) {
    if (g.press) {
        const bool inside = IsOver(hit, g.press);
        if (inside != g.inside) {
            g.inside = inside;
            const PointerEventData e = DataFor(g, button, position, hit, g.press);
            if (inside)
                g.press->SendPointerEnter(e);
            else
                g.press->SendPointerExit(e);
        }
    }
    const Vec2 travel = position - g.pressPosition;
    const float threshold = static_cast<float>(std::max(0, pixelDragThreshold));
    // Travel is measured from the press point and compared squared: with a threshold of 10, a move
    // of (6, 8) gives 100 and starts the drag, while (6, 7) gives 85 and does not. A threshold of
    // zero or less starts it in the press frame.
    if (!g.dragging && g.drag && glm::dot(travel, travel) >= threshold * threshold) {
        g.dragging = true;
        if (g.press && g.press != g.drag) {
            Selectable* lost = g.press;
            // Cleared before the pointer-up is sent, so Release later sends this control nothing
            // more. When one control takes both press and drag, this block is skipped and it can
            // still be clicked.
            g.press = nullptr;
            g.eligibleForClick = false;
            lost->SendPointerUp(DataFor(g, button, position, hit, lost));
        }
        if (g.drag) g.drag->SendBeginDrag(DataFor(g, button, position, hit, g.drag));
    }
    // The frame that begins a drag usually sends its first drag event too, because lastPosition
    // still holds the previous sample. A resting pointer sends none.
    if (g.dragging && g.drag && position != g.lastPosition)
        g.drag->SendDrag(DataFor(g, button, position, hit, g.drag));
    g.lastPosition = position;
}

void EventSystem::Release(Gesture& g, PointerButton button, const Vec2& position, const Hit& hit) {
    if (Selectable* pressed = g.press) {
        pressed->SendPointerUp(DataFor(g, button, position, hit, pressed));
        // Stricter than being over the control: releasing on a nested control that takes presses
        // itself does not click the outer one. The pointer is compared again because the
        // pointer-up handler may have made the gesture forget the control.
        if (g.press == pressed && g.eligibleForClick && PressHandlerOf(hit.node) == pressed)
            pressed->SendPointerClick(DataFor(g, button, position, hit, pressed));
        if (g.press == pressed && g.inside)
            pressed->SendPointerExit(DataFor(g, button, position, hit, pressed));
    }
    if (g.dragging && g.drag) g.drag->SendEndDrag(DataFor(g, button, position, hit, g.drag));
    // Read after the handlers and before the reset, so a handler that disabled this system leaves
    // the pointer free.
    const bool taken = g.taken;
    g = Gesture{};
    if (button == PointerButton::Primary && taken) taken_ = true;
}

Node* EventSystem::HitTest(const Vec2& screen) const {
    auto hit = layout_.HitTest(screen);
    return hit ? hit->entry->node : nullptr;
}

Selectable* EventSystem::PressedControl(PointerButton button) const {
    return gestures_[static_cast<std::size_t>(button)].press;
}

// The drag candidate is known from the press on, but is reported only once the threshold has been
// passed.
Selectable* EventSystem::DraggedControl(PointerButton button) const {
    const Gesture& g = gestures_[static_cast<std::size_t>(button)];
    return g.dragging ? g.drag : nullptr;
}

bool EventSystem::IsDragging(PointerButton button) const {
    return gestures_[static_cast<std::size_t>(button)].dragging;
}

// Only compares addresses, so it can be called while the control is being destroyed. The gesture
// itself stays open and taken, which keeps the rest of it from reaching the game.
void EventSystem::Forget(const Selectable* control) {
    for (Gesture& g : gestures_) {
        if (g.press == control) g.press = nullptr;
        if (g.drag == control) g.drag = nullptr;
    }
}

}  // namespace rt::ui
