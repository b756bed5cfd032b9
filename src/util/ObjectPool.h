#pragma once
// A pool of copies of one template, handed out for reuse so that short-lived objects (flying
// coins) are not made and destroyed one by one.
//
//   auto* pool = node->AddComponent<ObjectPool>();
//   pool->pooledObject = &rt::Assets::LoadPrefab("UI/FlyCoin");
//   pool->initType = InitType::Child;          // copies go under the pool's own node
//   ...
//   if (rt::Node* coin = pool->GetPooledObject()) {
//       coin->SetActive(true);                 // in use while active
//       ...
//       coin->SetActive(false);                // back in the pool
//   }
//
// Three frames after the pool first runs it makes pooledAmount inactive copies. A copy is free
// while its own active flag is off; GetPooledObject hands out the first free copy in creation
// order, and when none is free makes a new one if willGrow is set, otherwise gives nothing.
// Copies stay in the list for good, except one destroyed by someone else, which leaves the list
// when it goes (it could not be handed out again).
#include <cstdint>
#include <vector>

#include "runtime/Component.h"
#include "runtime/Routine.h"

namespace rt {
class Node;
class Prefab;
}  // namespace rt

// Where a new copy is placed.
enum class InitType : std::int32_t {
    Root = 0,     // the top level of the scene
    Sibling = 1,  // the parent of the pool's own node
    Child = 2,    // the pool's own node
    Custom = 3,   // parentTransform
};

class ObjectPool : public rt::Component {
public:
    ~ObjectPool() override;

    const rt::Prefab* pooledObject = nullptr;
    rt::Node* parentTransform = nullptr;
    std::int32_t pooledAmount = 10;
    bool willGrow = true;
    InitType initType = InitType::Root;
    std::vector<rt::Node*> pooledObjectLst;
    bool inited = false;

    void Start() override;
    // Waits three frames, then makes pooledAmount copies.
    virtual rt::Routine StartInit();
    // A free copy, inactive (the caller activates it), or nullptr.
    virtual rt::Node* GetPooledObject();

    void OnDestroy() override;
    // A copy that is going away leaves the list.
    void Forget(const rt::Node* copy);

protected:
    // A new copy of pooledObject placed by initType, or nullptr (logged) when it cannot be made.
    rt::Node* initOneMore();
    // initOneMore, deactivated and appended to the list.
    rt::Node* AddCopy();
    // Where initType puts copies; nullptr for none (Custom without parentTransform, an unknown type).
    rt::Node* CopyParent() const;

private:
    void Release();
};
