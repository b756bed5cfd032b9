#pragma once
// What AdManager needs from an ad mediation: two units that load and show, a banner, and the
// state values it reports. Signals go back to the bound AdManager on the main thread.
#include <string>

class AdManager;

enum class AdUnit { Inter, Reward };

class AdMediation {
public:
    virtual ~AdMediation() = default;

    // Where earned, skipped, closed and click signals go (nullptr: nowhere).
    virtual void Bind(AdManager* manager) = 0;
    virtual void Load(AdUnit unit) = 0;
    virtual bool IsLoaded(AdUnit unit) const = 0;
    virtual void Show(AdUnit unit) = 0;
    virtual void ShowBanner() = 0;
    // Reported as "netstate" and "reason".
    virtual std::string NetState() const = 0;
    virtual std::string UnitState(AdUnit unit) const = 0;
    // Advances loading and playing; called once per frame on the main thread.
    virtual void Update(float deltaTime) = 0;
};
