#pragma once
// The ad service: one interstitial unit, one rewarded unit and a banner, shown at named
// placements. Behind it sits an AdMediation (the local test-ad service, or a real network).
#include <functional>
#include <memory>
#include <string>

class AdMediation;

class AdManager {
public:
    static inline const std::string INTER_DEFAULT = "main_inter";
    static inline const std::string REWARD_DEFAULT = "main_reward";
    static inline const std::string NATIVE_DEFAULT = "native";

    static AdManager* Instance;
    // Creates the mediation instance, asks both units to load and reads "adremoved".
    explicit AdManager(std::shared_ptr<AdMediation> mediation);
    ~AdManager();

    bool AdRemoved() const { return adRemoved; }
    void ShowBanner();
    void RemoveAds();
    bool IsInterReady(const std::string& position, const std::string& gameType);
    void ShowInter(const std::string& position, const std::string& gameType);
    bool IsRewardReady(const std::string& position, const std::string& gameType);
    void ShowReward(const std::string& position, std::function<void(bool)> callback,
                    const std::string& gameType);

    // Signals from mediation (main thread).
    void OnRewardEarned();
    void OnRewardSkipped();
    void OnRewardClosed();
    void OnInterClosed();
    void OnAdClicked(const std::string& adType);

    // Advances the mediation's timers (called once per frame).
    void Update(float deltaTime);
    AdMediation* Mediation() const { return mediation_.get(); }

    std::string currentPosition;
    bool adRemoved = false;
    std::function<void(bool)> rewardCallBack;
    bool rewardComplete = false;

private:
    void Report(const std::string& adType, const std::string& position, const std::string& eventType,
                const std::string& gameType, bool ready);
    std::shared_ptr<AdMediation> mediation_;
};
