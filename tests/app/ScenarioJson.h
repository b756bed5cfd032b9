#pragma once
// Script lines run through the scenario runner and the dump they end with, and the pages,
// buttons and events in it.
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/ScenarioRunner.h"

namespace scenariotest {

using Json = nlohmann::json;

// Runs the lines, then dumps; the last dump.
inline Json Run(ScenarioRunner& runner, const std::string& lines) {
    std::istringstream in(lines + "\ndump\n");
    std::ostringstream out;
    int number = 0;
    for (std::string line; std::getline(in, line);) runner.ExecuteLine(line, out, ++number);
    std::string last;
    std::istringstream dumps(out.str());
    for (std::string line; std::getline(dumps, line);) last = line;
    return Json::parse(last);
}

// An open page of the dump by name; null when it is not open.
inline Json PageIn(const Json& dump, const std::string& page) {
    for (const Json& p : dump["ui"])
        if (p["page"] == page) return p;
    return Json();
}

inline Json ButtonIn(const Json& dump, const std::string& page, const std::string& name) {
    const Json shown = PageIn(dump, page);
    if (shown.is_null()) return Json();
    for (const Json& b : shown["buttons"])
        if (b["name"] == name) return b;
    return Json();
}

}  // namespace scenariotest
