// truckload in a browser page: the game on the page's canvas through WebGL 2, played by touch or
// mouse, with sound from the first tap and the save kept by the browser, stepped at 30 frames
// per second from the browser's animation frames on a hosted clock (it never sleeps). It reports
// its start-up and frame times on the console, and offers the page a small hook for tests
// (window.truckload: the runner's dump, a stack's touch point, the HUD's door).
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "ads/StatisticsController.h"
#include "app/GameBoot.h"
#include "app/GameLoader.h"
#include "app/GameWindowLoop.h"
#include "app/ScenarioDump.h"
#include "app/StackTouch.h"
#include "app/display/GameDisplay.h"
#include "core/FurnitureController.h"
#include "core/GameManager.h"
#include "core/vocab/GameEventManager.h"
#include "pages/GamePage.h"
#include "pages/PageManager.h"
#include "runtime/Application.h"
#include "runtime/FileStore.h"
#include "runtime/MixerAudio.h"
#include "runtime/Platform.h"
#include "runtime/Scene.h"
#include "runtime/web/BrowserSave.h"
#include "runtime/web/WebHaptics.h"
#include "runtime/web/WebWindow.h"

namespace {

constexpr double kFrameMs = 1000.0 / GameLoader::kFrameRate;
// Animation frames come at the display's rate, a little early or late: a game frame is due once
// this little short of its time has passed, so a 60 Hz display gives exactly every other one.
constexpr double kEarlyMs = 4.0;
// Frames between two reports of the frame times.
constexpr std::size_t kReportFrames = 300;
const char* const kSaveFile = "progress.kv";

// Tells the player on the page (and the console) what the desktop prints on stderr.
EM_JS(void, truckload_page_notice, (const char* text), {
    var message = UTF8ToString(text);
    if (Module.truckloadNotice) Module.truckloadNotice(message);
});

// The first frame with a scene is on the canvas: the page's own loading indicator goes.
EM_JS(void, truckload_page_started, (), {
    if (Module.truckloadStarted) Module.truckloadStarted();
});

EM_JS(void, truckload_page_failed, (const char* text), {
    var message = UTF8ToString(text);
    if (Module.truckloadFailed) Module.truckloadFailed(message);
});

double Percentile(std::vector<double> values, double q) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const auto rank = static_cast<std::size_t>(q * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(rank, values.size() - 1)];
}

class WebGame {
public:
    WebGame() : boot_(GameOptions{}, RunMode::Game) {
        rt::Platform platform(rt::FrameClock(rt::FrameClock::Mode::Hosted, GameLoader::kFrameRate));
        auto window = std::make_unique<rt::WebWindow>("#canvas");
        window_ = window.get();
        display_ = std::make_unique<GameDisplay>(platform, std::move(window));
        auto audio = std::make_unique<rt::MixerAudio>();
        audio_ = audio.get();
        platform.SetAudio(std::move(audio));
        platform.SetHaptics(std::make_unique<rt::WebHaptics>());
        boot_.UseStore(OpenSave(), save_.File(kSaveFile));
        app_ = std::make_unique<rt::Application>(std::move(platform));
        window_->SetOnFirstGesture([this] { OpenSound(); });
        window_->SetOnVisibility([this](bool hidden) {
            if (hidden) app_->Clock().Pause();
        });
        loop_ = std::make_unique<GameWindowLoop>(*app_, *display_);
        loop_->SetPausedPoll(std::chrono::milliseconds(0));
        GameEventManager::OnGameStartEvent.Subscribe(
            [this](std::int32_t, LEVELTYPE) { pileLoaded_ = false; });
        GameEventManager::OnFurnitureLoadFinshedEvent.Subscribe([this] { pileLoaded_ = true; });
    }

    void Start() {
        std::printf("truckload: starting %.0f ms after the page was opened\n", emscripten_get_now());
        boot_.Boot(*app_);
        for (const std::string& notice : boot_.Notices()) Tell(notice);
    }

    // One animation frame of the browser: a game frame when one is due; false once the game
    // cannot go on.
    bool Tick() {
        const double now = emscripten_get_now();
        if (frames_ > 0 && now - lastFrame_ < kFrameMs - kEarlyMs) return true;
        lastFrame_ = now;
        return Frame();
    }

    std::string Dump();
    bool Door();
    std::string StackPoint(int row, int col);

private:
    std::unique_ptr<rt::KeyValueStore> OpenSave();
    void OpenSound();
    bool Frame();
    void Report();
    GameManager* Game() const;
    PageManager* Pages() const;

    static void Tell(const std::string& notice) {
        std::printf("truckload: %s\n", notice.c_str());
        truckload_page_notice(notice.c_str());
    }

    GameBoot boot_;
    rt::BrowserSave save_;
    rt::FileStore* store_ = nullptr;
    rt::WebWindow* window_ = nullptr;
    rt::MixerAudio* audio_ = nullptr;
    std::unique_ptr<GameDisplay> display_;
    std::unique_ptr<rt::Application> app_;
    std::unique_ptr<GameWindowLoop> loop_;
    std::int64_t frames_ = 0;
    double lastFrame_ = 0.0;
    double reportStart_ = 0.0;
    double lastBegin_ = 0.0;
    std::vector<double> frameMs_;
    std::vector<double> intervalMs_;
    bool started_ = false;
    bool levelReady_ = false;
    // The truck has loaded the pile of the level in play: its door button is offered.
    bool pileLoaded_ = false;
};

// The save the page's script loaded before main; a damaged one is moved aside by the store,
// which says so.
std::unique_ptr<rt::KeyValueStore> WebGame::OpenSave() {
    const std::string problem = save_.LoadProblem();
    const std::string path = save_.File(kSaveFile);
    auto store = std::make_unique<rt::FileStore>(path, [this, path] { save_.Changed(path); });
    store_ = store.get();
    if (!problem.empty())
        Tell("progress cannot be saved: " + problem + "; this run starts afresh and is not kept");
    if (!store->Notice().empty()) truckload_page_notice(store->Notice().c_str());
    return store;
}

// Inside the handler of the first tap, where the browser lets sound start.
void WebGame::OpenSound() {
    if (!audio_->Open()) Tell(audio_->Notice());
}

bool WebGame::Frame() {
    const double begin = emscripten_get_now();
    loop_->RunFrame();
    const double end = emscripten_get_now();
    if (boot_.Loader()->Failed()) {
        const std::string error = boot_.Loader()->Error();
        std::printf("truckload: %s\n", error.c_str());
        truckload_page_failed(error.c_str());
        return false;
    }
    if (frames_ == 0) reportStart_ = begin;
    if (frames_ > 0) intervalMs_.push_back(begin - lastBegin_);
    lastBegin_ = begin;
    ++frames_;
    frameMs_.push_back(end - begin);
    if (!started_ && app_->ActiveScene()) {
        started_ = true;
        std::printf("truckload: first frame drawn %.0f ms after the page was opened, at %dx%d pixels\n", end,
                    window_->Width(), window_->Height());
        truckload_page_started();
    }
    GameManager* game = Game();
    if (!levelReady_ && game && game->level && game->LockCnt() <= 0 && !game->IsAnimating()) {
        levelReady_ = true;
        std::printf(
            "truckload: level %d accepts input after %lld frames, %.0f ms after the page was opened\n",
            game->level->LvId(), static_cast<long long>(frames_), end);
    }
    if (frameMs_.size() == kReportFrames) Report();
    return true;
}

// The rate the frames came at and the time from one to the next (the browser draws WebGL apart
// from the page's script, and calls again once it has), then the frames' own work in the script
// (update, drawing calls, handing the frame over).
void WebGame::Report() {
    const double now = emscripten_get_now();
    const double seconds = (now - reportStart_) / 1000.0;
    std::printf(
        "truckload: %lld frames, %.1f per second, %.1f ms apart (p50; p95 %.1f ms), frame work p50 %.2f ms, "
        "p95 %.2f ms, max %.2f ms\n",
        static_cast<long long>(frames_), static_cast<double>(frameMs_.size()) / seconds,
        Percentile(intervalMs_, 0.5), Percentile(intervalMs_, 0.95), Percentile(frameMs_, 0.5),
        Percentile(frameMs_, 0.95), Percentile(frameMs_, 1.0));
    frameMs_.clear();
    intervalMs_.clear();
    reportStart_ = now;
}

PageManager* WebGame::Pages() const {
    PageManager* pages = PageManager::Instance;
    if (!pages || !app_->ActiveScene() || pages->GetScene() != app_->ActiveScene()) return nullptr;
    return pages;
}

GameManager* WebGame::Game() const {
    GameManager* game = GameManager::Instance;
    if (!game || !app_->ActiveScene() || game->GetScene() != app_->ActiveScene()) return nullptr;
    return game;
}

// The runner's dump of the game as it stands, and what the page adds: whether the browser holds
// every change, the drawable's size and density, whether sound plays, whether the door is offered.
std::string WebGame::Dump() {
    DumpRecords records;
    GameManager* game = Game();
    PageManager* pages = Pages();
    if (pages && game) records.page = pages->TakeLastOpenedPage();
    if (StatisticsController::Instance) records.events = StatisticsController::Instance->TakeRecent();
    const rt::FrameTime& now = app_->Clock().Current();
    const std::string scene = app_->ActiveScene() ? app_->ActiveScene()->Name() : "";
    nlohmann::ordered_json dump =
        ScenarioDump::Build(now.frame, now.time, scene, game, pages, boot_.Store(), records);
    dump["saved"] = !store_->Dirty() && save_.Synced();
    dump["screen"] = {window_->Width(), window_->Height(), window_->Dpi()};
    dump["sound"] = audio_->IsOpen();
    dump["doorOffered"] = game && game->PassGame() && pileLoaded_;
    return dump.dump();
}

// What the HUD's door button does.
bool WebGame::Door() {
    PageManager* pages = Pages();
    if (!Game() || !pages || !pages->gamePage) return false;
    pages->gamePage->OnPassGameBtnClick();
    return true;
}

// Where a finger goes to touch the stack at a cell, in drawable pixels as [x, y]; null when
// there is none on screen.
std::string WebGame::StackPoint(int row, int col) {
    GameManager* game = Game();
    nlohmann::json point = nullptr;
    if (game && game->level) {
        const RowColModel cell(row, col);
        std::vector<FurnitureController*> stack;
        for (FurnitureController* piece : game->level->FurnitureList())
            if (piece->currentRowCol == cell) stack.push_back(piece);
        if (!stack.empty())
            if (const auto at = StackTouch::Point(*app_->ActiveScene(), stack, cell)) point = {at->x, at->y};
    }
    return point.dump();
}

// The page's one game, for the browser's frame callback and the page's hook.
WebGame* running = nullptr;

void TickGame(void*) {
    bool goOn = false;
    try {
        goOn = running->Tick();
    } catch (const std::exception& e) {
        std::printf("truckload: %s\n", e.what());
        truckload_page_failed(e.what());
    }
    if (!goOn) emscripten_cancel_main_loop();
}

}  // namespace

// The page's hook (web/shell.html wraps them as window.truckload).
extern "C" {

// Each answer stays readable until the next call.
EMSCRIPTEN_KEEPALIVE const char* truckload_dump() {
    static std::string answer;
    answer = running ? running->Dump() : "null";
    return answer.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* truckload_stack_point(int row, int col) {
    static std::string answer;
    answer = running ? running->StackPoint(row, col) : "null";
    return answer.c_str();
}

EMSCRIPTEN_KEEPALIVE int truckload_door() {
    return running && running->Door() ? 1 : 0;
}
}

int main() {
    try {
        running = new WebGame();
        running->Start();
    } catch (const std::exception& e) {
        std::printf("truckload: %s\n", e.what());
        truckload_page_failed(e.what());
        return 1;
    }
    // The browser owns the loop from here, calling it once per animation frame.
    emscripten_set_main_loop_arg(TickGame, nullptr, 0, 0);
    return 0;
}
