#pragma once
// The coin-flight layer: coins fly from a reward to a counter before they are credited.
#include "runtime/Component.h"

namespace rt {
class Node;
}

namespace FLYCOIN {

class FlyCoinManager : public rt::Component {
public:
    void Open();
    void Close();
    bool IsOpen() const;

    rt::Node* content = nullptr;
};

}  // namespace FLYCOIN

using FLYCOIN::FlyCoinManager;
