#pragma once
// A scene: a node tree with its own clock offset ("seconds since the scene was loaded"), its
// tweens and the collision world. One frame of a scene (Update) runs, in this order:
//   1. Start of components that have not started yet (in tree order);
//   2. Update of every enabled component on an active node (tree order, components in order);
//   3. step routines whose wait is over (owners in tree order, routines in start order);
//   4. tweens (animators are ordinary components and run in step 2);
//   5. deferred destruction of nodes marked with Destroy (OnDestroy, then freed).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/FrameClock.h"
#include "runtime/Math.h"
#include "runtime/Tween.h"

namespace rt {

class Node;
class Camera;
class BoxCollider;
class Component;

struct Ray {
    Vec3 origin{0.0f};
    Vec3 direction{0.0f, 0.0f, 1.0f};  // normalised
};

struct RaycastHit {
    BoxCollider* collider = nullptr;
    Node* node = nullptr;
    float distance = 0.0f;
    Vec3 point{0.0f};
};

class Scene {
public:
    explicit Scene(std::string name);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& Name() const { return name_; }
    Node& Root() { return *root_; }
    const Node& Root() const { return *root_; }
    // New node under `parent` (nullptr: the root).
    Node* CreateNode(std::string name, Node* parent = nullptr);
    // Node by path from the root, "Game/FurnitureRoot".
    Node* Find(std::string_view path) const;

    // Scene clock: seconds since the scene was loaded, and the current frame's delta.
    double Time() const { return time_; }
    double TimeSinceLoad() const { return time_; }
    float DeltaTime() const { return deltaTime_; }
    std::int64_t FrameCount() const { return frames_; }

    TweenManager& Tweens() { return tweens_; }

    // One frame of the scene (see the order above).
    void Update(float deltaTime);

    // Nearest collision box hit by the ray within maxDistance on a layer in layerMask
    // (bit n = layer n). Boxes on inactive nodes or disabled colliders are never hit.
    std::optional<RaycastHit> Raycast(const Ray& ray, float maxDistance, std::uint32_t layerMask) const;

    Camera* MainCamera() const { return mainCamera_; }
    void SetMainCamera(Camera* camera) { mainCamera_ = camera; }

    // Number of live nodes, the root included.
    std::size_t NodeCount() const;

    // Runtime plumbing.
    void QueueDestroy(Node* node);
    void RegisterCollider(BoxCollider* c);
    void UnregisterCollider(BoxCollider* c);
    void OnComponentDestroyed(Component* c);

private:
    void RunStarts(Node& node);
    void RunUpdates(Node& node, float dt);
    void RunRoutines(Node& node);
    void FlushDestroyed();
    void FreeTornDown(const std::vector<Node*>& tops);

    std::string name_;
    std::unique_ptr<Node> root_;
    double time_ = 0.0;
    float deltaTime_ = 0.0f;
    std::int64_t frames_ = 0;
    TweenManager tweens_;
    std::vector<Node*> destroyQueue_;
    std::vector<BoxCollider*> colliders_;
    Camera* mainCamera_ = nullptr;
};

}  // namespace rt
