// Under AddressSanitizer: the screenshot tests open SDL windows, and Mesa's GL and EGL libraries,
// loaded for a window and unloaded at SDL_Quit, keep allocations of their own until unloaded;
// unloaded, they show as leaks from an unknown module. Keeping them loaded lets the leak checker
// see them as the libraries' own. libdbus keeps a buffer for good.
#if defined(__SANITIZE_ADDRESS__)

#include <dlfcn.h>

#include <initializer_list>

namespace {

__attribute__((constructor)) void keepGraphicsLibrariesLoaded() {
  for (const char* name :
       {"libEGL.so.1", "libEGL_mesa.so.0", "libGL.so.1", "libGLX_mesa.so.0",
        "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", "/usr/lib/aarch64-linux-gnu/dri/swrast_dri.so"})
    dlopen(name, RTLD_NOW | RTLD_NODELETE);
}

}  // namespace

extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

#endif
