#pragma once

#include <any>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/device/SystemLanguage.h"
#include "localization/LanguageCode.h"
#include "localization/QertoLocalizationSettings.h"

namespace Qerto::Framework::Localization {

// The app's text table. On first use it loads the settings, finds the languages that ship,
// chooses the start language from the device and loads it; look-ups then answer from the loaded
// sheets. A successful switch calls "QertoChangedLanguage" (with the new code) by name on every
// component of every active scene object.
class QertoLanguage {
 public:
  using Sheet = std::unordered_map<std::string, std::string>;

  static std::string Get(const std::string& key);
  static std::string Get(const std::string& key, const std::string& sheetTitle);
  static bool Has(const std::string& key);
  static bool Has(const std::string& key, const std::string& sheetTitle);

  static bool SwitchLanguage(LanguageCode code);
  static bool SwitchLanguage(const std::string& langCode);
  static LanguageCode CurrentLanguage();
  static std::vector<std::string> GetLanguages();
  // The packaged resource "Languages/Assets/" + current code + "/" + name, or none.
  static std::optional<std::vector<unsigned char>> GetAsset(const std::string& name);

  static LanguageCode LanguageNameToCode(engine::device::SystemLanguage systemLanguage);
  // The language the device's settings choose among the shipped ones, as at the first use.
  static LanguageCode DeviceLanguage();
  // Calls the method by name on every component of every active root and its active
  // descendants; only one parameter can be passed on.
  static void SendMonoMessage(const std::string& methodString, const std::vector<std::any>& parameters);

  static const QertoLocalizationSettings& settings();

 private:
  static void EnsureInitialized();
  static void LoadAvailableLanguages();
  static LanguageCode ChooseStartLanguage();
  static bool DoSwitch(LanguageCode code);
  static const std::string& FirstSheetTitle();
  static void ResetClassState();

  static bool initialized;
  static std::string settingsAssetPath;
  static std::optional<QertoLocalizationSettings> _settings;
  static std::vector<std::string> availableLanguages;
  static LanguageCode currentLanguage;
  static std::unordered_map<std::string, Sheet> currentEntrySheets;
  static const bool resetRegistered;
};

}  // namespace Qerto::Framework::Localization
