#include "core/Game.h"
#include "scene/Truck.h"
