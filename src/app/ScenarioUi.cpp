/*
 * Ranks the open pages by what is drawn on top and looks up a button by node name in that order. A
 * name on a covered page therefore loses to the same name on a page above it. Nothing is kept
 * between calls, so each result reflects the scene as it is at that moment.
 */
#include "app/ScenarioUi.h"

#include <algorithm>

#include "pages/BasePage.h"
#include "pages/PageManager.h"
#include "runtime/Graphic.h"
#include "runtime/Node.h"
#include "runtime/ui/Canvas.h"

namespace {

// The nearest canvas, starting at the page's own node, decides; a page under no canvas counts as
// 0.
int SortOrderOf(const BasePage& page) {
    for (const rt::Node* n = &page.GetNode(); n; n = n->Parent())
        if (const auto* canvas = n->GetComponent<rt::Canvas>()) return canvas->sortOrder;
    return 0;
}

}  // namespace

std::vector<BasePage*> ScenarioUi::OpenPagesTopFirst(const PageManager& pages) {
    std::vector<BasePage*> all = pages.AllPages();
    std::vector<std::pair<int, BasePage*>> open;
    for (std::size_t i = 0; i < all.size(); ++i)
        if (all[i]->IsOpen()) open.emplace_back(static_cast<int>(i), all[i]);
    // Sibling indexes can be equal under different parents; the stable sort then keeps the order
    // of AllPages.
    std::stable_sort(open.begin(), open.end(), [](const auto& a, const auto& b) {
        const int orderA = SortOrderOf(*a.second), orderB = SortOrderOf(*b.second);
        if (orderA != orderB) return orderA > orderB;
        return a.second->GetNode().SiblingIndex() > b.second->GetNode().SiblingIndex();
    });
    std::vector<BasePage*> out;
    for (const auto& [index, page] : open) out.push_back(page);
    return out;
}

std::vector<rt::Button*> ScenarioUi::Buttons(const BasePage& page) {
    if (!page.content) return {};
    return page.content->GetComponentsInChildren<rt::Button>(true);
}

ScenarioUi::Found ScenarioUi::FindButton(const PageManager& pages, const std::string& name) {
    Found found;
    auto named = [&name](const BasePage& page) -> rt::Button* {
        for (rt::Button* button : Buttons(page))
            if (button->GetNode().Name() == name) return button;
        return nullptr;
    };
    // Closed pages are searched too, so `known` with a null button means the name exists but no
    // open page has it.
    for (const BasePage* page : pages.AllPages()) found.known = found.known || named(*page) != nullptr;
    for (const BasePage* page : OpenPagesTopFirst(pages))
        if (rt::Button* button = named(*page)) {
            // The first match ends the search even if it cannot be pressed; Pressable answers that
            // separately.
            found.button = button;
            break;
        }
    return found;
}

bool ScenarioUi::Pressable(const rt::Button& button) {
    return button.IsVisible() && button.IsInteractable();
}
