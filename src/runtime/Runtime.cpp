#include "runtime/Runtime.h"

#include "runtime/Application.h"

namespace rt {

Runtime::Runtime(Platform platform) : platform(std::move(platform)) {}

Runtime& Runtime::Current() {
    if (Application* app = Application::Current()) return app->GetRuntime();
    return Detached();
}

Runtime& Runtime::Detached() {
    // Never freed: code that runs while the process exits may still reach it.
    static Runtime* const detached = new Runtime();
    return *detached;
}

}  // namespace rt
