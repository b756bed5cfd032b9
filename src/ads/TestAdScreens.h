#pragma once
// The screens of the local test-ad service, on a canvas of their own above every other (sort
// order kSortOrder), in the persistent scene so they join the active scene's layout and events:
//
//   InterstitialScreen  a full-screen card: "CloseBtn" closes the ad, "LearnMoreBtn" reports a click
//   RewardedScreen      a full-screen card counting down to the reward ("CountdownText", a bar
//                       "ProgressFill"): "SkipBtn" skips the video, "LearnMoreBtn" reports a click
//   BannerStrip         a strip along the bottom edge, kBannerHeight canvas units high and as
//                       wide as the screen, shown once the banner is asked for
//
// Each full-screen card lies on a dim that stops the pointer everywhere, so while one is up every
// press belongs to the UI (EventSystem::PointerTaken) and nothing beneath it hears it; the banner
// does the same over its strip. The screens follow the service (shown while a unit shows, the
// countdown every frame); the service decides how and when each ad ends.
//
//   auto service = std::make_shared<TestAdService>(options);
//   ... the ad service is built on `service` ...
//   CreateTestAdScreens(app.PersistentScene(), service);
#include <memory>
#include <string_view>

#include "runtime/Component.h"

namespace rt {
class Button;
class Image;
class Node;
class Scene;
class Text;
}  // namespace rt
class TestAdService;

class TestAdScreens : public rt::Component {
public:
    static constexpr int kSortOrder = 1000;
    // 80 of the canvas's 1920 units: 4.2 % of a 9:16 screen's height (53 pixels of 1280).
    static constexpr float kBannerHeight = 80.0f;

    explicit TestAdScreens(std::shared_ptr<TestAdService> service);
    void Awake() override;  // builds the canvas and the three screens, hidden
    void Update(float deltaTime) override;
    void OnDestroy() override;
    ~TestAdScreens() override;

    // Shows what the service is playing.
    void Refresh();
    // Tools press buttons by name: the button of that name on the screen that is up, or nullptr;
    // and whether the name is one of the screens' buttons at all.
    rt::Button* ShownButton(std::string_view name) const;
    static bool IsButtonName(std::string_view name);

    // The buttons, whose nodes are named after them ("CloseBtn", "SkipBtn", "LearnMoreBtn").
    void OnCloseBtnClick();
    void OnSkipBtnClick();
    // On either card: a click on the ad that is showing.
    void OnLearnMoreBtnClick();

    rt::Node* interstitialScreen = nullptr;
    rt::Node* rewardedScreen = nullptr;
    rt::Node* bannerStrip = nullptr;
    rt::Text* countdownText = nullptr;
    rt::Image* progressFill = nullptr;

private:
    void BuildInterstitial(rt::Node& canvas);
    void BuildRewarded(rt::Node& canvas);
    void BuildBanner(rt::Node& canvas);
    void Unbind();

    std::shared_ptr<TestAdService> service_;
};

// A node of the persistent scene carrying the screens of `service`.
TestAdScreens* CreateTestAdScreens(rt::Scene& persistentScene, std::shared_ptr<TestAdService> service);
