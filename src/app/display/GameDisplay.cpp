/*
 * Builds or takes a window, creates the renderer, gives both to the platform and keeps plain
 * pointers to them for drawing. Both constructors end in Open; DrawFrame and Screenshot share Draw
 * and differ in whether the result is presented or written to a PNG. The pointers are valid only
 * while the platform keeps these objects.
 */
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
    : finishEachFrame_(options.finishEachFrame), drawUi_(options.drawUi), drawChangesOnly_(options.drawChangesOnly) {
    rt::WindowOptions windowOptions;
    windowOptions.width = options.width;
    windowOptions.height = options.height;
    windowOptions.fullscreen = options.fullscreen;
    windowOptions.resizable = true;
    auto window = std::make_unique<rt::SdlWindow>(windowOptions);
    sdlWindow_ = window.get();
    Open(platform, std::move(window));
}

GameDisplay::GameDisplay(rt::Platform& platform, std::unique_ptr<rt::Window> window) {
    Open(platform, std::move(window));
}

void GameDisplay::Open(rt::Platform& platform, std::unique_ptr<rt::Window> window) {
    window_ = window.get();
    platform.SetWindow(std::move(window));
    auto renderer = std::make_unique<rt::GlRenderer>();
    renderer_ = renderer.get();
    // Needs both the option and a window whose old frame survives; otherwise partial drawing would
    // build on undefined pixels.
    renderer_->SetScreenKept(drawChangesOnly_ && window_->KeepsLastFrame());
    platform.SetRenderer(std::move(renderer));
    rt::KeepDriverLoaded();
}

void GameDisplay::Draw(rt::Application& app) {
    renderer_->DrawFrame(app.ActiveScene(), drawUi_);
}

void GameDisplay::DrawFrame(rt::Application& app) {
    Draw(app);
    window_->Present();
    if (finishEachFrame_) glFinish();
}

void GameDisplay::Screenshot(rt::Application& app, const std::string& path) {
    // The picture is read right after drawing, with no Present between, since a swap may leave the
    // back buffer undefined.
    Draw(app);
    std::string error;
    if (!renderer_->ReadScreen().WritePng(path, &error)) throw std::runtime_error(error);
}
