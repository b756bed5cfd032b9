#pragma once
// A page of the game scene: open exactly while its content is active. Every page class derives
// from it and keeps its lifecycle:
//   Open   does nothing on an open page; otherwise plays the "open" clip when the page has an
//          animator, activates the content, notes the opening with the registry and, for a page
//          that covers the board, takes a hold of the level's input lock;
//   Close  kills the tweens carrying the page's tween id, open or not; an open page then plays
//          its "close" clip when it has an animator and closes when the clip ends (Close again
//          meanwhile does nothing), or closes at once;
//   closed the content is deactivated, the lock hold let go and OnClosed runs, once per closing.
//
// Widgets: a page builds its own widgets under `content` (BuildContent, called by the scene
// builder and by tests) and keeps them in its fields. Each button's node is named after the
// field that holds it, or, when no field does, after its handler without "On" and "Click"
// ("SettingBtn" for OnSettingBtnClick): tools press buttons by these names. A page lists its
// text fields in TextFields, by field name, so tools can show what the player reads.
#include <string>
#include <utility>
#include <vector>

#include "core/LockHold.h"
#include "runtime/Component.h"

namespace rt {
class Animator;
class Button;
class Node;
class Text;
}  // namespace rt
class PageManager;

class BasePage : public rt::Component {
public:
    struct Traits {
        std::string name = "BasePage";  // noted with the registry when the page opens
        std::string tweenId{};          // the id of the page's tweens; none when empty
        bool coversBoard = false;       // the board takes no input while the page is open
    };

    struct TextField {
        std::string field;
        const rt::Text* text = nullptr;
    };

    BasePage() = default;
    explicit BasePage(Traits traits) : traits_(std::move(traits)) {}

    void Awake() override;  // picks up an animator on the page's own node when none is wired

    virtual void Open();
    virtual void Close();
    virtual void OpenAnimationComplete();
    virtual void CloseAnimationComplete();

    // Builds the page's widgets under `content`; pages without widgets have nothing to build.
    virtual void BuildContent() {}
    // The page's text fields by name.
    virtual void TextFields(std::vector<TextField>&) const {}
    // The button with which the player leaves the page for what comes next (none: the page has
    // no widgets yet, or no such button).
    virtual rt::Button* NextButton() const { return nullptr; }

    bool IsOpen() const;
    // Closing with its "close" clip still playing.
    bool IsClosing() const { return closing_; }
    const Traits& GetTraits() const { return traits_; }

    // The registry the page belongs to (PageManager::Wire gives it to the pages it holds).
    void SetRegistry(PageManager& pages) { pages_ = &pages; }
    bool HasRegistry() const { return pages_ != nullptr; }

    rt::Animator* _animator = nullptr;
    rt::Node* content = nullptr;

protected:
    // Runs once the page has closed.
    virtual void OnClosed() {}
    // Throws std::logic_error when the page was never given its registry.
    PageManager& Pages() const;

private:
    void FinishClose();

    Traits traits_;
    PageManager* pages_ = nullptr;
    LockHold boardHold_;
    bool closing_ = false;
};
