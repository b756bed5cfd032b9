#pragma once
// The furniture gift page: a piece bought from the book comes out of its box.
#include "runtime/Component.h"

namespace rt {
class Node;
}

class FurnitureGiftPage : public rt::Component {
public:
    void Open();
    void Close();
    bool IsOpen() const;

    rt::Node* content = nullptr;
};
