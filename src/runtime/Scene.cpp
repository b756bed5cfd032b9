/*
 * Runs a scene's frame over its node tree and answers ray queries against the registered boxes.
 * The start, update and routine steps each collect component pointers in tree order first and then
 * call them, so code that changes the tree does not disturb the walk; state is checked again
 * before each call. Destroyed nodes stay in the tree until FlushDestroyed, the last step of
 * Update, tears them down and frees them.
 */
#include "runtime/Scene.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "runtime/BoxCollider.h"
#include "runtime/Camera.h"
#include "runtime/Component.h"
#include "runtime/Log.h"
#include "runtime/Node.h"

namespace rt {
namespace {

// OnDestroy may destroy further nodes; this many rounds is plenty for any sane chain.
constexpr int kMaxDestroyRounds = 64;

// Components of the active part of the tree, in tree order.
void CollectActiveComponents(Node& node, std::vector<Component*>& out) {
    // An inactive or destroyed node cuts off its whole subtree.
    if (!node.ActiveSelf() || node.IsDestroyed()) return;
    for (std::size_t i = 0; i < node.ComponentCount(); ++i) out.push_back(node.GetComponentAt(i));
    for (std::size_t i = 0; i < node.ChildCount(); ++i) CollectActiveComponents(*node.Child(i), out);
}

// Stops at the first destroyed node on each branch, since its subtree goes with it. The starting
// node itself is not tested.
void CollectDestroyedTops(Node& node, std::vector<Node*>& out) {
    for (std::size_t i = 0; i < node.ChildCount(); ++i) {
        Node* child = node.Child(i);
        if (child->IsDestroyed())
            out.push_back(child);
        else
            CollectDestroyedTops(*child, out);
    }
}

std::size_t CountNodes(const Node& node) {
    std::size_t count = 1;
    for (std::size_t i = 0; i < node.ChildCount(); ++i) count += CountNodes(*node.Child(i));
    return count;
}

bool Runnable(const Component* c) {
    return c->IsActiveAndEnabled() && !c->GetNode().IsDestroyed();
}

}  // namespace

// The root takes name_, not name, which has been moved from by then; this relies on name_ being
// declared before root_.
Scene::Scene(std::string name) : name_(std::move(name)), root_(std::make_unique<Node>(name_)) {
    root_->SetSceneRecursive(this);
}

Scene::~Scene() {
    // Nodes are torn down and freed while the other members still exist. Left to member
    // destruction, root_ would go after the tweens and the collider list, and a component calling
    // back into the scene would reach dead members.
    root_->TearDown();
    tweens_.KillAll();
    root_.reset();
}

Node* Scene::CreateNode(std::string name, Node* parent) {
    Node* target = parent ? parent : root_.get();
    if (target->GetScene() != this) {
        Log::Error("CreateNode: parent '" + target->Path() + "' belongs to another scene");
        target = root_.get();
    }
    return target->CreateChild(std::move(name));
}

Node* Scene::Find(std::string_view path) const {
    return root_->Find(path);
}

void Scene::Update(float deltaTime) {
    deltaTime_ = deltaTime;
    time_ += static_cast<double>(deltaTime);
    ++frames_;
    RunStarts(*root_);
    RunUpdates(*root_, deltaTime);
    RunRoutines(*root_);
    tweens_.Update(deltaTime);
    FlushDestroyed();
}

void Scene::RunStarts(Node& node) {
    std::vector<Component*> pending;
    CollectActiveComponents(node, pending);
    for (Component* c : pending) {
        if (c->started || !Runnable(c)) continue;
        // Set before the call, so a nested pass cannot start it twice. A component added by a
        // Start is not in this list and waits for a later frame.
        c->started = true;
        c->Start();
    }
}

void Scene::RunUpdates(Node& node, float dt) {
    std::vector<Component*> components;
    CollectActiveComponents(node, components);
    for (Component* c : components)
        if (c->started && Runnable(c)) c->Update(dt);
}

void Scene::RunRoutines(Node& node) {
    std::vector<Component*> owners;
    CollectActiveComponents(node, owners);
    // The enabled flag is not asked here: routines of a disabled component go on while its node is
    // active.
    for (Component* c : owners)
        if (!c->GetNode().IsDestroyed()) c->Routines().Tick(time_, frames_);
}

void Scene::FlushDestroyed() {
    for (int round = 0; round < kMaxDestroyRounds && !destroyQueue_.empty(); ++round) {
        // Only whether the queue is empty matters; the nodes come from the tree. If tearing down A
        // destroys B elsewhere, the second collection finds both: A is freed, B is queued and torn
        // down in the next round.
        destroyQueue_.clear();
        std::vector<Node*> tops;
        CollectDestroyedTops(*root_, tops);
        for (Node* n : tops)
            if (!n->IsTornDown()) n->TearDown();
        // OnDestroy may have moved or destroyed nodes: free what is torn down now.
        tops.clear();
        CollectDestroyedTops(*root_, tops);
        for (Node* n : tops)
            if (!n->IsTornDown()) destroyQueue_.push_back(n);
        FreeTornDown(tops);
    }
    if (!destroyQueue_.empty()) {
        Log::Error("Scene '" + name_ +
                   "': OnDestroy keeps destroying nodes; the rest waits for the next frame");
    }
}

// Each parent's children are rewritten once: detaching the nodes one at a time would shift the
// remaining siblings for every one of them. They are freed in tree order all the same.
void Scene::FreeTornDown(const std::vector<Node*>& tops) {
    std::unordered_map<const Node*, std::size_t> treeOrder;
    std::unordered_set<Node*> parents;
    for (Node* n : tops) {
        if (!n->IsTornDown()) continue;
        // Numbers run from 0 over the torn-down nodes alone: for A, B, C with B not torn down, A
        // gets 0 and C gets 1.
        treeOrder.emplace(n, treeOrder.size());
        parents.insert(n->Parent());
    }
    std::vector<std::unique_ptr<Node>> freed;
    for (Node* parent : parents) parent->DetachTornDownChildren(freed);
    std::sort(freed.begin(), freed.end(),
              [&](const auto& a, const auto& b) { return treeOrder.at(a.get()) < treeOrder.at(b.get()); });
    // Reset one by one, because a vector does not promise the order in which it destroys its
    // elements.
    for (auto& node : freed) node.reset();
}

std::optional<RaycastHit> Scene::Raycast(const Ray& ray, float maxDistance, std::uint32_t layerMask) const {
    std::optional<RaycastHit> best;
    for (BoxCollider* c : colliders_) {
        // The range test comes first, as shifting 32 bits by a negative count or by 32 and more is
        // undefined. Mask 5 admits layers 0 and 2.
        if (c->layer < 0 || c->layer > 31 || ((layerMask >> c->layer) & 1u) == 0) continue;
        if (!c->IsActiveAndEnabled() || c->GetNode().IsDestroyed()) continue;
        const float d = c->Intersect(ray.origin, ray.direction);
        if (d < 0.0f || d > maxDistance) continue;
        // On equal distances the box registered earlier wins.
        if (best && best->distance <= d) continue;
        best = RaycastHit{c, &c->GetNode(), d, ray.origin + ray.direction * d};
    }
    return best;
}

std::size_t Scene::NodeCount() const {
    return CountNodes(*root_);
}

void Scene::QueueDestroy(Node* node) {
    destroyQueue_.push_back(node);
}

void Scene::RegisterCollider(BoxCollider* c) {
    if (c && std::find(colliders_.begin(), colliders_.end(), c) == colliders_.end()) colliders_.push_back(c);
}

void Scene::UnregisterCollider(BoxCollider* c) {
    std::erase(colliders_, c);
}

void Scene::OnComponentDestroyed(Component* c) {
    // Compared as Component pointers, since c may be of any component type. Dropping it here keeps
    // Raycast and MainCamera from handing out a dead pointer.
    std::erase_if(colliders_, [c](BoxCollider* b) { return static_cast<Component*>(b) == c; });
    if (mainCamera_ && static_cast<Component*>(mainCamera_) == c) mainCamera_ = nullptr;
}

}  // namespace rt
