#pragma once
// The furniture book: the collection, bought piece by piece.
#include "runtime/Component.h"

namespace rt {
class Node;
}

class FurniturePage : public rt::Component {
public:
    void Open();
    void Close();
    bool IsOpen() const;

    rt::Node* content = nullptr;
};
