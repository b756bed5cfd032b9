/*
 * Implements the node tree: ownership and order of children, cached world transforms, component
 * activation, and teardown. A change to a local transform or parent only marks the subtree dirty,
 * and LocalToWorld rebuilds matrices on demand up the parent chain. Changes of activity or parent
 * end in SyncSubtreeComponents, which brings the components below into line. Destruction has two
 * stages: Destroy marks the subtree and queues it with its scene, then TearDown runs the callbacks
 * before the memory goes.
 */
#include "runtime/Node.h"

#include <algorithm>
#include <cmath>

#include "runtime/Component.h"
#include "runtime/Log.h"
#include "runtime/Scene.h"
#include "runtime/Tween.h"

namespace rt {

Node::Node(std::string name) : name_(std::move(name)) {}

Node::~Node() {
    // TearDown covers the whole subtree and sets tornDown_ on each node in it, so the children,
    // freed after this body, skip it in their own destructors.
    if (!tornDown_) TearDown();
    // Tweens that outlive the node (a handle holds them) forget it.
    for (Tween* t = firstTween_; t;) {
        // The link to the next tween lives inside this registration, so it is read before the
        // registration is cleared.
        Tween::Registration& registration = t->RegistrationOn(*this);
        t = registration.next;
        registration = {};
    }
}

bool Node::ActiveInHierarchy() const {
    for (const Node* n = this; n; n = n->parent_)
        if (!n->activeSelf_) return false;
    return true;
}

void Node::SetLayerInHierarchy(int layer) {
    layer_ = layer;
    for (const auto& child : children_) child->SetLayerInHierarchy(layer);
}

void Node::SetActive(bool active) {
    if (activeSelf_ == active) return;
    // Sampled before the flag changes. Under an inactive parent the result is false both before
    // and after, so no component is touched.
    const bool wasActive = ActiveInHierarchy();
    activeSelf_ = active;
    PropagateActiveChange(wasActive);
}

void Node::PropagateActiveChange(bool wasActive) {
    if (ActiveInHierarchy() == wasActive) return;
    SyncSubtreeComponents();
}

void Node::SyncSubtreeComponents() {
    // Nodes and components are gathered before any callback runs, so a callback that adds a child
    // or component cannot invalidate the vectors being walked.
    std::vector<Node*> nodes;
    CollectSubtree(nodes);
    std::vector<Component*> components;
    for (Node* n : nodes)
        for (const auto& c : n->components_) components.push_back(c.get());
    for (Component* c : components) {
        if (c->destroyCalled) continue;
        c->SyncEnabledState();
        // Routines stop only when the node is inactive in the hierarchy; a component that is
        // merely disabled on an active node keeps its routines here.
        if (!c->GetNode().ActiveInHierarchy()) c->StopAllRoutines();
    }
}

void Node::CollectSubtree(std::vector<Node*>& out) {
    out.push_back(this);
    for (const auto& child : children_) child->CollectSubtree(out);
}

bool Node::IsSceneRoot() const {
    return scene_ && &scene_->Root() == this;
}

// --- Hierarchy ---------------------------------------------------------------------------------

std::vector<Node*> Node::Children() const {
    std::vector<Node*> out;
    out.reserve(children_.size());
    for (const auto& child : children_) out.push_back(child.get());
    return out;
}

int Node::SiblingIndex() const {
    if (!parent_) return 0;
    const auto& siblings = parent_->children_;
    for (std::size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i].get() == this) return static_cast<int>(i);
    return 0;
}

Node* Node::CreateChild(std::string name) {
    return AdoptChild(std::make_unique<Node>(std::move(name)));
}

Node* Node::AdoptChild(std::unique_ptr<Node> child) {
    if (!child) return nullptr;
    Node* raw = child.get();
    if (raw->parent_) {
        Log::Error("AdoptChild: node '" + raw->name_ + "' already has a parent");
        // The current parent already owns this node, so the pointer is released; letting it delete
        // the node would leave the parent with a dangling child.
        child.release();
        return raw;
    }
    raw->parent_ = this;
    // The scene is set throughout the subtree before the components are synced, so their callbacks
    // already see it.
    raw->SetSceneRecursive(scene_);
    children_.push_back(std::move(child));
    raw->MarkTransformDirty();
    raw->SyncSubtreeComponents();
    return raw;
}

bool Node::SetParent(Node* parent, bool worldPositionStays) {
    Node* target = parent ? parent : (scene_ ? &scene_->Root() : nullptr);
    // A node without a parent, such as the scene root or a detached node, cannot be moved here; it
    // enters a tree through AdoptChild. The descendant test prevents a cycle of ownership.
    if (!target || !parent_ || target == this || target->IsDescendantOf(this)) return false;
    if (target->scene_ != scene_) return false;
    // Counts as success but leaves the sibling order as it is, so the node does not become the
    // last child.
    if (target == parent_) return true;

    // Copied by value while the old parent is still linked; detaching marks the cache dirty and a
    // reference would later show the new matrix.
    const Mat4 world = LocalToWorld();
    const Quat worldRotation = Rotation();
    const bool wasActive = ActiveInHierarchy();

    std::unique_ptr<Node> self = DetachFromParent();
    parent_ = target;
    target->children_.push_back(std::move(self));

    if (worldPositionStays) {
        const Mat4& parentWorld = target->LocalToWorld();
        // A parent with a zero scale on some axis has no inverse. The local values are then kept,
        // and the world pose may change.
        if (std::fabs(glm::determinant(parentWorld)) > 1e-12f) {
            const Mat4 local = glm::inverse(parentWorld) * world;
            localPosition_ = Vec3(local[3]);
            localRotation_ = glm::normalize(glm::inverse(target->Rotation()) * worldRotation);
            const glm::mat3 axes = glm::mat3_cast(localRotation_);
            // Projects each matrix column on its rotated axis, which keeps the sign and drops
            // shear: column (0, -2, 0) against axis (0, 1, 0) gives a scale of -2.
            for (int i = 0; i < 3; ++i) localScale_[i] = glm::dot(Vec3(local[i]), axes[i]);
        }
    }
    MarkTransformDirty();
    PropagateActiveChange(wasActive);
    return true;
}

Node* Node::FindChild(std::string_view name) const {
    for (const auto& child : children_)
        if (child->name_ == name) return child.get();
    return nullptr;
}

// Takes one segment per pass: "a/b" looks up "a", then "b" below it. Empty segments fail, so "/a",
// "a//b" and "a/" all return null, as does an empty path.
Node* Node::Find(std::string_view path) const {
    const Node* current = this;
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view segment = path.substr(0, slash);
        if (segment.empty()) return nullptr;
        current = current->FindChild(segment);
        if (!current) return nullptr;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
        if (path.empty()) return nullptr;
    }
    return current == this ? nullptr : const_cast<Node*>(current);
}

bool Node::IsDescendantOf(const Node* ancestor) const {
    if (!ancestor) return false;
    for (const Node* n = parent_; n; n = n->parent_)
        if (n == ancestor) return true;
    return false;
}

std::string Node::Path() const {
    std::vector<const Node*> chain;
    for (const Node* n = this; n && !n->IsSceneRoot(); n = n->parent_) chain.push_back(n);
    // Only the scene root yields an empty chain, since it is left out of paths; it answers with
    // its own name.
    if (chain.empty()) return name_;
    std::string path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (!path.empty()) path += '/';
        path += (*it)->name_;
    }
    return path;
}

// --- Transform -----------------------------------------------------------------------------------

void Node::SetLocalPosition(const Vec3& p) {
    localPosition_ = p;
    MarkTransformDirty();
}

void Node::SetLocalRotation(const Quat& q) {
    localRotation_ = glm::normalize(q);
    MarkTransformDirty();
}

Vec3 Node::LocalEulerAngles() const {
    return QuatToEuler(localRotation_);
}

void Node::SetLocalEulerAngles(const Vec3& degrees) {
    SetLocalRotation(EulerToQuat(degrees));
}

void Node::SetLocalScale(const Vec3& s) {
    localScale_ = s;
    MarkTransformDirty();
}

Vec3 Node::Position() const {
    return Vec3(LocalToWorld()[3]);
}

void Node::SetPosition(const Vec3& p) {
    SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p);
}

Quat Node::Rotation() const {
    // Multiplies rotations along the chain instead of extracting them from the world matrix, where
    // scale would distort them.
    return parent_ ? glm::normalize(parent_->Rotation() * localRotation_) : localRotation_;
}

void Node::SetRotation(const Quat& q) {
    // World rotation is parent times local, so the local part is the parent's inverse times the
    // wanted rotation.
    SetLocalRotation(parent_ ? glm::inverse(parent_->Rotation()) * glm::normalize(q) : q);
}

Vec3 Node::EulerAngles() const {
    return QuatToEuler(Rotation());
}

void Node::SetEulerAngles(const Vec3& degrees) {
    SetRotation(EulerToQuat(degrees));
}

Vec3 Node::LossyScale() const {
    return parent_ ? parent_->LossyScale() * localScale_ : localScale_;
}

const Mat4& Node::LocalToWorld() const {
    // Asking the parent for its matrix cleans it first, which upholds the rule that a clean node
    // has only clean ancestors.
    if (worldDirty_) {
        const Mat4 local = Compose(localPosition_, localRotation_, localScale_);
        worldMatrix_ = parent_ ? parent_->LocalToWorld() * local : local;
        worldDirty_ = false;
    }
    return worldMatrix_;
}

Mat4 Node::WorldToLocal() const {
    return glm::inverse(LocalToWorld());
}

Vec3 Node::TransformPoint(const Vec3& local) const {
    return Vec3(LocalToWorld() * Vec4(local, 1.0f));
}

Vec3 Node::InverseTransformPoint(const Vec3& world) const {
    return Vec3(WorldToLocal() * Vec4(world, 1.0f));
}

Vec3 Node::TransformDirection(const Vec3& local) const {
    // Applies rotation only, so the length of the vector is kept whatever the scale.
    return Rotation() * local;
}

// A dirty node always has dirty descendants (a clean child needs a clean parent), so the walk
// can stop at the first node that is dirty already.
void Node::MarkTransformDirty() {
    if (worldDirty_) return;
    worldDirty_ = true;
    for (const auto& child : children_) child->MarkTransformDirty();
}

// --- Components --------------------------------------------------------------------------------

void Node::AttachComponent(std::unique_ptr<Component> component) {
    if (!component) return;
    Component* raw = component.get();
    raw->BindNode(this);
    // Stored and bound before Awake, so that Awake can already find the component through its
    // node.
    components_.push_back(std::move(component));
    raw->Awake();
    raw->SyncEnabledState();
}

void Node::SetSceneRecursive(Scene* scene) {
    scene_ = scene;
    for (const auto& child : children_) child->SetSceneRecursive(scene);
}

std::unique_ptr<Node> Node::DetachFromParent() {
    if (!parent_) return nullptr;
    auto& siblings = parent_->children_;
    auto it =
        std::find_if(siblings.begin(), siblings.end(), [this](const auto& c) { return c.get() == this; });
    if (it == siblings.end()) return nullptr;
    // Ownership passes to the caller, and dropping the result frees the node. The scene pointer is
    // left unchanged.
    std::unique_ptr<Node> self = std::move(*it);
    siblings.erase(it);
    parent_ = nullptr;
    MarkTransformDirty();
    return self;
}

void Node::DetachTornDownChildren(std::vector<std::unique_ptr<Node>>& out) {
    // Compacts in place: kept trails the read position, and moving a unique_ptr onto itself leaves
    // it intact. With B torn down, A B C becomes A C.
    auto kept = children_.begin();
    for (auto& child : children_) {
        if (child->tornDown_) {
            child->parent_ = nullptr;
            out.push_back(std::move(child));
        } else {
            *kept++ = std::move(child);
        }
    }
    children_.erase(kept, children_.end());
}

// --- Lifetime ----------------------------------------------------------------------------------

void Node::MarkSubtreeDestroyed() {
    destroyed_ = true;
    for (const auto& child : children_) child->MarkSubtreeDestroyed();
}

void Node::Destroy() {
    if (destroyed_) return;
    if (IsSceneRoot()) {
        Log::Warning("Destroy: the root of scene '" + scene_->Name() + "' cannot be destroyed");
        return;
    }
    // Marked at once, so IsDestroyed is true for the whole subtree before the scene frees it, and
    // a second Destroy does nothing.
    MarkSubtreeDestroyed();
    if (scene_) {
        scene_->QueueDestroy(this);
        return;
    }
    // Outside a scene there is no frame to wait for.
    TearDown();
    // If there was a parent, this local now owns the node and deletes it on return, so no member
    // may be used after this line. Without a parent it is null and the outside owner still frees
    // the node.
    std::unique_ptr<Node> self = DetachFromParent();
}

void Node::TearDown() {
    std::vector<Node*> nodes;
    CollectSubtree(nodes);
    std::vector<Component*> components;
    for (Node* n : nodes) {
        n->tornDown_ = true;
        n->destroyed_ = true;
        for (const auto& c : n->components_) components.push_back(c.get());
    }
    // Every OnDisable runs before the first OnDestroy. Each flag changes before its callback, so a
    // nested call does not repeat it.
    for (Component* c : components) {
        if (!c->enabledCalled) continue;
        c->enabledCalled = false;
        c->OnDisable();
    }
    for (Component* c : components) {
        if (c->destroyCalled) continue;
        c->destroyCalled = true;
        c->OnDestroy();
        c->StopAllRoutines();
        if (Scene* scene = c->GetNode().scene_) scene->OnComponentDestroyed(c);
        const TweenTarget target(*c);
        TweenManager::KillRegistered(c->GetNode(), &target, false);
    }
    for (Node* n : nodes) TweenManager::KillRegistered(*n, nullptr, false);
}

std::vector<std::shared_ptr<Tween>> Node::RegisteredTweens() const {
    std::vector<std::shared_ptr<Tween>> out;
    // The lock yields null for a tween that no shared_ptr owns any more, and such a tween is left
    // out.
    for (Tween* t = firstTween_; t; t = t->RegistrationOn(*this).next)
        if (std::shared_ptr<Tween> alive = t->weak_from_this().lock()) out.push_back(std::move(alive));
    return out;
}

}  // namespace rt
