/*
 * Hands out coin copies on top of the base pool and keeps one shared instance: the first pool to
 * wake takes it, and only that pool clears it.
 */
#include "pages/FlyCoinPool.h"

#include "runtime/Node.h"

namespace FLYCOIN {

FlyCoinPool* FlyCoinPool::Instance = nullptr;

void FlyCoinPool::Awake() {
    if (!Instance) Instance = this;
}

void FlyCoinPool::OnDestroy() {
    ObjectPool::OnDestroy();
    if (Instance == this) Instance = nullptr;
}

FlyCoinPool::~FlyCoinPool() {
    // Cleared here too, so destruction without OnDestroy leaves no dangling pointer.
    if (Instance == this) Instance = nullptr;
}

rt::Node* FlyCoinPool::GetPooledObject() {
    rt::Node* coin = ObjectPool::GetPooledObject();
    if (!coin && !willGrow) coin = AddCopy();
    return coin;
}

void FlyCoinPool::Destroy(rt::Node* go) {
    if (!go) return;
    if (rt::Node* parent = parentTransform ? parentTransform : CopyParent()) go->SetParent(parent, false);
    go->SetActive(false);
}

}  // namespace FLYCOIN
