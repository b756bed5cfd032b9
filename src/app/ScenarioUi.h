#pragma once
// The pages of the running game scene as the scenario runner sees them: the open pages, top-most
// first, with their buttons (by node name); and the button a `press` means.
#include <string>
#include <vector>

namespace rt {
class Button;
}
class BasePage;
class PageManager;

class ScenarioUi {
public:
    // Drawn last first: by the sort order of the page's canvas, then later in the scene first.
    static std::vector<BasePage*> OpenPagesTopFirst(const PageManager& pages);
    // Every button of a page (shown or not), in scene order.
    static std::vector<rt::Button*> Buttons(const BasePage& page);

    struct Found {
        bool known = false;            // some page of the scene has a button of that name
        rt::Button* button = nullptr;  // in the top-most open page that has one
    };
    static Found FindButton(const PageManager& pages, const std::string& name);
    // Shown (active, with area, on a canvas) and taking presses.
    static bool Pressable(const rt::Button& button);
};
