#include "runtime/Window.h"

#include <algorithm>

namespace rt {

void HeadlessWindow::Resize(int width, int height, float dpi) {
    // A zero size would turn every aspect ratio into a division by zero.
    width_ = std::max(1, width);
    height_ = std::max(1, height);
    dpi_ = dpi > 0.0f ? dpi : kDefaultDpi;
}

}  // namespace rt
