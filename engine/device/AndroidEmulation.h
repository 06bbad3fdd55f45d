#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/device/Device.h"
#include "engine/device/JavaBridge.h"

namespace engine::device {

// An emulated Android device behind the Java bridge, for builds without Android. It serves exactly
// the Java pieces the app uses:
//
//   JAVA_PLAYER_CLASS                 static "currentActivity": the running activity
//   activity                          "getPackageManager"(), "getPackageName"(), "startActivity"(intent)
//   "android.content.pm.PackageManager"  static int "GET_META_DATA"
//   package manager                   "getInstalledApplications"(flags) -> list of application
//                                     records, "getApplicationLabel"(record) -> text,
//                                     "getLaunchIntentForPackage"(package) -> intent or null
//   list                              "size"(), "get"(index)
//   application record                fields "packageName" and "flags" (1: system app)
//   the app's plug-in class           static "isSystem"(record) -> bool,
//                                     static "getIcon"(package manager, record) -> encoded image bytes
//
// The plug-in class is the one the app's identity names (AppIdentity::androidPluginClass).
//
// The installed applications are the app manifests in a folder, one JSON file each (any name
// ending in ".json"), listed in the order of their file names:
//
//   {"label": "Piano", "package": "com.example.piano", "system": false,
//    "icon": "piano.png", "command": ["piano", "--fullscreen"]}
//
// "icon" is a PNG or JPEG file, relative to the folder unless absolute. "command" is the argument
// vector that launching the app runs (the program is looked up in PATH; no shell is involved); an
// app without one has no launch intent. A manifest that cannot be read stays in the list as a
// record whose every use raises JavaError, as a broken package would on a device.
//
// Launching waits for the parent gate, then records the launch; in System mode it also starts the
// command.
class AndroidEmulation {
 public:
  static constexpr const char* PACKAGE_MANAGER_CLASS = "android.content.pm.PackageManager";
  static constexpr int GET_META_DATA = 128;
  static constexpr int FLAG_SYSTEM = 1;

  // The folder of app manifests; empty (the default) for a device with no other apps.
  static void setAppsFolder(std::filesystem::path folder);
  static std::filesystem::path appsFolder();
  // The package name of this app (by default the one of the app's identity).
  static void setOwnPackage(std::string packageName);
  static std::string ownPackage();

  // Record (the default, for tests and headless runs) or System.
  static void setLaunchMode(OpenMode mode);
  static OpenMode launchMode();
  struct Launch {
    std::string packageName;
    std::vector<std::string> command;
  };
  // Every launch, in order, in either mode.
  static const std::vector<Launch>& launches();
  static void clearLaunches();

  // The emulated class of that name, or none.
  static std::shared_ptr<JavaClassPeer> findClass(std::string_view name);

  static void reset();
};

}  // namespace engine::device
