#include <spawn.h>

#include <cerrno>

// A page starts no programs: the device layer's address opener and the emulated device's app
// launches, which spawn processes on the desktop, fail in the browser with "not supported" (the
// page opens addresses through the browser instead, see BrowserWindow).
extern "C" int posix_spawnp(pid_t*, const char*, const posix_spawn_file_actions_t*, const posix_spawnattr_t*,
                            char* const[], char* const[]) {
  return ENOSYS;
}
