#pragma once
// The four game events. Handlers run in subscription order; subscribing is thread safe.
#include <cstdint>

#include "core/vocab/EnumModel.h"
#include "core/vocab/RowColModel.h"
#include "runtime/Event.h"

class GameEventManager {
public:
    // aimRowCol: start cell of the target stack's base; flipRowCol: start cell of the moved base.
    static inline rt::Event<const RowColModel&, const RowColModel&> OnFurnitureFlipEvent;
    static inline rt::Event<std::int32_t, LEVELTYPE> OnGameStartEvent;
    static inline rt::Event<> OnFurnitureLoadFinshedEvent;
    static inline rt::Event<std::int32_t> OnFurnitureUnLockEvent;

    static void SendOnFurnitureFlipEvent(const RowColModel& aimRowCol, const RowColModel& flipRowCol) {
        OnFurnitureFlipEvent.Invoke(aimRowCol, flipRowCol);
    }
    static void SendOnGameStartEvent(std::int32_t lvId, LEVELTYPE type) {
        OnGameStartEvent.Invoke(lvId, type);
    }
    static void SendOnFurnitureLoadFinshedEvent() { OnFurnitureLoadFinshedEvent.Invoke(); }
    static void SendOnFurnitureUnLockEvent(std::int32_t furnitureIndex) {
        OnFurnitureUnLockEvent.Invoke(furnitureIndex);
    }
};
