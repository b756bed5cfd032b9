#pragma once
// The reward pages played through the scenario runner: lines run as a script would, buttons
// pressed through the event system once they take presses, and the analytics events of every
// dump kept in order.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/ScenarioRunner.h"
#include "app/ScenarioUi.h"
#include "pages/BasePage.h"
#include "pages/PageManager.h"
#include "runtime/ui/Button.h"

class RewardPageFixture : public ::testing::Test {
protected:
    using Json = nlohmann::json;

    // Solves the level in play and shuts the truck's doors; the pages after the pass open.
    static constexpr const char* kPass = "solve\ndoor\ndoor\ndoor\nwait 3";
    // A player who owns every truck skin: the level-complete page pays its coins at once.
    static constexpr const char* kEverySkin =
        "set userUnlockCarSkinList [0,1,2,3,4,5]\nset userCurrentWillUnlockCarSkinIdx -1";

    void Begin(const std::string& setLines, GameOptions options = {}) {
        runner = std::make_unique<ScenarioRunner>(options);
        Run(setLines + "\n" + kEverySkin + "\nstart");
    }

    // Runs script lines, then dumps; returns the dump.
    Json Run(const std::string& lines) {
        std::istringstream in(lines + "\ndump\n");
        std::ostringstream out;
        for (std::string line; std::getline(in, line);)
            if (!line.empty()) runner->ExecuteLine(line, out, ++lineNumber);
        std::string last;
        std::istringstream dumps(out.str());
        for (std::string line; std::getline(dumps, line);) last = line;
        Json dump = Json::parse(last);
        for (const Json& e : dump["events"]) events.push_back(e);
        return dump;
    }

    static PageManager& Pages() { return *PageManager::Instance; }

    // The top-most open page of the chain after a pass, by its name ("" when none is open).
    static std::string ShownPage() {
        const BasePage* page = Pages().ShownPassPage();
        return page ? page->GetTraits().name : "";
    }

    // Presses the button once it takes presses (within `seconds`); fails the test otherwise.
    void PressWhenReady(const std::string& name, double seconds = 6.0) {
        for (double waited = 0.0; waited <= seconds; waited += 0.1) {
            const ScenarioUi::Found found = ScenarioUi::FindButton(Pages(), name);
            if (found.button && ScenarioUi::Pressable(*found.button)) {
                Run("press " + name);
                return;
            }
            Run("wait 0.1");
        }
        ADD_FAILURE() << name << " never took presses";
    }

    static bool Visible(const std::string& name) {
        const ScenarioUi::Found found = ScenarioUi::FindButton(Pages(), name);
        return found.button && found.button->IsVisible();
    }

    static std::int64_t StoredInt(const Json& dump, const std::string& key) {
        return dump["store"].contains(key) ? dump["store"][key].get<std::int64_t>() : 0;
    }
    static std::string StoredText(const Json& dump, const std::string& key) {
        return dump["store"].contains(key) ? dump["store"][key].get<std::string>() : "";
    }

    // The events called `name` seen so far.
    std::vector<Json> Events(const std::string& name) const {
        std::vector<Json> found;
        for (const Json& e : events)
            if (e["name"] == name) found.push_back(e);
        return found;
    }

    std::unique_ptr<ScenarioRunner> runner;
    std::vector<Json> events;
    int lineNumber = 0;
};
