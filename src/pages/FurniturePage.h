#pragma once
// The furniture book: the collection, bought piece by piece, over the board.
#include "pages/BasePage.h"

class FurniturePage : public BasePage {
public:
    FurniturePage()
        : BasePage({.name = "FurniturePage", .tweenId = "furniturePageTween", .coversBoard = true}) {}
};
