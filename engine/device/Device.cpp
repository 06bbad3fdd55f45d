/*
 * Answers what the app asks about its machine: platform, system name, build version, locale and
 * local time, and opens addresses for it. One DeviceState holds the settings, and a value set
 * there wins over what the machine reports. An address passes from openAddress through the parent
 * gate, when one is required, to openNow, which records it and in System mode hands it to the
 * installed opener function or to a spawned program.
 */
#include "engine/device/Device.h"

#include <spawn.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <optional>
#include <thread>

#include "engine/core/Log.h"
#include "engine/core/StaticState.h"
#include "engine/device/ParentGate.h"

#ifndef VUM_APP_BUILD_VERSION
#define VUM_APP_BUILD_VERSION "0.0"
#endif

namespace engine::device {
namespace {

PlatformKind machinePlatform() {
#if defined(__ANDROID__)
  return PlatformKind::Android;
#elif defined(_WIN32)
  return PlatformKind::WindowsPlayer;
#elif defined(__EMSCRIPTEN__)
  return PlatformKind::WebPlayer;
#elif defined(__APPLE__)
  return PlatformKind::MacDesktop;
#else
  return PlatformKind::LinuxDesktop;
#endif
}

std::string machineOperatingSystem() {
  utsname u{};
  if (uname(&u) != 0) return "Unknown";
  return std::string(u.sysname) + " " + u.release + " " + u.machine;
}

// The calendar fields and the milliseconds come from a single reading of the clock, so they cannot
// fall on different sides of a second boundary.
LocalDateTime systemLocalNow() {
  auto now = std::chrono::system_clock::now();
  std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm tm{};
  localtime_r(&t, &tm);
  LocalDateTime d;
  // tm counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1.
  d.year = tm.tm_year + 1900;
  d.month = tm.tm_mon + 1;
  d.day = tm.tm_mday;
  d.hour = tm.tm_hour;
  d.minute = tm.tm_min;
  d.second = tm.tm_sec;
  // The remainder keeps the part below a second: 1700000000123 ms since the epoch gives 123.
  d.millisecond =
      static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
  return d;
}

// An empty optional means nothing was set. For operatingSystem and locale it also means nothing
// was read yet, since both keep the machine's answer after the first query.
struct DeviceState {
  std::optional<PlatformKind> platform;
  std::optional<std::string> operatingSystem;
  std::optional<std::string> buildVersion;
  std::optional<LocaleInfo> locale;  // none: read from the environment on first need
  std::function<LocalDateTime()> clock;
  OpenMode openMode = OpenMode::Record;
  std::string opener = "xdg-open";
  std::function<bool(const std::string&)> systemOpener;
  std::vector<std::string> opened;
};

// Built on the first call, so it is ready even when code running during static initialization asks
// for it.
DeviceState& deviceState() {
  static DeviceState s;
  return s;
}

// Returns a reference into the state, so the setters below change one part of the locale and leave
// the rest as the environment gave it.
LocaleInfo& locale() {
  auto& s = deviceState();
  if (!s.locale) s.locale = localeFromEnvironment();
  return *s.locale;
}

// The initializer runs for its side effect: it registers the reset before main needs the device.
// The bool only gives the lambda something to initialize.
[[maybe_unused]] const bool deviceRegistered = [] {
  StaticState::registerReset([] { Device::reset(); });
  return true;
}();

}  // namespace

std::string_view platformKindName(PlatformKind kind) {
  switch (kind) {
    case PlatformKind::Android:
      return "Android";
    case PlatformKind::IPhone:
      return "IPhone";
    case PlatformKind::IPad:
      return "IPad";
    case PlatformKind::WindowsPlayer:
      return "WindowsPlayer";
    case PlatformKind::WebPlayer:
      return "WebPlayer";
    case PlatformKind::Editor:
      return "Editor";
    case PlatformKind::LinuxDesktop:
      return "LinuxDesktop";
    case PlatformKind::MacDesktop:
      return "MacDesktop";
  }
  // Reached only by a value outside the enumerators; the switch has no default, so a compiler can
  // warn when a new kind lacks a name.
  return "Unknown";
}

PlatformKind Device::platform() { return deviceState().platform.value_or(machinePlatform()); }
void Device::setPlatform(PlatformKind kind) { deviceState().platform = kind; }
bool Device::isIOS() { return platform() == PlatformKind::IPhone || platform() == PlatformKind::IPad; }

std::string Device::operatingSystem() {
  auto& s = deviceState();
  if (!s.operatingSystem) s.operatingSystem = machineOperatingSystem();
  return *s.operatingSystem;
}
void Device::setOperatingSystem(std::string description) { deviceState().operatingSystem = std::move(description); }

std::string Device::buildVersion() { return deviceState().buildVersion.value_or(VUM_APP_BUILD_VERSION); }
void Device::setBuildVersion(std::string version) { deviceState().buildVersion = std::move(version); }

SystemLanguage Device::systemLanguage() { return locale().language; }
void Device::setSystemLanguage(SystemLanguage language) { locale().language = language; }
std::string Device::cultureName() { return locale().cultureName; }
std::string Device::twoLetterLanguageName() { return locale().twoLetterLanguageName(); }
void Device::setCultureName(std::string name) { locale().cultureName = std::move(name); }
void Device::setLocale(std::string_view posixLocale) { deviceState().locale = parsePosixLocale(posixLocale); }
void Device::useEnvironmentLocale() { deviceState().locale = localeFromEnvironment(); }

LocalDateTime Device::localNow() {
  auto& s = deviceState();
  return s.clock ? s.clock() : systemLocalNow();
}
void Device::setLocalClock(std::function<LocalDateTime()> clock) { deviceState().clock = std::move(clock); }

namespace {

bool openNow(const std::string& address) {
  auto& s = deviceState();
  // Recorded before the attempt, so the list also holds addresses whose opener then failed to
  // start.
  s.opened.push_back(address);
  if (s.openMode == OpenMode::Record) {
    // Headless there is no system to hand it to; the log shows what a person would have seen open.
    Log::info("Would open " + address);
    return true;
  }
  if (s.systemOpener) return s.systemOpener(address);

  // argv needs writable characters, which this local copy supplies for the program name.
  std::string program = s.opener;
  char* argv[] = {program.data(), const_cast<char*>(address.c_str()), nullptr};
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
  if (rc != 0) {
    // posix_spawnp returns the error number instead of setting errno, hence strerror(rc).
    Log::error("Could not start the address opener " + program + ": " + std::strerror(rc));
    return false;
  }
  // The opener hands the address to the browser and exits; reap it so no zombie stays behind.
  std::thread([pid] {
    int status = 0;
    // A signal can interrupt the wait with EINTR, which is no answer about the child, so it waits
    // again.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

}  // namespace

bool Device::openAddress(const std::string& address) {
  if (!ParentGate::required()) return openNow(address);
  // The address is captured by copy because the action may run after the caller's string is gone.
  // The result is the gate's, and openNow's own result is dropped.
  return ParentGate::pass([address] { openNow(address); });
}
OpenMode Device::openMode() { return deviceState().openMode; }
void Device::setOpenMode(OpenMode mode) { deviceState().openMode = mode; }
void Device::setOpenerProgram(std::string program) { deviceState().opener = std::move(program); }
void Device::setSystemOpener(std::function<bool(const std::string&)> opener) {
  deviceState().systemOpener = std::move(opener);
}
const std::vector<std::string>& Device::openedAddresses() { return deviceState().opened; }
void Device::clearOpenedAddresses() { deviceState().opened.clear(); }

// Replaces the whole state at once, including the clock, the opener function and the recorded
// addresses; the locale is read from the environment again on next need.
void Device::reset() { deviceState() = DeviceState{}; }

}  // namespace engine::device
