/*
 * Runs the truck through a level by two means. PlayMoveIn lays the arrival, the lift and drop of
 * the pile and the squat on one tween timeline, while CloseDoor starts a coroutine chosen by
 * takeStep, and the third door starts the departure beside it. Awake has to come first, since it
 * stores the start position and finds the child nodes and effects that both use. Progress goes out
 * through game_, which is never null, and audio_, which is null until Wire.
 */
#include "scene/CarController.h"

#include "runtime/Animator.h"
#include "runtime/Log.h"
#include "runtime/Node.h"
#include "runtime/ParticleEffect.h"
#include "runtime/Prefab.h"
#include "scene/CarGamePort.h"
#include "scene/GameAudioManager.h"
#include "scene/GameHaptics.h"

namespace {

// The load sequence, in seconds from PlayMoveIn.
constexpr float kMoveStart = 0.5f;
constexpr float kMoveSeconds = 0.5f;
constexpr float kLiftSeconds = 0.5f;
constexpr float kLiftClearance = 0.5f;
constexpr float kLiftStagger = 0.1f;
constexpr float kDropGap = 0.025f;
constexpr float kDropSeconds = 0.5f;
constexpr float kDropStagger = 0.005f;
constexpr float kLoadedScale = 0.9f;
constexpr float kSquashDelay = 0.3f;
constexpr float kSquashSeconds = 0.3f;
constexpr float kSquashHeight = 0.8f;

// The door and departure routines.
constexpr float kDoorSoundDelay = 0.2f;
constexpr float kStartUpDelay = 0.4f;
constexpr float kDepartDelay = 0.2f;
constexpr float kDriveAwaySeconds = 2.0f;

// Child paths of the truck prefabs.
constexpr const char* kLoadPositionPath = "Body/LoadPosition";
constexpr const char* kEffectDoorOnePath = "Body/EffectDoorOne";
constexpr const char* kEffectDoorTwoPath = "Body/EffectDoorTwo";
constexpr const char* kEffectDoorThreePath = "Body/EffectDoorThree";
constexpr const char* kEffectLoadPath = "Body/EffectFurnitureLoad";
constexpr const char* kEffectStartUpPath = "Body/EffectStartUp";
constexpr const char* kEffectSkidPath = "Body/EffectSkid";

void PlayEffect(rt::ParticleEffect* effect) {
    if (effect) effect->Play();
}

}  // namespace

CarController::CarController() : game_(&CarGamePort::Nobody()) {}

CarController::CarController(nlohmann::json prefabParams)
    : params_(std::move(prefabParams)), game_(&CarGamePort::Nobody()) {}

void CarController::RegisterComponent() {
    if (rt::ComponentRegistry::Has("CarController")) return;
    rt::ComponentRegistry::Register("CarController", [](rt::Node& node, const nlohmann::json& params) {
        return node.AddComponent<CarController>(params.is_object() ? params : nlohmann::json::object());
    });
}

void CarController::Awake() {
    initPosition = GetNode().Position();
    ResolveReferences();
}

// Keeps only the addresses, so both objects must outlive the truck's use of them.
void CarController::Wire(CarGamePort& game, GameAudioManager& audio) {
    game_ = &game;
    audio_ = &audio;
}

// Fills only the fields that are still null, so a reference set before Awake is kept.
void CarController::ResolveReferences() {
    if (!_animator) {
        const rt::Node* animated = FindChildParam("animator", "");
        if (animated) _animator = animated->GetComponent<rt::Animator>();
    }
    if (!loadPositionTransform)
        loadPositionTransform = FindChildParam("loadPositionTransform", kLoadPositionPath);
    if (!effectCarDoorOne) effectCarDoorOne = FindEffectParam("effectCarDoorOne", kEffectDoorOnePath);
    if (!effectCarDoorTwo) effectCarDoorTwo = FindEffectParam("effectCarDoorTwo", kEffectDoorTwoPath);
    if (!effectCarDoorThree) effectCarDoorThree = FindEffectParam("effectCarDoorThree", kEffectDoorThreePath);
    if (!effectFurnitureLoad) effectFurnitureLoad = FindEffectParam("effectFurnitureLoad", kEffectLoadPath);
    if (!effectCarStartUp) effectCarStartUp = FindEffectParam("effectCarStartUp", kEffectStartUpPath);
    if (!effectCarSkid) effectCarSkid = FindEffectParam("effectCarSkid", kEffectSkidPath);
}

// An absent field uses the default path, and an empty path means the truck's own node, as for the
// animator. A field that is present but not a string gives null, not the default.
rt::Node* CarController::FindChildParam(const char* field, const char* defaultPath) const {
    std::string path = defaultPath;
    if (params_.is_object() && params_.contains(field)) {
        const nlohmann::json& value = params_[field];
        if (!value.is_string()) {
            rt::Log::Error("CarController on " + GetNode().Path() + ": \"" + field +
                           "\" must be a child path");
            return nullptr;
        }
        path = value.get<std::string>();
    }
    if (path.empty()) return &GetNode();
    rt::Node* found = GetNode().Find(path);
    if (!found) {
        // Display models may leave out parts of the truck; only a named part is an error.
        if (params_.is_object() && params_.contains(field))
            rt::Log::Error("CarController on " + GetNode().Path() + ": no child \"" + path + "\" for " +
                           field);
    }
    return found;
}

rt::ParticleEffect* CarController::FindEffectParam(const char* field, const char* defaultPath) const {
    rt::Node* node = FindChildParam(field, defaultPath);
    if (!node) return nullptr;
    auto* effect = node->GetComponent<rt::ParticleEffect>();
    if (!effect)
        rt::Log::Error("CarController on " + GetNode().Path() + ": " + node->Name() + " has no particles");
    return effect;
}

void CarController::Init() {
    takeStep = 0;
}

void CarController::PlayClip(const std::string& clip) {
    if (!_animator) _animator = GetNode().GetComponent<rt::Animator>();
    if (_animator) _animator->Play(clip);
}

// In seconds on the timeline, the truck waits until 0.5 and drives until 1.0, while the pile turns
// and its pieces rise; they drop from 1.0 on, and the squat follows. funitureParent is used
// without a check, so it must not be null.
void CarController::PlayMoveIn(rt::Node* funitureParent, const rt::Vec3& /*furtureRootPos*/,
                               std::function<void()> callBack) {
    const float height = loadPositionTransform ? loadPositionTransform->Position().y : 0.0f;
    rt::Node& truck = GetNode();
    truck.SetPosition(initPosition);

    rt::SequenceHandle seq = rt::tween::NewSequence(truck);
    seq->AppendInterval(kMoveStart);
    auto driveIn = rt::tween::LocalMove(truck, funitureParent->LocalPosition(), kMoveSeconds);
    driveIn->SetEase(rt::Ease::InOutBack);
    seq->Insert(kMoveStart, driveIn);
    seq->InsertCallback(kMoveStart + kMoveSeconds, [this] {
        if (audio_) audio_->PlayBrake();
        PlayEffect(effectCarSkid);
    });
    seq->Insert(kMoveStart, rt::tween::LocalRotate(*funitureParent, rt::Vec3(0.0f, 360.0f, 0.0f),
                                                   kMoveSeconds, rt::RotateMode::FastBeyond360));
    MoveUpFurniture(funitureParent, seq, height);
    // Fires when the whole timeline is over, the squat's return included, not when the pile lands.
    // An empty callBack is allowed.
    seq->OnComplete([callBack = std::move(callBack)] {
        if (callBack) callBack();
    });
}

// Lift, short pause, staggered drop into the truck, then the truck squats under the load. All
// steps are placed at absolute times of PlayMoveIn's timeline.
rt::SequenceHandle CarController::MoveUpFurniture(rt::Node* funitureParent, rt::SequenceHandle seq,
                                                  float height) {
    const std::vector<rt::Node*> pieces = game_->PilePieces(*funitureParent);
    const int n = static_cast<int>(pieces.size());
    // Taken before any tween runs, because the drop needs each piece's original height after the
    // lift has changed it.
    std::vector<float> startHeights;
    startHeights.reserve(pieces.size());
    for (rt::Node* piece : pieces) startHeights.push_back(piece->Position().y);

    for (int i = n - 1; i >= 0; --i) {
        // A higher index rises further, which spreads the pile: with height 1 and a start of 0.4,
        // piece 2 goes to 1 + 0.5 + 0.2 + 0.4 = 2.1. The lifts share one start time, so the loop's
        // direction does not affect the timing.
        const float lifted = height + kLiftClearance + static_cast<float>(i) * kLiftStagger + startHeights[i];
        seq->Insert(kMoveStart, rt::tween::LocalMoveY(*pieces[i], lifted, kLiftSeconds));
    }
    const float liftEnd = kMoveStart + kLiftSeconds;
    seq->AppendInterval(kDropGap);

    float dropStart = liftEnd;
    for (int i = 0; i < n; ++i) {
        // The stagger adds up, so the gaps grow with the index: four pieces start at 1.0, 1.005,
        // 1.015 and 1.03 s.
        dropStart += kDropStagger * static_cast<float>(i);
        auto drop = rt::tween::LocalMoveY(*pieces[i], startHeights[i] + height, kDropSeconds);
        drop->SetEase(rt::Ease::InCubic);
        seq->Insert(dropStart, drop);
    }
    seq->InsertCallback(liftEnd + kDropSeconds, [this, funitureParent] { OnPileLanded(funitureParent); });

    const float lastDropStart = n > 0 ? dropStart : liftEnd;
    // For four pieces the squat runs from 1.33 to 1.63 s and the return from 1.63 to 1.93, end to
    // end so that the two do not drive the scale at once. With an empty pile it starts at 1.3.
    seq->Insert(lastDropStart + kSquashDelay, rt::tween::ScaleY(GetNode(), kSquashHeight, kSquashSeconds));
    seq->Insert(lastDropStart + kSquashDelay + kSquashSeconds,
                rt::tween::ScaleY(GetNode(), 1.0f, kSquashSeconds));
    return seq;
}

void CarController::OnPileLanded(rt::Node* funitureParent) {
    if (loadPositionTransform && loadPositionTransform->Parent())
        funitureParent->SetParent(loadPositionTransform->Parent(), true);
    // The scale is local to the parent, so it is set after the pile has moved under its new one.
    funitureParent->SetLocalScale(rt::Vec3(kLoadedScale));
    PlayEffect(effectFurnitureLoad);
    if (audio_) audio_->PlayDrop();
    GameHaptics::MediumImpact();
}

// Each step sets takeStep itself, so repeated calls close doors one, two and three in turn. From 3
// on a call does nothing until Init sets it back to 0.
void CarController::CloseDoor() {
    switch (takeStep) {
        case 0:
            StartRoutine(PlayTakeOne());
            break;
        case 1:
            StartRoutine(PlayTakeTwo());
            break;
        case 2:
            StartRoutine(PlayTakeThree());
            break;
        default:
            break;
    }
}

rt::Routine CarController::PlayTakeOne() {
    return CloseDoorStep(1, "Take 001", effectCarDoorOne, CARDOOR::INSITE);
}

rt::Routine CarController::PlayTakeTwo() {
    return CloseDoorStep(2, "Take 002", effectCarDoorTwo, CARDOOR::OUTSITE);
}

rt::Routine CarController::PlayTakeThree() {
    return CloseDoorStep(3, "Take 003", effectCarDoorThree, CARDOOR::BEHIND);
}

// One door: its clip and effect at once, the shut (sound, pulse, caption) 0.2 s later. The
// third door also starts the departure.
rt::Routine CarController::CloseDoorStep(int step, const char* clip, rt::ParticleEffect* effect,
                                         CARDOOR door) {
    // Set before the wait, so a CloseDoor call during the next 0.2 s picks the following door, not
    // this one again.
    takeStep = step;
    PlayClip(clip);
    PlayEffect(effect);
    // Runs beside this step, so its 0.4 s delay counts from the start of the third door's closing,
    // and the start-up effect comes about 0.2 s after the shut.
    if (door == CARDOOR::BEHIND) StartRoutine(PlayTakeFour());
    game_->PlayEffectDoorClose(door);
    co_await rt::WaitSeconds{kDoorSoundDelay};
    if (audio_) audio_->PlayClose();
    GameHaptics::MediumImpact();
    game_->PlayGameClunkAnimation();
}

// Timed from its own start, the start-up effect plays at 0.4 s, the departure clip and sound at
// 0.6, and the game is told at 2.6. The last wait is a fixed time and does not follow the clip's
// length.
rt::Routine CarController::PlayTakeFour() {
    co_await rt::WaitSeconds{kStartUpDelay};
    takeStep = 4;
    PlayEffect(effectCarStartUp);
    co_await rt::WaitSeconds{kDepartDelay};
    PlayClip("Take 004");
    if (audio_) audio_->PlayDepart();
    co_await rt::WaitSeconds{kDriveAwaySeconds};
    game_->GamePassOption();
}

void CarController::PlayCar05() {
    PlayClip("Take 005");
}
