#pragma once
// Behaviour attached to a node. Lifecycle, in order:
//   Awake      once, when added to the node
//   OnEnable   when the component is enabled and its node becomes active in the hierarchy
//   Start      once, before the first Update, at the next update pass of its scene
//   Update     every frame while enabled and active
//   OnDisable  when it stops being enabled-and-active; when its node leaves the active
//              hierarchy its routines are stopped too (disabling the component alone keeps them)
//   OnDestroy  when its node is destroyed (end of frame)
#include <string>

#include "runtime/Routine.h"

namespace rt {

class Node;
class Scene;

class Component {
public:
    Component() = default;
    virtual ~Component();
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    Node& GetNode() const { return *node_; }
    Scene* GetScene() const;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled and on a node that is active in the hierarchy.
    bool IsActiveAndEnabled() const;

    // Step routines owned by this component. The routine runs at once up to its first wait.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle& handle);
    void StopAllRoutines();
    std::size_t RunningRoutineCount() const;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update(float /*deltaTime*/) {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    // Runtime plumbing.
    void BindNode(Node* node) { node_ = node; }
    bool started = false;
    bool enabledCalled = false;
    bool destroyCalled = false;
    // Calls OnEnable or OnDisable when the enabled-and-active state differs from the last call.
    void SyncEnabledState();
    RoutineSet& Routines() { return routines_; }

private:
    Node* node_ = nullptr;
    bool enabled_ = true;
    RoutineSet routines_;
};

}  // namespace rt
