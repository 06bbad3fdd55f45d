/*
 * Answers an app's Java-style calls about installed applications from a folder of JSON manifests,
 * so no Android device is needed. findClass is the way in: the player class gives the current
 * activity, which gives a package manager, which lists apps and makes launch intents. An intent
 * handed back to startActivity is recorded as a launch and, in OpenMode::System, also starts a
 * process. Settings and recorded launches sit in one EmulationState, while the peers handed out
 * carry their own copies of manifest data. The apps folder has to be set before any app can be
 * found.
 */
#include "engine/device/AndroidEmulation.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>
#include <optional>
#include <thread>

#include "engine/core/AppIdentity.h"
#include "engine/core/Log.h"
#include "engine/core/StaticState.h"
#include "engine/device/ParentGate.h"
#include "engine/storage/Storage.h"

namespace engine::device {

namespace {

namespace fs = std::filesystem;

struct EmulationState {
  fs::path appsFolder;
  // Empty: the package of the app's identity.
  std::string ownPackage;
  OpenMode launchMode = OpenMode::Record;
  std::vector<AndroidEmulation::Launch> launches;
};

// Held in a function-local static so that it is built on first use, whatever order the static
// initializers of other source files run in.
EmulationState& emulationState() {
  static EmulationState s;
  return s;
}

// The initializer runs for its side effect: it hooks reset() into StaticState at program start.
// The returned true only gives the constant a value.
[[maybe_unused]] const bool registered = [] {
  StaticState::registerReset([] { AndroidEmulation::reset(); });
  return true;
}();

struct Manifest {
  std::string label;
  std::string packageName;
  bool system = false;
  std::optional<fs::path> icon;
  std::vector<std::string> command;
};

// One installed application as its manifest file describes it. A manifest that cannot be read
// keeps the reason, raised on every use.
struct InstalledApp {
  fs::path file;
  std::optional<Manifest> manifest;
  std::string problem;

  // Throwing here rather than while listing lets one broken manifest sit in the list beside good
  // ones; the error appears when that app's label, flags, icon or package is asked for.
  const Manifest& get() const {
    if (!manifest)
      throw JavaError("android.content.pm.PackageManager$NameNotFoundException: " + file.filename().string() + ": " +
                      problem);
    return *manifest;
  }
};

// Never throws for bad content: parse errors, a missing "package" and wrong value types all end up
// in problem. {"package":"a.b"} alone is enough and gives label "a.b", not system, no icon and no
// command.
InstalledApp readManifest(const fs::path& file) {
  InstalledApp app{file, std::nullopt, {}};
  auto text = storage::readFile(file);
  if (!text) {
    app.problem = "cannot be read";
    return app;
  }
  try {
    auto j = nlohmann::json::parse(*text);
    if (!j.is_object()) throw std::runtime_error("not an object");
    Manifest m;
    m.packageName = j.at("package").get<std::string>();
    if (m.packageName.empty()) throw std::runtime_error("empty package name");
    m.label = j.contains("label") ? j["label"].get<std::string>() : m.packageName;
    m.system = j.contains("system") && j["system"].get<bool>();
    // For "icon" and "command", null counts as absent. A null "label" or "system" is a type error
    // instead and makes the whole manifest unusable.
    if (j.contains("icon") && !j["icon"].is_null()) {
      fs::path icon = j["icon"].get<std::string>();
      // A relative icon path starts at the manifest's folder, not the working directory:
      // "img/a.png" in /apps/a.json becomes /apps/img/a.png.
      m.icon = icon.is_absolute() ? icon : file.parent_path() / icon;
    }
    if (j.contains("command") && !j["command"].is_null()) m.command = j["command"].get<std::vector<std::string>>();
    // Assigned last, so a failure halfway leaves manifest empty rather than partly filled.
    app.manifest = std::move(m);
  } catch (const std::exception& e) {
    app.problem = e.what();
  }
  return app;
}

// Reads the folder afresh on every call, so changed manifests show up in the next query. With no
// folder set the result is empty, without a warning.
std::vector<InstalledApp> installedApps() {
  std::vector<InstalledApp> apps;
  const fs::path folder = emulationState().appsFolder;
  if (folder.empty()) return apps;
  std::error_code ec;
  std::vector<fs::path> files;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->path().extension() == ".json" && it->is_regular_file(ec)) files.push_back(it->path());
  }
  if (ec) Log::warning("The emulated device cannot list its apps in " + folder.string() + ": " + ec.message());
  // Directory order is unspecified. Sorting by path keeps the list stable and decides which file
  // wins when two declare the same package.
  std::sort(files.begin(), files.end());
  for (const auto& f : files) apps.push_back(readManifest(f));
  return apps;
}

// The argument must hold exactly type T; nothing is converted. The reference points into args and
// lasts only as long as they do.
template <class T>
const T& argAt(const JavaArgs& args, size_t i, std::string_view method) {
  if (i < args.size())
    if (auto* v = std::get_if<T>(&args[i])) return *v;
  throw JavaError("java.lang.IllegalArgumentException: wrong arguments for " + std::string(method));
}

void expectArgs(const JavaArgs& args, size_t n, std::string_view method) {
  if (args.size() != n)
    throw JavaError("java.lang.NoSuchMethodError: " + std::string(method) + " takes " + std::to_string(n) +
                    " argument(s), not " + std::to_string(args.size()));
}

class ApplicationInfoPeer : public JavaPeer {
 public:
  // Owns its copy of the app, so it stays usable after the list it came from is gone, but doesn't
  // follow later edits of the manifest.
  explicit ApplicationInfoPeer(InstalledApp app) : app_(std::move(app)) {}
  std::string className() const override { return "android.content.pm.ApplicationInfo"; }
  JavaValue field(std::string_view name) const override {
    if (name == "packageName") return app_.get().packageName;
    if (name == "flags") return app_.get().system ? AndroidEmulation::FLAG_SYSTEM : 0;
    return JavaPeer::field(name);
  }
  const InstalledApp& app() const { return app_; }

 private:
  InstalledApp app_;
};

// A null peer and a peer of another class both fail the dynamic_cast, so both are reported as the
// wrong argument. The result is owned by the peer inside args.
const ApplicationInfoPeer& applicationInfoArg(const JavaArgs& args, size_t i, std::string_view method) {
  const JavaPeerPtr& p = argAt<JavaPeerPtr>(args, i, method);
  auto* info = dynamic_cast<const ApplicationInfoPeer*>(p.get());
  if (!info)
    throw JavaError("java.lang.IllegalArgumentException: " + std::string(method) + " needs an ApplicationInfo");
  return *info;
}

class ListPeer : public JavaPeer {
 public:
  explicit ListPeer(std::vector<JavaPeerPtr> items) : items_(std::move(items)) {}
  std::string className() const override { return "java.util.ArrayList"; }
  JavaValue call(std::string_view method, const JavaArgs& args) override {
    if (method == "size") {
      expectArgs(args, 0, method);
      return static_cast<int>(items_.size());
    }
    if (method == "get") {
      expectArgs(args, 1, method);
      int i = argAt<int>(args, 0, method);
      if (i < 0 || static_cast<size_t>(i) >= items_.size())
        throw JavaError("java.lang.IndexOutOfBoundsException: Index: " + std::to_string(i) +
                        ", Size: " + std::to_string(items_.size()));
      return items_[static_cast<size_t>(i)];
    }
    return JavaPeer::call(method, args);
  }

 private:
  std::vector<JavaPeerPtr> items_;
};

class IntentPeer : public JavaPeer {
 public:
  IntentPeer(std::string packageName, std::vector<std::string> command)
      : packageName_(std::move(packageName)), command_(std::move(command)) {}
  std::string className() const override { return "android.content.Intent"; }
  JavaValue call(std::string_view method, const JavaArgs& args) override {
    if (method == "getPackage") {
      expectArgs(args, 0, method);
      return packageName_;
    }
    return JavaPeer::call(method, args);
  }
  const std::string& packageName() const { return packageName_; }
  // Reached from C++ only, by startActivity; call() doesn't offer it to the app.
  const std::vector<std::string>& command() const { return command_; }

 private:
  std::string packageName_;
  std::vector<std::string> command_;
};

class PackageManagerPeer : public JavaPeer {
 public:
  std::string className() const override { return "android.app.ApplicationPackageManager"; }
  JavaValue call(std::string_view method, const JavaArgs& args) override {
    if (method == "getInstalledApplications") {
      expectArgs(args, 1, method);
      // Only the type of the flags argument is checked; its value has no effect on the list.
      argAt<int>(args, 0, method);
      std::vector<JavaPeerPtr> items;
      for (auto& app : installedApps()) items.push_back(std::make_shared<ApplicationInfoPeer>(std::move(app)));
      return std::make_shared<ListPeer>(std::move(items));
    }
    if (method == "getApplicationLabel") {
      expectArgs(args, 1, method);
      return applicationInfoArg(args, 0, method).app().get().label;
    }
    if (method == "getLaunchIntentForPackage") {
      expectArgs(args, 1, method);
      const std::string& packageName = argAt<std::string>(args, 0, method);
      for (auto& app : installedApps()) {
        // Unreadable manifests are skipped, as they have no package to compare. The first match
        // ends the search, even if it has no command and a later file with the same package has
        // one.
        if (!app.manifest || app.manifest->packageName != packageName) continue;
        // An app without a command has no launcher activity: the device answers null.
        if (app.manifest->command.empty()) return std::monostate{};
        return std::make_shared<IntentPeer>(packageName, app.manifest->command);
      }
      return std::monostate{};
    }
    return JavaPeer::call(method, args);
  }
};

// Needs at least the program name in command; getLaunchIntentForPackage ensures it by making no
// intent for an app without one. The program is looked up on PATH and inherits this process's
// environment.
void startCommand(const std::vector<std::string>& command) {
  // argv wants writable char pointers, hence the copy. They point into args, which must stay
  // unchanged until the spawn call returns.
  std::vector<std::string> args = command;
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
  // posix_spawnp returns the error number itself, so rc, not errno, goes to strerror.
  if (rc != 0)
    throw JavaError("android.content.ActivityNotFoundException: cannot start " + command.front() + ": " +
                    std::strerror(rc));
  // Reap the launched app when it ends, so no zombie stays behind.
  std::thread([pid] {
    int status = 0;
    // A signal can interrupt the wait with EINTR, and only then is it repeated. The exit status is
    // dropped.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
}

void launchNow(const AndroidEmulation::Launch& launch) {
  // Recorded before the start is tried, so a launch whose command fails to start is still listed.
  // In OpenMode::Record this is all that happens.
  emulationState().launches.push_back(launch);
  if (emulationState().launchMode == OpenMode::System) startCommand(launch.command);
}

class ActivityPeer : public JavaPeer {
 public:
  std::string className() const override { return JAVA_PLAYER_CLASS; }
  JavaValue call(std::string_view method, const JavaArgs& args) override {
    if (method == "getPackageManager") {
      expectArgs(args, 0, method);
      return std::make_shared<PackageManagerPeer>();
    }
    if (method == "getPackageName") {
      expectArgs(args, 0, method);
      return AndroidEmulation::ownPackage();
    }
    if (method == "startActivity") {
      expectArgs(args, 1, method);
      // Tested before argAt, which would report a null intent as a wrong argument instead of a
      // NullPointerException.
      if (std::holds_alternative<std::monostate>(args[0]))
        throw JavaError("java.lang.NullPointerException: startActivity with a null intent");
      const JavaPeerPtr& p = argAt<JavaPeerPtr>(args, 0, method);
      auto* intent = dynamic_cast<const IntentPeer*>(p.get());
      if (!intent) throw JavaError("java.lang.IllegalArgumentException: startActivity needs an Intent");
      AndroidEmulation::Launch launch{intent->packageName(), intent->command()};
      if (!ParentGate::required()) {
        launchNow(launch);
        return std::monostate{};
      }
      // The launch is captured by value because the intent may be gone when the gate opens. The
      // app gets its answer right away, so launches() may not show the entry yet, and the launch
      // mode that counts is the one set when the gate passes.
      ParentGate::pass([launch] {
        // The caller's guard has long returned when a grown-up answers; the failure is logged here.
        try {
          launchNow(launch);
        } catch (const JavaError& e) {
          Log::error(std::string("Could not launch ") + launch.packageName + ": " + e.what());
        }
      });
      return std::monostate{};
    }
    return JavaPeer::call(method, args);
  }
};

class PlayerClass : public JavaClassPeer {
 public:
  JavaValue staticField(std::string_view name) const override {
    if (name == "currentActivity") return activity_;
    return JavaClassPeer::staticField(name);
  }

 private:
  // Created once with the class, so each read of currentActivity yields the same object.
  JavaPeerPtr activity_ = std::make_shared<ActivityPeer>();
};

class PackageManagerClass : public JavaClassPeer {
 public:
  JavaValue staticField(std::string_view name) const override {
    if (name == "GET_META_DATA") return AndroidEmulation::GET_META_DATA;
    return JavaClassPeer::staticField(name);
  }
};

class PluginClass : public JavaClassPeer {
 public:
  JavaValue callStatic(std::string_view method, const JavaArgs& args) override {
    if (method == "isSystem") {
      expectArgs(args, 1, method);
      return applicationInfoArg(args, 0, method).app().get().system;
    }
    if (method == "getIcon") {
      expectArgs(args, 2, method);
      // The package manager is checked for its class and then unused; the icon path comes from the
      // application info.
      const JavaPeerPtr& pm = argAt<JavaPeerPtr>(args, 0, method);
      if (!dynamic_cast<const PackageManagerPeer*>(pm.get()))
        throw JavaError("java.lang.IllegalArgumentException: getIcon needs the package manager");
      const Manifest& m = applicationInfoArg(args, 1, method).app().get();
      if (!m.icon)
        throw JavaError("android.content.res.Resources$NotFoundException: " + m.packageName + " has no icon");
      // The file is read on each call and its bytes are returned as stored, without decoding.
      auto bytes = storage::readFile(*m.icon);
      if (!bytes) throw JavaError("java.io.FileNotFoundException: " + m.icon->string());
      return JavaBytes(bytes->begin(), bytes->end());
    }
    return JavaClassPeer::callStatic(method, args);
  }
};

}  // namespace

void AndroidEmulation::setAppsFolder(std::filesystem::path folder) { emulationState().appsFolder = std::move(folder); }
std::filesystem::path AndroidEmulation::appsFolder() { return emulationState().appsFolder; }
void AndroidEmulation::setOwnPackage(std::string packageName) { emulationState().ownPackage = std::move(packageName); }
std::string AndroidEmulation::ownPackage() {
  const std::string& chosen = emulationState().ownPackage;
  // The fallback is looked up per call, so a changed app identity is followed until a package is
  // set here.
  return chosen.empty() ? AppIdentity::current().packageName : chosen;
}
void AndroidEmulation::setLaunchMode(OpenMode mode) { emulationState().launchMode = mode; }
OpenMode AndroidEmulation::launchMode() { return emulationState().launchMode; }
const std::vector<AndroidEmulation::Launch>& AndroidEmulation::launches() { return emulationState().launches; }
void AndroidEmulation::clearLaunches() { emulationState().launches.clear(); }

// The three class peers are made on first use and shared by all lookups. They hold no settings, so
// they can outlive reset(). An unknown name gives nullptr.
std::shared_ptr<JavaClassPeer> AndroidEmulation::findClass(std::string_view name) {
  static const auto player = std::make_shared<PlayerClass>();
  static const auto packageManager = std::make_shared<PackageManagerClass>();
  static const auto plugin = std::make_shared<PluginClass>();
  if (name == JAVA_PLAYER_CLASS) return player;
  if (name == PACKAGE_MANAGER_CLASS) return packageManager;
  const std::string& pluginClass = AppIdentity::current().androidPluginClass;
  // The plugin's name is read from the current identity each time; without the emptiness test, an
  // identity with no plugin would match a lookup of an empty name.
  if (!pluginClass.empty() && name == pluginClass) return plugin;
  return nullptr;
}

// Puts back all defaults at once: no apps folder, no own package, OpenMode::Record and no
// launches.
void AndroidEmulation::reset() { emulationState() = EmulationState{}; }

}  // namespace engine::device
