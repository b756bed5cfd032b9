// Per-frame cost of the UI: layout, the event system and the draw list for a HUD-sized canvas
// (27 UI nodes, 9 of them texts, one button held and pulsing) and for a scroll list of 100 slots
// being dragged.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "runtime/Application.h"
#include "runtime/Assets.h"
#include "runtime/Graphic.h"
#include "runtime/Input.h"
#include "runtime/Node.h"
#include "runtime/Scene.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/DrawList.h"
#include "runtime/ui/EventSystem.h"
#include "runtime/ui/Mask.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/ScrollRect.h"

namespace {

constexpr float kStep = 1.0f / 30.0f;

rt::Node* Box(rt::Node* parent, const std::string& name, rt::Vec2 size, rt::Vec2 position, rt::Vec2 anchor) {
    return rt::ui::CreateRectNode(*parent, name, size, position, anchor);
}

rt::Text* Label(rt::Node* parent, const std::string& text, float size) {
    rt::Node* node = Box(parent, "Label", {300, 120}, {0, 0}, {0.5f, 0.5f});
    auto* label = node->AddComponent<rt::Text>();
    label->text = text;
    label->fontSize = size;
    return label;
}

struct UiScene {
    rt::Application app;  // the bench's own input and screen
    rt::Scene scene{"Bench"};
    rt::ui::EventSystem* events = nullptr;
    rt::Node* canvas = nullptr;
    rt::ui::DrawList list;

    UiScene() {
        rt::Assets::SetRoot(TRUCKLOAD_BENCH_ASSETS);
        rt::Screen::Set(1080, 2340);
        events = scene.CreateNode("EventSystem")->AddComponent<rt::ui::EventSystem>();
        canvas = scene.CreateNode("Canvas");
        canvas->AddComponent<rt::Canvas>();
    }
    // One frame as the game runs it: input latched, the scene's update (the event system first),
    // then the draw list the renderer would read.
    void Frame() {
        rt::Input::BeginFrame();
        scene.Update(kStep);
        rt::ui::BuildDrawList(scene, list);
        benchmark::DoNotOptimize(list.commands.data());
    }
};

// A HUD's worth of widgets: a top bar with the level label, four round buttons with icons, three key slots,
// the coin counter, the door button with its prompt and finger, and the corner badges.
void BuildHud(UiScene& ui) {
    rt::Node* top = Box(ui.canvas, "TopBar", {1080, 260}, {0, 0}, {0.5f, 1.0f});
    top->AddComponent<rt::Image>()->sprite = "UI/Common/Panel";
    Label(top, "STAGE\n12", 64);
    const char* icons[] = {"undo", "refresh", "menu_book", "settings"};
    for (int i = 0; i < 4; ++i) {
        rt::Node* b = Box(ui.canvas, icons[i], {150, 150}, {90.0f + 220.0f * i, 120}, {0.0f, 0.0f});
        b->AddComponent<rt::Image>()->sprite = "UI/Common/RoundButton";
        b->AddComponent<rt::Button>();
        auto* icon = Label(b, rt::ui::FontLibrary::Icon(icons[i]), 90);
        icon->font = rt::ui::FontLibrary::kIconFont;
    }
    rt::Node* keys = Box(ui.canvas, "Keys", {420, 140}, {0, -300}, {0.5f, 1.0f});
    for (int i = 0; i < 3; ++i) {
        rt::Node* slot = Box(keys, "Slot", {120, 120}, {-140.0f + 140.0f * i, 0}, {0.5f, 0.5f});
        slot->AddComponent<rt::Image>()->sprite = "UI/Common/RoundButton";
        Box(slot, "Key", {80, 80}, {0, 0}, {0.5f, 0.5f})->AddComponent<rt::Image>()->sprite =
            "UI/Common/Spark";
    }
    rt::Node* coins = Box(ui.canvas, "Coins", {300, 100}, {-40, -40}, {1.0f, 1.0f});
    coins->AddComponent<rt::Image>()->sprite = "UI/Common/Pill";
    Label(coins, "1250", 56);
    rt::Node* door = Box(ui.canvas, "PassGameButton", {420, 160}, {0, 420}, {0.5f, 0.0f});
    door->AddComponent<rt::Image>()->sprite = "UI/Common/Button";
    door->AddComponent<rt::Button>();
    Label(door, "CLOSE THE DOORS", 52);
    rt::Node* prompt = Box(ui.canvas, "Prompt", {700, 120}, {0, 620}, {0.5f, 0.0f});
    prompt->AddComponent<rt::Image>()->sprite = "UI/Common/Pill";
    Label(prompt, "Tap to close the truck", 44);
    Box(ui.canvas, "Finger", {140, 140}, {160, 380}, {0.5f, 0.0f})->AddComponent<rt::Image>()->sprite =
        "UI/Common/Dot";
    Box(ui.canvas, "Bonus", {200, 90}, {40, -40}, {0.0f, 1.0f})->AddComponent<rt::Image>();
    Label(ui.canvas, "BONUS", 40);
}

void BM_HudFrame(benchmark::State& state) {
    UiScene ui;
    BuildHud(ui);
    rt::Node* door = ui.canvas->FindChild("PassGameButton");
    rt::Input::FeedPointerDown({540, 500});  // a finger held on the door button
    ui.Frame();
    float t = 0.0f;
    for (auto _ : state) {
        t += kStep;
        door->SetLocalScale(rt::Vec3(1.0f + 0.1f * std::sin(t * 6.0f)));
        rt::Input::FeedPointerMove({540.0f + std::sin(t) * 4.0f, 500.0f});
        ui.Frame();
    }
    state.counters["entries"] = static_cast<double>(ui.events->Layout().EntryCount());
    state.counters["commands"] = static_cast<double>(ui.list.commands.size());
}
BENCHMARK(BM_HudFrame)->Unit(benchmark::kMicrosecond);

void BM_ScrollList100Slots(benchmark::State& state) {
    UiScene ui;
    rt::Node* viewport = Box(ui.canvas, "Viewport", {900, 1400}, {0, 0}, {0.5f, 0.5f});
    viewport->AddComponent<rt::Image>();
    viewport->AddComponent<rt::RectMask>();
    auto* scroll = viewport->AddComponent<rt::ScrollRect>();
    rt::Node* content = Box(viewport, "Content", {900, 100 * 140.0f}, {0, 0}, {0.5f, 1.0f});
    scroll->content = content->GetComponent<rt::RectTransform>();
    for (int i = 0; i < 100; ++i) {
        rt::Node* slot = Box(content, "Slot", {820, 120}, {0, -140.0f * i - 10.0f}, {0.5f, 1.0f});
        slot->AddComponent<rt::Image>()->sprite = "UI/Common/Button";
        slot->AddComponent<rt::Button>();
    }
    rt::Input::FeedPointerDown({540, 900});
    ui.Frame();
    float y = 900.0f, dy = 12.0f;
    for (auto _ : state) {
        y += dy;
        if (y > 1800.0f || y < 600.0f) dy = -dy;
        rt::Input::FeedPointerMove({540.0f, y});
        ui.Frame();
    }
    state.counters["entries"] = static_cast<double>(ui.events->Layout().EntryCount());
    state.counters["commands"] = static_cast<double>(ui.list.commands.size());
}
BENCHMARK(BM_ScrollList100Slots)->Unit(benchmark::kMicrosecond);

}  // namespace
