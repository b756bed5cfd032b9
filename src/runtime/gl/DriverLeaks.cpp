/*
 * Takes an extra reference on each loaded Mesa library so that it outlasts the last context, and
 * gives LeakSanitizer its suppressions; anywhere but desktop-style Linux the call does nothing.
 */
#include "runtime/gl/DriverLeaks.h"

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <dlfcn.h>
#include <link.h>

#include <string>

extern "C" const char* __lsan_default_suppressions() {
    return "leak:swrast_dri.so\nleak:libgallium\nleak:libLLVM\nleak:libglapi.so\nleak:libEGL_mesa.so\n"
           "leak:libGLX_mesa.so\nleak:libdrm\n";
}

namespace {

int Pin(dl_phdr_info* info, std::size_t, void*) {
    const std::string name = info->dlpi_name ? info->dlpi_name : "";
    // With RTLD_NOLOAD, dlopen loads nothing new; it only raises the count.
    for (const char* driver : {"_dri.so", "libgallium", "libLLVM", "libglapi", "libEGL_mesa", "libGLX_mesa"})
        if (name.find(driver) != std::string::npos) dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    return 0;
}

}  // namespace

void rt::KeepDriverLoaded() {
    dl_iterate_phdr(Pin, nullptr);
}
#else
void rt::KeepDriverLoaded() {}
#endif
