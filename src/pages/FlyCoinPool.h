#pragma once
// The pool of coin images of the coin flight. A coin that has landed goes back simply by being
// deactivated; Destroy also puts it back under the pool's parent.
#include "util/ObjectPool.h"

namespace FLYCOIN {

class FlyCoinPool : public ObjectPool {
public:
    static FlyCoinPool* Instance;
    void Awake() override;  // becomes Instance when none is set
    void OnDestroy() override;
    ~FlyCoinPool() override;

    // Always a coin while the template can be copied: when every coin is flying the pool makes
    // one more, whatever willGrow says, since a flight that got no coin would never land.
    rt::Node* GetPooledObject() override;
    void Destroy(rt::Node* go);
};

}  // namespace FLYCOIN

using FLYCOIN::FlyCoinPool;
