#pragma once
// The real game driven by the scenario runner, drawing every frame offscreen as
// `truckload-sim --render` does; pictures are compared with the goldens in golden/ through the
// renderer's picture-test helpers (TRUCKLOAD_UPDATE_GOLDEN=1 rewrites them: update-goldens.sh).
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

#include "RenderFixture.h"
#include "app/ScenarioRunner.h"
#include "app/ScenarioSolver.h"
#include "app/display/GameDisplay.h"
#include "runtime/Platform.h"
#include "runtime/gl/Picture.h"

namespace playtest {

class PlayTest : public ::testing::Test {
protected:
    void TearDown() override {
        runner.reset();
        display.reset();
    }

    // The game at `width` x `height`, every frame drawn.
    void Open(int width, int height, AdFill ads = AdFill::Ready) {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        GameOptions options;
        options.screenWidth = width;
        options.screenHeight = height;
        options.ads = ads;
        rt::Platform platform;
        display = std::make_unique<GameDisplay>(platform, DisplayOptions{width, height});
        runner = std::make_unique<ScenarioRunner>(options, std::move(platform));
        runner->SetDisplay(display.get());
    }

    // Script lines, one per line of `script`; a failing line fails the test.
    void Play(const std::string& script) {
        std::istringstream lines(script);
        std::ostringstream out;
        for (std::string line; std::getline(lines, line);) {
            try {
                runner->ExecuteLine(line, out);
            } catch (const std::exception& e) {
                FAIL() << "'" << line << "': " << e.what();
            }
        }
    }

    // The next `count` moves of the level checker's solution, each played and settled.
    void PlaySolution(int count) {
        for (int i = 0; i < count; ++i) {
            const auto plan = ScenarioSolver::Plan(runner->CurrentBoard(), false);
            ASSERT_TRUE(plan && !plan->empty());
            Play(SlideLine(plan->front().from, plan->front().dir) + "\nsettle");
        }
    }

    // The screen as the runner's `screenshot` writes it.
    rt::Picture Shot(const std::string& name) {
        const std::string path = std::string(TRUCKLOAD_BINARY_DIR) + "/play-" + name + ".png";
        Play("screenshot " + path);
        std::string error;
        rt::Picture picture = rt::Picture::ReadPng(path, &error);
        EXPECT_FALSE(picture.Empty()) << error;
        return picture;
    }

    std::unique_ptr<GameDisplay> display;
    std::unique_ptr<ScenarioRunner> runner;
};

}  // namespace playtest
