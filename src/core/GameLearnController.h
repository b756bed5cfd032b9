#pragma once
// The tutorial finger: slides from one piece to a neighbouring stack along five dots.
#include <vector>

#include "runtime/Component.h"
#include "runtime/Math.h"
#include "runtime/Routine.h"

namespace rt {
class Node;
}
class FurnitureController;
class GameManager;

class GameLearnController : public rt::Component {
public:
    void PlayLearn(FurnitureController* start, FurnitureController* end);
    rt::Routine PlayLearnRoutine();
    void StopPlayLearn();
    bool IsPlaying() const { return enableShowLearn; }

    rt::Node* learnRoot = nullptr;
    std::vector<rt::Node*> learnRoundList;
    rt::Node* learnFinger = nullptr;
    rt::Vec3 learnFingerStartPos{0.0f};
    rt::Vec3 learnFingerEndPos{0.0f};
    bool enableShowLearn = false;
    rt::RoutineHandle _playLearnRoutine;
    // The controller whose level the hint stands over; wired by the scene builder.
    GameManager* gameManager = nullptr;

    // The move shown, for tests and the scenario runner.
    FurnitureController* shownStart = nullptr;
    FurnitureController* shownEnd = nullptr;

private:
    void ResetPicture();
};
