#pragma once
// Mesa's software driver keeps allocations for the life of the process and is unloaded when the
// last context goes, which leaves LeakSanitizer reports of frames in no module. Once a renderer is
// up, the game and the picture tests keep the driver's libraries loaded, and sanitizer builds
// excuse the driver's own leaks; leaks of our own stay reported.
namespace rt {

void KeepDriverLoaded();

}  // namespace rt
