/*
 * Finds the maker's installed apps over the Java bridge and spreads them over the slots at random.
 * The scan fills appData once and then hands over to LoadRecommendationsOffline, which can run
 * again later for a new arrangement without touching the package manager. Slot, link and tap are
 * tied by one index: fill stores the package in downloadLink at the slot's index, and the button's
 * tap gives that index to ShowApps, which reads the package back.
 */
#include "recommendations/PluginWrapper.h"

#include <exception>
#include <numeric>

#include "engine/core/Log.h"
#include "engine/device/AndroidEmulation.h"
#include "engine/device/ImageDecode.h"
#include "platform/VumApp.h"

using engine::device::JavaBytes;
using engine::device::JavaClass;
using engine::device::JavaError;
using engine::device::JavaObject;
using engine::device::JavaObjectPtr;
using Qerto::Framework::Managers::VumApp;

namespace {

// Matched anywhere in a package name, not only at its start: "mx.qerto.abc" and "com.mx.qerto.abc"
// both pass.
constexpr const char* MAKER_PACKAGES = "mx.qerto";

JavaObjectPtr currentActivity() {
  JavaClass player(engine::device::JAVA_PLAYER_CLASS);
  auto activity = player.GetStatic<JavaObjectPtr>("currentActivity");
  if (!activity) throw JavaError("java.lang.NullPointerException: no current activity");
  return activity;
}

// Turns a null Java reference into a JavaError before it is dereferenced, so it takes the same
// catch path as a failed call; `what` names the object in the log.
JavaObjectPtr required(JavaObjectPtr object, const char* what) {
  if (!object) throw JavaError(std::string("java.lang.NullPointerException: ") + what + " is null");
  return object;
}

}  // namespace

void PluginWrapper::onCreate() { downloadLink.assign(game.size(), std::string()); }

// Must run before fill, which indexes downloadLink without a bounds check. It only grows the list,
// so packages already stored stay: 4 slots need 4 entries, 0 slots still need 1.
void PluginWrapper::ensureLinks() {
  // The single-app slot uses entry 0 even where the layout has no other slot.
  size_t needed = std::max<size_t>(game.size(), 1);
  if (downloadLink.size() < needed) downloadLink.resize(needed);
}

void PluginWrapper::error(const std::string& text) const {
  engine::Log::error("PluginWrapper (" + object().path() + "): " + text);
}

// Appends to appData without clearing it, so a second scan would list each app twice;
// VumApp::GetRecommendationsOffline checks dataCollected first for that reason.
void PluginWrapper::GetRecommendationsOffline() {
  try {
    JavaObjectPtr activity = currentActivity();
    const int flag = JavaClass("android.content.pm.PackageManager").GetStatic<int>("GET_META_DATA");
    JavaObjectPtr packageManager = required(activity->Call<JavaObjectPtr>("getPackageManager"), "the package manager");
    JavaObjectPtr list =
        required(packageManager->Call<JavaObjectPtr>("getInstalledApplications", flag), "the installed applications");
    const std::string ownPackage = currentActivity()->Call<std::string>("getPackageName");
    const int n = list->Call<int>("size");
    JavaClass plugin(PLUGIN_CLASS);
    // scanOne catches its own errors, so one unreadable application does not end the scan for the
    // rest.
    for (int i = 0; i < n; ++i) scanOne(*list, i, *packageManager, plugin, ownPackage);
    list->Dispose();
    packageManager->Dispose();
    activity->Dispose();
  } catch (const std::exception& e) {
    // Without the package manager there is nothing to offer; the scan still counts as done.
    error(std::string("cannot read the installed applications: ") + e.what());
  }
  // Set after a failed scan too: later requests then go straight to LoadRecommendationsOffline
  // instead of scanning again.
  dataCollected = true;
  LoadRecommendationsOffline();
}

void PluginWrapper::scanOne(JavaObject& list, int index, JavaObject& packageManager, JavaClass& plugin,
                            const std::string& ownPackage) {
  try {
    JavaObjectPtr record = required(list.Call<JavaObjectPtr>("get", index), "an application record");
    const std::string label = packageManager.Call<std::string>("getApplicationLabel", record);
    JavaObjectPtr again = required(list.Call<JavaObjectPtr>("get", index), "an application record");
    const std::string packageName = again->Get<std::string>("packageName");
    again->Dispose();
    // The cheap tests come before the icon, so pictures are fetched and decoded only for apps that
    // will be offered. This app itself is left out by its own package name.
    if (plugin.CallStatic<bool>("isSystem", record)) return;
    if (packageName.find(MAKER_PACKAGES) == std::string::npos || packageName == ownPackage) return;
    const JavaBytes bytes = plugin.CallStatic<JavaBytes>("getIcon", packageManager, record);
    std::string why;
    auto picture = engine::device::decodeImage(bytes, &why);
    if (!picture) throw JavaError("the icon of " + packageName + " cannot be decoded: " + why);
    auto icon = std::make_shared<engine::canvas::Texture>();
    icon->width = picture->width;
    icon->height = picture->height;
    icon->rgba = std::move(picture->rgba);
    // Added last, after the steps that can throw: an app without a readable icon is logged and
    // left out, never half entered.
    appData.emplace_back(label, packageName, std::move(icon));
  } catch (const std::exception& e) {
    error("application " + std::to_string(index) + ": " + e.what());
  }
}

void PluginWrapper::fill(Game& slot, const AppData& app, int index) {
  if (slot.go) slot.go->setActive(true);
  if (slot.name) slot.name->text = app.gameName;
  downloadLink[static_cast<size_t>(index)] = app.paqName;
  if (engine::canvas::Button* button = slot.button.get()) {
    // Slots are filled again at each new arrangement; without this reset a tap would run the
    // handlers of earlier fills as well.
    button->onClick = {};
    button->onClick.subscribe(weak_from_this(), [this, index] { ShowApps(index); });
    if (auto* image = button->object().getComponent<engine::canvas::Image>()) image->texture = app.icon;
  }
}

void PluginWrapper::LoadRecommendationsOffline() {
  ensureLinks();
  // Everything is hidden first, because fill only switches on the slots it uses and an earlier
  // arrangement may have used others.
  for (auto& slot : game)
    if (slot.go) slot.go->setActive(false);
  if (onlyOne.go) onlyOne.go->setActive(false);

  if (appData.empty()) {
    recommendationsAvailable = false;
    return;
  }
  recommendationsAvailable = true;
  // The single-app slot borrows link 0, which the first ordinary slot also uses; that works
  // because the two are not filled in the same pass.
  if (appData.size() == 1) {
    fill(onlyOne, appData.front(), 0);
    return;
  }
  // One distinct app per slot; with fewer apps than slots the remaining slots stay hidden.
  std::vector<size_t> pool(appData.size());
  // Draws without replacement from the indices of appData. With 5 apps the pool is 0 1 2 3 4;
  // drawing k = 1 takes app 1 and leaves 0 2 3 4, so k = 1 on the next draw takes app 2.
  std::iota(pool.begin(), pool.end(), size_t{0});
  for (size_t i = 0; i < game.size() && !pool.empty(); ++i) {
    // The loop condition keeps the pool non-empty here; at size 0 the unsigned upper bound would
    // wrap around.
    std::uniform_int_distribution<size_t> draw(0, pool.size() - 1);
    const size_t k = draw(random_);
    fill(game[i], appData[pool[k]], static_cast<int>(i));
    pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(k));
  }
}

void PluginWrapper::ShowApps(int i) {
  if (i < 0 || static_cast<size_t>(i) >= downloadLink.size()) {
    error("no app for slot " + std::to_string(i));
    return;
  }
  const std::string& packageName = downloadLink[static_cast<size_t>(i)];
  JavaObjectPtr activity;
  JavaObjectPtr intent;
  try {
    activity = currentActivity();
    JavaObjectPtr packageManager = required(activity->Call<JavaObjectPtr>("getPackageManager"), "the package manager");
    // An app that offers no launch intent, for instance one removed since the scan, ends here and
    // is logged only in debug mode. Other Java failures reach the outer catch and are logged in
    // either mode.
    try {
      intent = packageManager->Call<JavaObjectPtr>("getLaunchIntentForPackage", packageName);
      if (!intent) throw JavaError("no launch intent for " + packageName);
    } catch (const JavaError& e) {
      if (VumApp::isDebugOn()) {
        engine::Log::error(std::string("Error: ") + e.what());
        engine::Log::error("Error open the app");
      }
      return;
    }
    activity->Call("startActivity", intent);
  } catch (const JavaError& e) {
    error("cannot launch " + packageName + ": " + e.what());
  }
}
