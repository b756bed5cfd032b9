// Compiled against the include root of one layer by the tests of tests/CMakeLists.txt: the puzzle
// controller is seen from the core's root and from no root below it.
#include "core/GameManager.h"
