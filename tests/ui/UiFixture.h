#pragma once
// A scene with an event system and one canvas, stepped through the real input path: pointer
// events fed to rt::Input, latched by Input::BeginFrame, then a scene frame at 30 fps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/Application.h"
#include "runtime/Assets.h"
#include "runtime/Graphic.h"
#include "runtime/Input.h"
#include "runtime/Node.h"
#include "runtime/Scene.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/EventSystem.h"
#include "runtime/ui/RectTransform.h"

namespace uitest {

constexpr float kFrame = 1.0f / 30.0f;

// A control that writes down every event it gets.
class Recorder : public rt::Selectable {
public:
    std::vector<std::string> log;
    std::vector<rt::ui::PointerEventData> data;
    bool drags = true;
    bool HandlesDrag() const override { return drags; }

protected:
    void Note(const char* what, const rt::ui::PointerEventData& e) {
        log.emplace_back(what);
        data.push_back(e);
    }
    void OnPointerDown(const rt::ui::PointerEventData& e) override { Note("down", e); }
    void OnPointerUp(const rt::ui::PointerEventData& e) override { Note("up", e); }
    void OnPointerExit(const rt::ui::PointerEventData& e) override { Note("exit", e); }
    void OnPointerEnter(const rt::ui::PointerEventData& e) override { Note("enter", e); }
    void OnPointerClick(const rt::ui::PointerEventData& e) override { Note("click", e); }
    void OnBeginDrag(const rt::ui::PointerEventData& e) override { Note("begin", e); }
    void OnDrag(const rt::ui::PointerEventData& e) override { Note("drag", e); }
    void OnEndDrag(const rt::ui::PointerEventData& e) override { Note("end", e); }
};

class UiTest : public ::testing::Test {
protected:
    void SetUp() override {
        rt::Assets::SetRoot(TRUCKLOAD_TEST_ASSETS);
        rt::Screen::Set(1080, 1920);
        events = scene.CreateNode("EventSystem")->AddComponent<rt::ui::EventSystem>();
        canvasNode = scene.CreateNode("Canvas");
        canvas = canvasNode->AddComponent<rt::Canvas>();
    }

    // A node with a rectangle: anchors and pivot at `anchor`, placed `position` from there.
    rt::Node* Box(rt::Node* parent, const std::string& name, rt::Vec2 size, rt::Vec2 position = {0.0f, 0.0f},
                  rt::Vec2 anchor = {0.5f, 0.5f}) {
        return rt::ui::CreateRectNode(*parent, name, size, position, anchor);
    }
    rt::Button* ButtonAt(rt::Node* parent, const std::string& name, rt::Vec2 size, rt::Vec2 position,
                         int* clicks) {
        rt::Node* node = Box(parent, name, size, position);
        node->AddComponent<rt::Image>();
        auto* button = node->AddComponent<rt::Button>();
        button->onClick = [clicks] { ++*clicks; };
        return button;
    }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            rt::Input::BeginFrame();
            scene.Update(kFrame);
        }
    }
    // Screen pixels equal canvas units on the default 1080 × 1920 screen.
    void Down(rt::Vec2 p) {
        rt::Input::FeedPointerDown(p);
        Step();
    }
    void MoveTo(rt::Vec2 p) {
        rt::Input::FeedPointerMove(p);
        Step();
    }
    void Up(rt::Vec2 p) {
        rt::Input::FeedPointerUp(p);
        Step();
    }
    void Tap(rt::Vec2 p) {
        Down(p);
        Up(p);
    }

    rt::Application app;  // the test's own input and screen, fresh for each test
    rt::Scene scene{"UI"};
    rt::ui::EventSystem* events = nullptr;
    rt::Node* canvasNode = nullptr;
    rt::Canvas* canvas = nullptr;
};

}  // namespace uitest
