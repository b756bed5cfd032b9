#pragma once
// The OpenGL ES 3.0 API as the renderer uses it (WebGL 2 offers the same subset).
#include <GLES3/gl3.h>
