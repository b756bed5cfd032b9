#pragma once
// A local ad service for desktop runs, tests and bots: an interstitial, a rewarded video and a
// banner that never touch the network. How quickly units fill and how a video ends are set by
// Options (the --ads and --reward flags of the executables):
//   Earned, Skipped  the interstitial closes by itself after interSeconds and every video ends
//                    by itself after videoSeconds, earned or skipped (tests, the runner, bots);
//   Player           the player closes the interstitial, and a video ends earned when its
//                    countdown of playerVideoSeconds runs out, or skipped at the skip button.
// The ad screens (TestAdScreens.h) show what is playing and carry the buttons: CloseInter,
// SkipReward and Click work in every mode.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "ads/AdMediation.h"

enum class AdFill {
    Ready,    // every load completes at once
    Loading,  // every load completes after Options::loadSeconds
    None      // nothing ever loads
};

enum class RewardOutcome { Earned, Skipped, Player };

class TestAdService final : public AdMediation {
public:
    struct Options {
        AdFill fill = AdFill::Ready;
        RewardOutcome outcome = RewardOutcome::Earned;
        float loadSeconds = 3.0f;
        float videoSeconds = 1.0f;
        float interSeconds = 1.0f;
        float playerVideoSeconds = 5.0f;
    };

    // "ready" | "loading" | "none", and "earned" | "skipped" | "player"; nullopt for anything else.
    static std::optional<AdFill> ParseFill(std::string_view text);
    static std::optional<RewardOutcome> ParseOutcome(std::string_view text);

    TestAdService() = default;
    explicit TestAdService(Options options) : options_(options) {}

    const Options& GetOptions() const { return options_; }
    // The outcome applies to videos that end from now on; the fill to loads started from now on.
    void SetOptions(const Options& options) { options_ = options; }

    void Bind(AdManager* manager) override { manager_ = manager; }
    void Load(AdUnit unit) override;
    bool IsLoaded(AdUnit unit) const override;
    void Show(AdUnit unit) override;
    void ShowBanner() override;
    std::string NetState() const override { return "offline-test"; }
    std::string UnitState(AdUnit unit) const override;
    void Update(float deltaTime) override;

    bool BannerShown() const { return bannerShown_; }
    bool IsShowing(AdUnit unit) const;
    // While a unit shows: the seconds until it ends by itself, and its whole length; both 0 for
    // an interstitial that waits for the player, or a unit not showing.
    float SecondsLeft(AdUnit unit) const;
    float ShowSeconds(AdUnit unit) const;
    bool PlayerDecides() const { return options_.outcome == RewardOutcome::Player; }

    // The ad screens' buttons: the interstitial closes now; the video is skipped, then closes;
    // a press on an ad reports a click. Each does nothing while its unit is not showing.
    void CloseInter();
    void SkipReward();
    void Click(AdUnit unit);
    // Called whenever a unit starts or stops showing and when the banner is first shown.
    void SetOnChange(std::function<void()> onChange) { onChange_ = std::move(onChange); }

private:
    enum class State { Idle, Loading, Loaded, NoFill, Showing };
    struct Unit {
        State state = State::Idle;
        float secondsLeft = 0.0f;
        float length = 0.0f;  // of the show in progress; 0: until the player closes it
    };

    Unit& Get(AdUnit unit) { return unit == AdUnit::Inter ? inter_ : reward_; }
    const Unit& Get(AdUnit unit) const { return unit == AdUnit::Inter ? inter_ : reward_; }
    // True when the unit's timer ran out during this update.
    static bool Advance(Unit& unit, float deltaTime);
    void FinishLoading(Unit& unit);
    void FinishInter();
    void FinishReward();
    void EndReward(bool earned);
    void Changed() const;

    Options options_;
    AdManager* manager_ = nullptr;
    Unit inter_;
    Unit reward_;
    bool bannerShown_ = false;
    std::function<void()> onChange_;
};
