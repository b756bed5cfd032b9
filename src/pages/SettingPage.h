#pragma once
// The settings page: sound and vibration switches, over the board.
#include "pages/BasePage.h"

class SettingPage : public BasePage {
public:
    SettingPage() : BasePage({.name = "SettingPage", .coversBoard = true}) {}
};
