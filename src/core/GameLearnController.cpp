/*
 * Shows a looping hint for one move: PlayLearn places the dots and works out the finger's end
 * points, then starts a routine that animates them until StopPlayLearn. Each start stops the
 * previous hint first, so two routines never move the same nodes. The nodes and gameManager must
 * be wired before a hint is played.
 */
#include "core/GameLearnController.h"

#include <cmath>

#include "core/FurnitureController.h"
#include "core/GameManager.h"
#include "runtime/Log.h"
#include "runtime/Node.h"
#include "runtime/Scene.h"
#include "runtime/Tween.h"

namespace {

constexpr std::size_t kDotCount = 5;
constexpr float kHintAboveStacks = 0.25f;
const rt::Vec3 kFingerOffset(0.45f, 0.0f, -0.47f);
const char* const kLearnTweenId = "gameLearn";
constexpr float kFingerSeconds = 1.0f;
constexpr float kDotScale = 0.5f;
constexpr float kDotSeconds = 0.2f;
constexpr float kDotInterval = 0.2f;
constexpr float kShowSeconds = 1.5f;
constexpr float kPauseSeconds = 0.3f;

// The point over a piece where the hint's row of dots begins or ends, for a board tilted by a.
rt::Vec3 HintPoint(const rt::Vec3& piece, float h, float a) {
    // At a tilt of 90 degrees this is straight above the piece. At 60 degrees with h = 2, x
    // shrinks to about 0.87 of itself and z drops by 1.
    return {piece.x * std::sin(a), h, piece.z - h * std::cos(a)};
}

}  // namespace

void GameLearnController::PlayLearn(FurnitureController* start, FurnitureController* end) {
    StopPlayLearn();
    if (learnRoundList.size() < kDotCount || learnFinger == nullptr) {
        rt::Log::Error("The tutorial hint needs five dots and a finger");
        return;
    }
    const float h = gameManager->MaxHeightTotal() + kHintAboveStacks;
    const float a = learnRoundList[0]->EulerAngles().x * rt::kDeg2Rad;

    const rt::Vec3 p0 = HintPoint(start->GetNode().Position(), h, a);
    const rt::Vec3 p4 = HintPoint(end->GetNode().Position(), h, a);
    const rt::Vec3 m = (p0 + p4) * 0.5f;
    // Halving twice spaces the dots evenly: ends at 0 and 4 give 0, 1, 2, 3, 4.
    const rt::Vec3 dots[kDotCount] = {p0, (p0 + m) * 0.5f, m, (p4 + m) * 0.5f, p4};
    for (std::size_t i = 0; i < kDotCount; ++i) learnRoundList[i]->SetPosition(dots[i]);

    learnFingerStartPos = learnRoundList[0]->Position() + kFingerOffset;
    learnFingerEndPos = learnRoundList[kDotCount - 1]->Position() + kFingerOffset;
    learnFinger->SetPosition(learnFingerStartPos);

    shownStart = start;
    shownEnd = end;
    // The routine's loop tests this flag, so it must be set before the routine starts.
    enableShowLearn = true;
    _playLearnRoutine = StartRoutine(PlayLearnRoutine());
}

rt::Routine GameLearnController::PlayLearnRoutine() {
    ResetPicture();
    if (!learnRoot->ActiveSelf()) learnRoot->SetActive(true);
    while (enableShowLearn) {
        rt::tween::Move(*learnFinger, learnFingerEndPos, kFingerSeconds)
            ->SetEase(rt::Ease::Linear)
            .SetId(kLearnTweenId);
        // Delays run from 0 to 0.8 s, so the last dot reaches full size at 1.0 s, just as the
        // finger arrives. The 1.5 s wait then leaves both in view for half a second.
        for (std::size_t i = 0; i < kDotCount; ++i)
            rt::tween::Scale(*learnRoundList[i], kDotScale, kDotSeconds)
                ->SetEase(rt::Ease::InOutBack)
                .SetDelay(kDotInterval * static_cast<float>(i))
                .SetId(kLearnTweenId);
        co_await rt::WaitSeconds{kShowSeconds};
        ResetPicture();
        co_await rt::WaitSeconds{kPauseSeconds};
    }
}

void GameLearnController::StopPlayLearn() {
    enableShowLearn = false;
    StopRoutine(_playLearnRoutine);
    _playLearnRoutine.Reset();
    // Tweens already started are separate from the routine, so they are ended through the id they
    // share.
    if (GetScene() != nullptr) GetScene()->Tweens().KillById(kLearnTweenId);
    if (learnRoot != nullptr) learnRoot->SetActive(false);
    shownStart = nullptr;
    shownEnd = nullptr;
}

void GameLearnController::ResetPicture() {
    learnFinger->SetPosition(learnFingerStartPos);
    for (std::size_t i = 0; i < kDotCount; ++i) learnRoundList[i]->SetLocalScale(rt::Vec3(0.0f));
}
