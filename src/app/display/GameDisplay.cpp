#include "app/display/GameDisplay.h"

#include <memory>
#include <stdexcept>

#include "runtime/Application.h"
#include "runtime/Platform.h"
#include "runtime/Scene.h"
#include "runtime/gl/DriverLeaks.h"
#include "runtime/gl/GlApi.h"
#include "runtime/gl/GlRenderer.h"
#include "runtime/gl/SdlWindow.h"
#include "runtime/gl/UiDrawer.h"

GameDisplay::GameDisplay(rt::Platform& platform, const DisplayOptions& options)
    : finishEachFrame_(options.finishEachFrame), drawUi_(options.drawUi) {
    rt::WindowOptions windowOptions;
    windowOptions.width = options.width;
    windowOptions.height = options.height;
    windowOptions.fullscreen = options.fullscreen;
    windowOptions.resizable = true;
    auto window = std::make_unique<rt::SdlWindow>(windowOptions);
    window_ = window.get();
    platform.SetWindow(std::move(window));
    auto renderer = std::make_unique<rt::GlRenderer>();
    renderer_ = renderer.get();
    platform.SetRenderer(std::move(renderer));
    rt::KeepDriverLoaded();
}

void GameDisplay::Draw(rt::Application& app) {
    rt::Scene* scene = app.ActiveScene();
    if (scene) {
        renderer_->RenderScene(*scene);
        if (drawUi_) renderer_->Ui().Draw(*scene);
    } else {
        // Between scenes nothing draws: a plain frame rather than whatever was left behind.
        glViewport(0, 0, window_->Width(), window_->Height());
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    renderer_->FinishFrame();
}

void GameDisplay::DrawFrame(rt::Application& app) {
    Draw(app);
    window_->Present();
    if (finishEachFrame_) glFinish();
}

void GameDisplay::Screenshot(rt::Application& app, const std::string& path) {
    Draw(app);
    std::string error;
    if (!renderer_->ReadScreen().WritePng(path, &error)) throw std::runtime_error(error);
}
