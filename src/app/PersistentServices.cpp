/*
 * Creates the analytics service and then the ad service, passes frame time to the ads, and tears
 * both down in reverse order.
 */
#include "app/PersistentServices.h"

#include "ads/AdManager.h"
#include "ads/AdMediation.h"
#include "ads/StatisticsController.h"

PersistentServices::PersistentServices(std::shared_ptr<AnalyticsBackend> backend,
                                       std::shared_ptr<AdMediation> mediation)
    : statistics_(std::make_unique<StatisticsController>()) {
    // Set before the ad service exists, so events from its start-up already have a backend.
    statistics_->SetBackend(std::move(backend));
    ads_ = std::make_unique<AdManager>(std::move(mediation));
}

PersistentServices::~PersistentServices() {
    Shutdown();
}

void PersistentServices::Update(float deltaTime) {
    if (ads_) ads_->Update(deltaTime);
}

void PersistentServices::OnDestroy() {
    Shutdown();
}

// The ad service reports through analytics, so it goes first.
void PersistentServices::Shutdown() {
    // Resetting an empty pointer does nothing, so the destructor can repeat this after OnDestroy.
    ads_.reset();
    statistics_.reset();
}
