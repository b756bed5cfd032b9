#pragma once
// What draws the frames of a run: the game draws into its window, the scenario runner with
// --render into an offscreen one. Headless runs have none, and the game's behaviour does not
// depend on whether one draws.
#include <string>

namespace rt {
class Application;
}

class FrameDisplay {
public:
    virtual ~FrameDisplay() = default;
    // Draws the application's active scene as it stands after a step and shows it.
    virtual void DrawFrame(rt::Application& app) = 0;
    // Draws the active scene again, unchanged, and writes the picture to a PNG file. Throws
    // std::runtime_error naming the file when it cannot be written.
    virtual void Screenshot(rt::Application& app, const std::string& path) = 0;
};
