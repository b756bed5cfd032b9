#pragma once
// Named markers for diagnostics: code marks the moments worth counting (a UI relay raising an
// event, say), and a readout or a test asks how often each was hit.
//
//   rt::Profiler::Mark("UITouch.OnSlider");
//   std::size_t drags = rt::Profiler::Count("UITouch.OnSlider");
#include <cstddef>
#include <string>
#include <string_view>

namespace rt {

class Profiler {
public:
    static void Mark(std::string_view name);
    // Hits since the last Reset.
    static std::size_t Count(std::string_view name);
    // The marker hit last, "" when none was.
    static std::string Last();
    static void Reset();
};

}  // namespace rt
