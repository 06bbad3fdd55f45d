#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/device/Locale.h"
#include "engine/device/SystemLanguage.h"

namespace engine::device {

// What the app runs on. The desktop kinds are the builds for this machine; the others are the
// targets whose branches the platform code keeps and the tests select.
enum class PlatformKind { Android, IPhone, IPad, WindowsPlayer, WebPlayer, Editor, LinuxDesktop, MacDesktop };

std::string_view platformKindName(PlatformKind kind);

// Local wall-clock time, broken down.
struct LocalDateTime {
  int year = 1970;
  int month = 1;  // 1 to 12
  int day = 1;    // 1 to 31
  int hour = 0;   // 0 to 23
  int minute = 0;
  int second = 0;
  int millisecond = 0;
};

// How openAddress hands an address on: to the system's opener program, or into a list that
// tests and headless runs read.
enum class OpenMode { Record, System };

// The device services. Every value starts as this machine reports it and can be set, so each
// platform branch can be exercised here; StaticState::resetAll (and reset) restore the machine's.
class Device {
 public:
  static PlatformKind platform();
  static void setPlatform(PlatformKind kind);
  static bool isIOS();  // iPhone or iPad

  // The operating system's name and version ("Linux 6.1.0-18-amd64 x86_64").
  static std::string operatingSystem();
  static void setOperatingSystem(std::string description);

  // The app's version as set when it was built ("3.1").
  static std::string buildVersion();
  static void setBuildVersion(std::string version);

  static SystemLanguage systemLanguage();
  static void setSystemLanguage(SystemLanguage language);
  // "es-MX"; empty for the invariant culture.
  static std::string cultureName();
  // "es"; "iv" for the invariant culture.
  static std::string twoLetterLanguageName();
  static void setCultureName(std::string name);
  // Language and culture from a POSIX locale name, as if the environment held it.
  static void setLocale(std::string_view posixLocale);
  // Language and culture from LC_ALL, LC_MESSAGES or LANG, read again now.
  static void useEnvironmentLocale();

  static LocalDateTime localNow();
  // A test clock; an empty function returns to the system clock.
  static void setLocalClock(std::function<LocalDateTime()> clock);

  // Opens an address with the system (browser, store app) once the parent gate lets it through.
  // The address goes to the opener program unchanged as its one argument, without a shell. In
  // Record mode it is only recorded. False when the opener could not be started or the gate
  // had no question to ask; true as well while the gate's question is up, whatever its answer.
  static bool openAddress(const std::string& address);
  static OpenMode openMode();
  static void setOpenMode(OpenMode mode);
  // The opener program, looked up in PATH ("xdg-open" by default).
  static void setOpenerProgram(std::string program);
  // A backend's own opener (the window's), used in System mode instead of the opener program;
  // an empty function returns to the program.
  static void setSystemOpener(std::function<bool(const std::string&)> opener);
  // Every address openAddress handed on (past the gate), in order, in either mode.
  static const std::vector<std::string>& openedAddresses();
  static void clearOpenedAddresses();

  static void reset();
};

}  // namespace engine::device
