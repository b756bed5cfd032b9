/*
 * Fills a list with inactive copies and lends them out by their active flag, with no separate
 * record of what is in use. The first fill and later growth both go through AddCopy, which puts a
 * marker on the copy. Marker and pool point at each other: a dying copy calls Forget, and a dying
 * pool clears the markers, so neither follows a pointer to something gone.
 */
#include "util/ObjectPool.h"

#include <algorithm>

#include "runtime/Log.h"
#include "runtime/Node.h"
#include "runtime/Prefab.h"
#include "runtime/Scene.h"

namespace {

constexpr int kFillDelayFrames = 3;

// Rides on each copy so that a copy destroyed by someone else leaves its pool's list.
class PooledCopy : public rt::Component {
public:
    explicit PooledCopy(ObjectPool* owner) : pool(owner) {}
    void OnDestroy() override {
        if (pool) pool->Forget(&GetNode());
        pool = nullptr;
    }
    // Null once the pool has let go of the copy.
    ObjectPool* pool = nullptr;
};

}  // namespace

ObjectPool::~ObjectPool() {
    Release();
}

void ObjectPool::Start() {
    StartRoutine(StartInit());
}

rt::Routine ObjectPool::StartInit() {
    co_await rt::WaitFrames{kFillDelayFrames};
    // Copies made on request before this point are not counted: one early request with an amount
    // of 10 ends in 11 copies.
    for (std::int32_t i = 0; i < pooledAmount; ++i) AddCopy();
    inited = true;
}

rt::Node* ObjectPool::GetPooledObject() {
    // The list is only read here, so until the caller activates the copy, a second call returns
    // the same one.
    for (rt::Node* copy : pooledObjectLst)
        if (!copy->ActiveSelf() && !copy->IsDestroyed()) return copy;
    if (!willGrow) return nullptr;
    return AddCopy();
}

rt::Node* ObjectPool::AddCopy() {
    rt::Node* copy = initOneMore();
    if (!copy) return nullptr;
    copy->SetActive(false);
    copy->AddComponent<PooledCopy>(this);
    pooledObjectLst.push_back(copy);
    return copy;
}

rt::Node* ObjectPool::CopyParent() const {
    switch (initType) {
        case InitType::Root:
            return GetScene() ? &GetScene()->Root() : nullptr;
        case InitType::Sibling:
            return GetNode().Parent();
        case InitType::Child:
            return &GetNode();
        case InitType::Custom:
            if (!parentTransform) rt::Log::Error("missing parenttransform within custom init type !!!");
            return parentTransform;
    }
    // Reached only when initType holds a number outside the enum.
    rt::Log::Error("whatttttttt !!!");
    return nullptr;
}

rt::Node* ObjectPool::initOneMore() {
    rt::Node* parent = CopyParent();
    if (!parent) return nullptr;
    if (!pooledObject) {
        rt::Log::Error("ObjectPool on '" + GetNode().Path() + "' has no template to copy");
        return nullptr;
    }
    return pooledObject->Instantiate(*parent);
}

void ObjectPool::Forget(const rt::Node* copy) {
    std::erase(pooledObjectLst, copy);
}

// The destructor releases again, which then finds an empty list and does nothing.
void ObjectPool::OnDestroy() {
    Release();
}

// Copies that outlive the pool (placed at the top level, say) no longer report to it.
void ObjectPool::Release() {
    for (rt::Node* copy : pooledObjectLst)
        if (auto* marker = copy->GetComponent<PooledCopy>()) marker->pool = nullptr;
    pooledObjectLst.clear();
}
