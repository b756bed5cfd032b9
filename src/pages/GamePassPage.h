#pragma once
// The level-complete page that ends every passed level and leads into the next one.
#include "core/vocab/EnumModel.h"
#include "pages/BasePage.h"

class GamePassPage : public BasePage {
public:
    GamePassPage() : BasePage({.name = "GamePassPage", .tweenId = "showGamePassPage"}) {}

    void Open(LEVELTYPE leveType);
    // Opens the page for the level type it was last opened for.
    void Open() override;

    // The level type the page was last opened for.
    LEVELTYPE openedType = LEVELTYPE::NORMAL;

protected:
    // The last page of a passed level: its closing starts the next level, once per visit.
    void OnClosed() override;
};
