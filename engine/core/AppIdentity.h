#pragma once

#include <string>

namespace engine {

// Who the running app is, in the few places the engine has to say it: the app sets this once at
// start, before it uses the data folder, opens a window or asks the emulated device, so the
// engine names no app of its own. It is configuration rather than state: a class state reset
// keeps it.
struct AppIdentity {
  // The short name: the data folder's name under the user's data directory, the window's title
  // and the prefix of the messages written to stderr.
  std::string name = "app";
  // The package name the emulated Android device reports for the running app.
  std::string packageName;
  // The Android plug-in class the app ships, served by the emulated device; empty for none.
  std::string androidPluginClass;

  static void set(AppIdentity identity);
  static const AppIdentity& current();
};

}  // namespace engine
