/*
 * Keeps a component's enabled state in step with its callbacks and hands its routines to the set
 * it owns. SetEnabled goes through SyncEnabledState, which compares the present state with the one
 * last reported and calls OnEnable or OnDisable only on a difference.
 */
#include "runtime/Component.h"

#include "runtime/Log.h"
#include "runtime/Node.h"
#include "runtime/Scene.h"

namespace rt {

Component::~Component() {
    routines_.StopAll();
}

Scene* Component::GetScene() const {
    return node_ ? node_->GetScene() : nullptr;
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    SyncEnabledState();
}

bool Component::IsActiveAndEnabled() const {
    return enabled_ && !destroyCalled && node_ && node_->ActiveInHierarchy();
}

void Component::SyncEnabledState() {
    const bool active = IsActiveAndEnabled();
    if (active && !enabledCalled) {
        // Set before the callback, so a nested SyncEnabledState from inside OnEnable does not call
        // it a second time.
        enabledCalled = true;
        OnEnable();
    } else if (!active && enabledCalled) {
        enabledCalled = false;
        OnDisable();
    }
}

RoutineHandle Component::StartRoutine(Routine routine) {
    if (!routine.Valid()) return {};
    if (node_ && !node_->ActiveInHierarchy()) {
        // Deactivation stops routines, so one started on an inactive node could never run.
        Log::Warning("StartRoutine refused: node '" + node_->Path() + "' is inactive");
        return {};
    }
    // Without a scene the routine starts from time and frame 0.
    const Scene* scene = GetScene();
    const double now = scene ? scene->Time() : 0.0;
    const std::int64_t frame = scene ? scene->FrameCount() : 0;
    return routines_.Start(std::move(routine), now, frame);
}

void Component::StopRoutine(RoutineHandle& handle) {
    handle.Stop();
    handle.Reset();
}

void Component::StopAllRoutines() {
    routines_.StopAll();
}

std::size_t Component::RunningRoutineCount() const {
    return routines_.Count();
}

}  // namespace rt
