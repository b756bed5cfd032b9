#pragma once
// The coin-flight layer: coins fly from a reward to a counter before they are credited.
#include "pages/BasePage.h"

namespace FLYCOIN {

class FlyCoinManager : public BasePage {
public:
    FlyCoinManager() : BasePage({.name = "FlyCoinManager"}) {}
};

}  // namespace FLYCOIN

using FLYCOIN::FlyCoinManager;
