#pragma once
// The chain of pages after a passed level: the key reward page when three keys are held, the
// surprise gift page when its countdown has run out and its video is ready, the level-complete
// page, then the next level. NextPassStep decides each link from the facts alone; the game asks
// it once the pass is booked, each page of the chain asks it when it has closed.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include "core/vocab/EnumModel.h"

class AdManager;

// The pages of the chain in the order they follow one another, then the next level.
enum class PassPage { KeyReward, SurpriseGift, LevelComplete, NextLevel };
inline constexpr std::array<PassPage, 3> kPassPages = {PassPage::KeyReward, PassPage::SurpriseGift,
                                                       PassPage::LevelComplete};

struct PassFacts {
    LEVELTYPE type = LEVELTYPE::NORMAL;  // of the level just passed
    std::int32_t keyCount = 0;           // keys held, the level's own already added
    std::int32_t surpriseCountdown = 0;  // normal levels left before the gift is due
    // Asked only when the gift is due: asking the ad service is itself reported.
    std::function<bool()> surpriseVideoReady;
};

struct PassStep {
    PassPage page = PassPage::LevelComplete;
    LEVELTYPE type = LEVELTYPE::NORMAL;  // the level-complete page's face
    bool operator==(const PassStep&) const = default;
};

// The step once the pass is booked (`closed` empty) or once the page `closed` has closed.
PassStep NextPassStep(std::optional<PassPage> closed, const PassFacts& facts);

// The facts as they stand: the player's keys, ApplicationModel's surprise-gift countdown, and the
// ad service's readiness for the "surprise_gift" video.
PassFacts CurrentPassFacts(LEVELTYPE type, AdManager& ads);

// Opens the page of a step, or starts the next level; the page registry fills it.
class PassPageOpener {
public:
    virtual void OpenPassPage(const PassStep& step) = 0;

protected:
    ~PassPageOpener() = default;
};
