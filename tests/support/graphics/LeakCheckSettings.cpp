// Leak-checker settings for test programs that open SDL windows (linked into them as an object
// library). Mesa's GL and EGL libraries, which SDL loads for a window and unloads at SDL_Quit, keep
// allocations of their own until they are unloaded; once unloaded, the leak checker reports them
// from an unknown module. Keeping them loaded for the whole run lets it see them as the libraries'
// own. libdbus, which X11 sessions pull in, keeps a buffer for good.
#if defined(__SANITIZE_ADDRESS__)
#define VUM_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VUM_ADDRESS_SANITIZER 1
#endif
#endif

#if defined(VUM_ADDRESS_SANITIZER)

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

// The sanitizer runtime looks this hook up by its reserved name.
extern "C" const char* __lsan_default_suppressions() {  // NOLINT(bugprone-reserved-identifier)
  return "leak:libdbus-1.so\n";
}

#endif
