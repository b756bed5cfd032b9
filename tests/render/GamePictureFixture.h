#pragma once
// Pictures of the real game: the scenario runner drives the game headless, and each picture is
// one frame of its active scene drawn offscreen by the renderer and the UI drawer, at half the
// default phone size, as the game's loop draws it.
#include <memory>
#include <sstream>
#include <string>

#include "RenderFixture.h"
#include "app/ScenarioRunner.h"
#include "runtime/gl/UiDrawer.h"

namespace rendertest {

constexpr int kPhoneWidth = 360;
constexpr int kPhoneHeight = 640;

class GamePictureTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameOptions options;
        options.seed = 5;
        options.screenWidth = kPhoneWidth;
        options.screenHeight = kPhoneHeight;
        runner = std::make_unique<ScenarioRunner>(options);
        window_ = OffscreenWindow(kPhoneWidth, kPhoneHeight);
        renderer = std::make_unique<rt::GlRenderer>();
        ui = std::make_unique<rt::UiDrawer>(*renderer);
    }
    void TearDown() override {
        ui.reset();
        renderer.reset();
        window_.reset();
        runner.reset();
    }

    // Runs script lines; a line that fails fails the test.
    void Run(const std::string& lines) {
        std::istringstream in(lines);
        std::ostringstream out;
        int number = 0;
        for (std::string line; std::getline(in, line);) {
            try {
                runner->ExecuteLine(line, out, ++number);
            } catch (const std::exception& e) {
                FAIL() << "'" << line << "': " << e.what();
            }
        }
    }

    // The 3D cameras of the active scene, then its canvases, then the overlay.
    rt::Picture Frame() {
        rt::Scene& scene = *runner->App().ActiveScene();
        renderer->RenderScene(scene);
        ui->Draw(scene);
        renderer->FinishFrame();
        return renderer->ReadScreen();
    }

    std::unique_ptr<ScenarioRunner> runner;
    std::unique_ptr<rt::SdlWindow> window_;
    std::unique_ptr<rt::GlRenderer> renderer;
    std::unique_ptr<rt::UiDrawer> ui;
};

}  // namespace rendertest
