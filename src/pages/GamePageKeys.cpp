/*
 * Moves a won key from a world point into the slot that the stored count selects, then hands
 * control back through the callback. The count is read once at the start and is not raised here.
 */
#include "pages/GamePageKeys.h"

#include "pages/GamePageKey.h"
#include "progress/ApplicationModel.h"
#include "progress/UserDataModel.h"
#include "runtime/Node.h"
#include "runtime/Prefab.h"
#include "runtime/Tween.h"

void GamePageKeys::ReflashKey() {
    for (GamePageKey* slot : keyList) slot->Reflash();
}

void GamePageKeys::FlyObtainedKey(const rt::Vec3& oriposition, std::function<void()> callBack) {
    const std::int32_t stored = ApplicationModel::userData ? ApplicationModel::userData->KeyCount() : 0;
    // The count doubles as the zero-based index of the first empty slot: 2 stored keys select
    // keyList[2], the third slot. When no flight is possible the callback still runs, so whatever
    // waits for it goes on.
    if (stored < 0 || stored >= static_cast<std::int32_t>(keyList.size()) || !keyFlyTemplate) {
        if (callBack) callBack();
        return;
    }
    GamePageKey* target = keyList[static_cast<std::size_t>(stored)];
    rt::Node* copy = keyFlyTemplate->Instantiate(GetNode());
    copy->SetPosition(oriposition);
    flying_ = copy;
    for (GamePageKey* slot : keyList) slot->PlayFadeZeroToOne();

    rt::SequenceHandle flight = rt::tween::NewSequence(GetNode());
    flight->Append(
        rt::tween::Move(*copy, target->GetNode().Position(), kFlySeconds)->OnComplete([copy, target] {
            copy->SetLocalScale(rt::Vec3(0.0f));
            target->ReflashFlyKey();
        }));
    flight->AppendInterval(kArrivalPause);
    for (GamePageKey* slot : keyList) flight->Join(slot->PlayFadeOneTwoZero());
    flight->OnComplete([this, copy, callBack = std::move(callBack)] {
        copy->Destroy();
        // A later flight may have put its own key here, which must stay.
        if (flying_ == copy) flying_ = nullptr;
        if (callBack) callBack();
    });
}
