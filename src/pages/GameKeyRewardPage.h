#pragma once
// The key reward page: nine chests opened with three keys.
#include "runtime/Component.h"

namespace rt {
class Node;
}

class GameKeyRewardPage : public rt::Component {
public:
    void Open();
    void Close();
    bool IsOpen() const;

    rt::Node* content = nullptr;
};
