#pragma once
// The level-complete page that ends every passed level and leads into the next one.
#include "core/EnumModel.h"
#include "runtime/Component.h"

namespace rt {
class Node;
}

class GamePassPage : public rt::Component {
public:
    void Open(LEVELTYPE leveType);
    void Close();
    bool IsOpen() const;

    rt::Node* content = nullptr;
    // The level type the page was last opened for.
    LEVELTYPE openedType = LEVELTYPE::NORMAL;
};
