#pragma once
// A particle burst on a node. Play restarts it; headless it only counts plays.
#include "runtime/Component.h"
#include "runtime/Math.h"

namespace rt {

class ParticleEffect : public Component {
public:
    Vec4 color{1.0f};
    int count = 20;
    float duration = 1.0f;

    void Play();
    void Stop();
    bool IsPlaying() const { return playing_; }
    int PlayCount() const { return plays_; }
    float Age() const { return age_; }

    void Update(float deltaTime) override;

private:
    bool playing_ = false;
    int plays_ = 0;
    float age_ = 0.0f;
};

}  // namespace rt
