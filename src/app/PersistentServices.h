#pragma once
// The ad service and the analytics service, living in the persistent scene for the whole run;
// the ad mediation's timers advance once per frame from here.
#include <memory>

#include "runtime/Component.h"

class AdManager;
class AdMediation;
class AnalyticsBackend;
class StatisticsController;

class PersistentServices : public rt::Component {
public:
    // The analytics service opens `backend` at once; the ad service then starts its mediation.
    PersistentServices(std::shared_ptr<AnalyticsBackend> backend, std::shared_ptr<AdMediation> mediation);
    ~PersistentServices() override;

    void Update(float deltaTime) override;
    void OnDestroy() override;

    StatisticsController* Statistics() const { return statistics_.get(); }
    AdManager* Ads() const { return ads_.get(); }

private:
    void Shutdown();

    std::unique_ptr<StatisticsController> statistics_;
    std::unique_ptr<AdManager> ads_;
};
