#pragma once
// A UI control that relays the whole gesture on it as six named events: touch down, touch up,
// touch exit, and the beginning, each move and the end of a slide. Listeners read the pointer
// from the event's eventData, the data of the last time the event was raised.
//
//   auto* panelTouch = panel->AddComponent<UITouch>();
//   panelTouch->OnSlider().AddListener([this, panelTouch] {
//       Follow(panelTouch->OnSlider().eventData.canvasPosition);
//   });
//
// Only the primary pointer (a touch, or the left mouse button) raises events, and only while the
// control is active and interactable: switched off, the rest of a gesture raises nothing.
#include <functional>
#include <vector>

#include "runtime/ui/PointerEventData.h"
#include "runtime/ui/Selectable.h"

class UITouch : public rt::Selectable {
public:
    class TouchEvent {
    public:
        rt::ui::PointerEventData eventData;

        void AddListener(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }
        void RemoveAllListeners() { listeners_.clear(); }
        std::size_t ListenerCount() const { return listeners_.size(); }
        // Calls the listeners in the order they were added.
        void Invoke();

    private:
        std::vector<std::function<void()>> listeners_;
    };

    TouchEvent m_OnTouchDown;
    TouchEvent m_OnTouchUp;
    TouchEvent m_OnTouchExit;
    TouchEvent m_OnBeginSlide;
    TouchEvent m_OnSlide;
    TouchEvent m_OnEndSlide;

    TouchEvent& OnTouchDown() { return m_OnTouchDown; }
    TouchEvent& OnTouchUp() { return m_OnTouchUp; }
    TouchEvent& OnTouchExit() { return m_OnTouchExit; }
    TouchEvent& OnBeginSlider() { return m_OnBeginSlide; }
    TouchEvent& OnSlider() { return m_OnSlide; }
    TouchEvent& OnEndSlider() { return m_OnEndSlide; }
    void SetOnTouchDown(TouchEvent e) { m_OnTouchDown = std::move(e); }
    void SetOnTouchUp(TouchEvent e) { m_OnTouchUp = std::move(e); }
    void SetOnTouchExit(TouchEvent e) { m_OnTouchExit = std::move(e); }
    void SetOnBeginSlider(TouchEvent e) { m_OnBeginSlide = std::move(e); }
    void SetOnSlider(TouchEvent e) { m_OnSlide = std::move(e); }
    void SetOnEndSlider(TouchEvent e) { m_OnEndSlide = std::move(e); }

    bool HandlesDrag() const override { return true; }

protected:
    void OnPointerDown(const rt::ui::PointerEventData& e) override;
    void OnPointerUp(const rt::ui::PointerEventData& e) override;
    void OnPointerExit(const rt::ui::PointerEventData& e) override;
    void OnBeginDrag(const rt::ui::PointerEventData& e) override;
    void OnDrag(const rt::ui::PointerEventData& e) override;
    void OnEndDrag(const rt::ui::PointerEventData& e) override;

private:
    void Relay(TouchEvent& event, const char* marker, const rt::ui::PointerEventData& e);
};
