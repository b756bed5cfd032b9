#pragma once
// The surprise gift page offered every few levels.
#include "runtime/Component.h"

namespace rt {
class Node;
}

class GameSurpriseGiftPage : public rt::Component {
public:
    void Open();
    void Close();
    bool IsOpen() const;

    rt::Node* content = nullptr;
};
