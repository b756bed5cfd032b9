// The scenario runner's script reader, one line at a time as the runner reads them.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/ScenarioScript.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    int lineNumber = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        // Without a newline the line is all that is left, and the empty remainder ends the loop.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        try {
            // The count goes up before parsing, so lines that give no command are numbered too,
            // and a command and an error must both carry the same number.
            if (auto command = ParseScriptLine(line, ++lineNumber)) {
                if (command->line != lineNumber) __builtin_trap();
                if (command->verb == ScriptVerb::Frames && command->frames < 0) __builtin_trap();
                // Written as a negated range so that NaN, which fails both comparisons, traps as
                // well; the upper bound keeps the frame count within a 32-bit int.
                if (command->verb == ScriptVerb::Wait &&
                    !(command->seconds >= 0.0 && command->seconds * kScriptFrameRate <= 2147483647.0))
                    __builtin_trap();
                if (!std::isfinite(command->x) || !std::isfinite(command->y)) __builtin_trap();
            }
        } catch (const ScriptError& error) {
            if (error.Line() != lineNumber) __builtin_trap();
        }
    }
    return 0;
}
