#pragma once
// The key reward page: nine chests opened with three keys.
#include "pages/BasePage.h"

class GameKeyRewardPage : public BasePage {
public:
    GameKeyRewardPage() : BasePage({.name = "GameKeyRewardPage", .tweenId = "gameKeyReardPageTween"}) {}

protected:
    // Leads on to the surprise gift when it is due and its video is ready, else to the level's end.
    void OnClosed() override;
};
