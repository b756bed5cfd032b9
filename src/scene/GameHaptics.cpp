/*
 * Asks for the pulse after checking the vibration setting anew on each call.
 */
#include "scene/GameHaptics.h"

#include "progress/ApplicationModel.h"
#include "runtime/Haptics.h"

void GameHaptics::MediumImpact() {
    if (!ApplicationModel::IsOpenVibrations()) return;
    rt::Haptics::Device().Pulse(rt::HapticKind::Medium);
}
