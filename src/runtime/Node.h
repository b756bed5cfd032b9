#pragma once
// A scene node: name, active flag, parent and ordered children, a transform and components.
// A node is owned by its parent (the scene's root owns the top level). Destroy() is deferred to
// the end of the frame and takes the whole subtree with it.
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "runtime/Math.h"

namespace rt {

class Component;
class Scene;
class Tween;

class Node {
public:
    explicit Node(std::string name = "Node");
    ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

    // Active flag. Deactivating calls OnDisable on the enabled components whose node leaves the
    // active hierarchy and stops their routines; activating calls OnEnable (and later Start).
    bool ActiveSelf() const { return activeSelf_; }
    bool ActiveInHierarchy() const;
    void SetActive(bool active);

    // Render layer (0..31); collision boxes carry their own layer.
    int Layer() const { return layer_; }
    void SetLayer(int layer) { layer_ = layer; }
    // This node's layer and all its descendants'.
    void SetLayerInHierarchy(int layer);

    // --- Hierarchy ---------------------------------------------------------------------------
    Node* Parent() const { return parent_; }
    Scene* GetScene() const { return scene_; }
    std::size_t ChildCount() const { return children_.size(); }
    Node* Child(std::size_t index) const { return children_[index].get(); }
    // Snapshot of the children in order (safe to iterate while re-parenting them).
    std::vector<Node*> Children() const;
    int SiblingIndex() const;
    // New empty node appended as the last child.
    Node* CreateChild(std::string name);
    // Takes ownership of a detached node and appends it as the last child.
    Node* AdoptChild(std::unique_ptr<Node> child);
    // Moves this node (with its subtree) under `parent`, appended last; nullptr means the scene
    // root. With worldPositionStays the world position, rotation and (as far as possible) scale
    // are kept, otherwise the local transform is kept. Refuses (returns false) a parent that is
    // this node or one of its descendants, or a parent in another scene.
    bool SetParent(Node* parent, bool worldPositionStays = true);
    // Direct child by name, or a descendant by a path "a/b/c" relative to this node.
    Node* FindChild(std::string_view name) const;
    Node* Find(std::string_view path) const;
    bool IsDescendantOf(const Node* ancestor) const;
    // Path from the scene root, for messages ("Game/FurnitureRoot/Sofa").
    std::string Path() const;

    // --- Transform -----------------------------------------------------------------------------
    const Vec3& LocalPosition() const { return localPosition_; }
    void SetLocalPosition(const Vec3& p);
    const Quat& LocalRotation() const { return localRotation_; }
    void SetLocalRotation(const Quat& q);
    Vec3 LocalEulerAngles() const;
    void SetLocalEulerAngles(const Vec3& degrees);
    const Vec3& LocalScale() const { return localScale_; }
    void SetLocalScale(const Vec3& s);

    Vec3 Position() const;
    void SetPosition(const Vec3& p);
    Quat Rotation() const;
    void SetRotation(const Quat& q);
    Vec3 EulerAngles() const;
    void SetEulerAngles(const Vec3& degrees);
    // Approximate world scale (product of the local scales along the chain).
    Vec3 LossyScale() const;

    const Mat4& LocalToWorld() const;
    Mat4 WorldToLocal() const;
    Vec3 TransformPoint(const Vec3& local) const;
    Vec3 InverseTransformPoint(const Vec3& world) const;
    Vec3 TransformDirection(const Vec3& local) const;

    // --- Components ----------------------------------------------------------------------------
    // Adds a component; its Awake runs at once, then OnEnable when the node is active.
    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = owned.get();
        AttachComponent(std::move(owned));
        return raw;
    }
    template <class T>
    T* GetComponent() const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    // Depth first, this node first.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !ActiveInHierarchy()) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (const auto& child : children_)
            if (auto* t = child->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectComponents<T>(out, includeInactive);
        return out;
    }
    std::size_t ComponentCount() const { return components_.size(); }
    Component* GetComponentAt(std::size_t index) const { return components_[index].get(); }

    // --- Lifetime ------------------------------------------------------------------------------
    // Marks the node and its subtree for destruction at the end of the frame.
    void Destroy();
    bool IsDestroyed() const { return destroyed_; }

    // Runtime plumbing (used by Scene and Component; not for game code).
    void AttachComponent(std::unique_ptr<Component> component);
    void SetSceneRecursive(Scene* scene);
    std::unique_ptr<Node> DetachFromParent();
    // Takes out every child that is torn down, in one pass over the children, keeping the order
    // of the rest; appends them to `out` in their order.
    void DetachTornDownChildren(std::vector<std::unique_ptr<Node>>& out);
    void MarkTransformDirty();
    // OnDisable then OnDestroy on every component of the subtree (parents first), their routines
    // stopped and the tweens registered on these nodes killed; the nodes are freed afterwards by
    // the owner.
    void TearDown();
    bool IsTornDown() const { return tornDown_; }
    // The tweens that end with this node (owned by it, or aimed at it or one of its components)
    // and may still play, in the order they were made. Tweens register themselves (Tween::Bind)
    // and leave when they are finished with or freed.
    std::vector<std::shared_ptr<Tween>> RegisteredTweens() const;

private:
    template <class T>
    void CollectComponents(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !ActiveInHierarchy()) return;
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        for (const auto& child : children_) child->CollectComponents<T>(out, includeInactive);
    }
    void PropagateActiveChange(bool wasActive);
    // Brings every component of the subtree in line with its enabled-and-active state.
    void SyncSubtreeComponents();
    void CollectSubtree(std::vector<Node*>& out);
    void MarkSubtreeDestroyed();
    bool IsSceneRoot() const;

    std::string name_;
    bool activeSelf_ = true;
    bool destroyed_ = false;
    bool tornDown_ = false;
    int layer_ = 0;
    Node* parent_ = nullptr;
    Scene* scene_ = nullptr;
    std::vector<std::unique_ptr<Node>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    // Ends of the list of registered tweens, linked through the tweens themselves. Bookkeeping
    // only, so a const node (a tween's target) takes registrations too.
    mutable Tween* firstTween_ = nullptr;
    mutable Tween* lastTween_ = nullptr;

    friend class Tween;

    Vec3 localPosition_{0.0f};
    Quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    Vec3 localScale_{1.0f};
    mutable Mat4 worldMatrix_{1.0f};
    mutable bool worldDirty_ = true;
};

}  // namespace rt
