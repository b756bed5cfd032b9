// Mesa's software driver keeps allocations for the life of the process and is unloaded when the
// last context goes, which leaves LeakSanitizer reports of frames in no module. The game keeps
// the driver's libraries loaded once its renderer is up, and excuses the driver's own leaks in
// sanitizer builds; leaks of our own stay reported.
#include <dlfcn.h>
#include <link.h>

#include <string>

#include "app/display/GameDisplay.h"

extern "C" const char* __lsan_default_suppressions() {
    return "leak:swrast_dri.so\nleak:libgallium\nleak:libLLVM\nleak:libglapi.so\nleak:libEGL_mesa.so\n"
           "leak:libGLX_mesa.so\nleak:libdrm\n";
}

namespace {

int Pin(dl_phdr_info* info, std::size_t, void*) {
    const std::string name = info->dlpi_name ? info->dlpi_name : "";
    for (const char* driver : {"_dri.so", "libgallium", "libLLVM", "libglapi", "libEGL_mesa", "libGLX_mesa"})
        if (name.find(driver) != std::string::npos) dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    return 0;
}

}  // namespace

void KeepDriverLoaded() {
    dl_iterate_phdr(Pin, nullptr);
}
