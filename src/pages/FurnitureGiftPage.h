#pragma once
// The furniture gift page: a piece bought from the book comes out of its box.
#include "pages/BasePage.h"

class FurnitureGiftPage : public BasePage {
public:
    FurnitureGiftPage() : BasePage({.name = "FurnitureGiftPage"}) {}
};
