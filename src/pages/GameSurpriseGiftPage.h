#pragma once
// The surprise gift page offered every few levels.
#include "pages/BasePage.h"

class GameSurpriseGiftPage : public BasePage {
public:
    GameSurpriseGiftPage() : BasePage({.name = "GameSurpriseGiftPage", .tweenId = "surpriseGiftPage"}) {}

protected:
    // Every way out leads on to the level-complete page.
    void OnClosed() override;
};
