#pragma once
// The settings page: sound and vibration switches.
#include "runtime/Component.h"

namespace rt {
class Node;
}

class SettingPage : public rt::Component {
public:
    void Open();
    void Close();
    bool IsOpen() const;

    rt::Node* content = nullptr;
};
