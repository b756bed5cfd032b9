/*
 * Draws one slot of the key row from the stored key count, which is read afresh at each refresh
 * and taken as 0 while there is no user data. Whether the slot is filled is kept only in the key
 * picture's enabled flag, so Filled reports what the last Show set. The fades and the pulse change
 * color and scale and leave that state alone.
 */
#include "pages/GamePageKey.h"

#include "pages/UiKit.h"

#include "progress/ApplicationModel.h"
#include "progress/UserDataModel.h"
#include "runtime/Graphic.h"
#include "runtime/Node.h"
#include "runtime/Scene.h"

namespace {

std::int32_t StoredKeys() {
    return ApplicationModel::userData ? ApplicationModel::userData->KeyCount() : 0;
}

}  // namespace

GamePageKey* GamePageKey::Build(rt::Node& parent, int index, rt::Vec2 at, float size) {
    rt::Node* node = UiKit::Rect(parent, "Key" + std::to_string(index), rt::Vec2(size), {0.5f, 0.5f}, at);
    auto* slot = node->AddComponent<GamePageKey>();
    slot->keyIndex = index;
    slot->keySpriteBgObtain = UiKit::Sprite("KeySlotOn");
    slot->keySpriteBgUnObtain = UiKit::Sprite("KeySlotOff");
    slot->keyBg = UiKit::Image(*node, "keyBg", slot->keySpriteBgUnObtain, rt::Vec2(size), UiKit::kWhite);
    // The key is a child of the background, so scaling the background scales both; a slot of 120
    // gets a key of 92.
    slot->key = UiKit::Image(slot->keyBg->GetNode(), "key", UiKit::Sprite("Key"), rt::Vec2(size * kKeyShare),
                             UiKit::kWhite);
    return slot;
}

void GamePageKey::Show(bool filled) {
    if (keyBg) keyBg->sprite = filled ? keySpriteBgObtain : keySpriteBgUnObtain;
    if (key) key->SetEnabled(filled);
}

void GamePageKey::Reflash() {
    // With 2 keys stored, slots 1 and 2 are filled and slot 3 is empty.
    Show(StoredKeys() >= keyIndex);
}

void GamePageKey::ReflashFlyKey() {
    // Lasts until the next Reflash, which goes by the count again.
    Show(true);
}

bool GamePageKey::Filled() const {
    return key && key->Enabled();
}

void GamePageKey::PlayFadeZeroToOne() {
    for (rt::Image* image : {keyBg, key}) {
        image->color = rt::Vec4(1.0f, 1.0f, 1.0f, 0.0f);
        rt::tween::Fade(*image, 1.0f, kFadeInSeconds);
    }
    keyBg->GetNode().SetLocalScale(rt::Vec3(1.0f));
}

rt::SequenceHandle GamePageKey::PlayFadeOneTwoZero() {
    rt::TweenManager& tweens = GetScene()->Tweens();
    // Color tweens run on the pictures and scale tweens on the node, so each target is stopped
    // separately.
    tweens.KillTarget(*keyBg);
    tweens.KillTarget(keyBg->GetNode());
    tweens.KillTarget(*key);
    keyBg->color = rt::Vec4(1.0f);
    key->color = rt::Vec4(1.0f);
    keyBg->GetNode().SetLocalScale(rt::Vec3(1.0f));

    rt::SequenceHandle pulse = rt::tween::NewSequence(GetNode());
    pulse->Append(rt::tween::Scale(keyBg->GetNode(), kPulseScale, kPulseSeconds));
    pulse->Append(rt::tween::Scale(keyBg->GetNode(), 1.0f, kPulseSeconds));
    pulse->Append(rt::tween::Fade(*keyBg, 0.0f, kFadeOutSeconds));
    pulse->Join(rt::tween::Fade(*key, 0.0f, kFadeOutSeconds));
    return pulse;
}
