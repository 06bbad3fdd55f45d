/*
 * Gives the program its texts in the current language, from sheets of key and text pairs stored as
 * one XML file per language and sheet title. The state is static and filled on first use: the
 * public lookups call EnsureInitialized, which reads the settings, finds the languages that have
 * files, chooses one and switches to it. A switch replaces the loaded sheets and then broadcasts
 * QertoChangedLanguage to the active scene roots, so handlers already see the new texts.
 * ResetClassState puts everything back to the unloaded state, after which the next use starts
 * over.
 */
#include "localization/QertoLanguage.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <memory>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/StaticState.h"
#include "engine/core/World.h"
#include "engine/device/Device.h"
#include "engine/storage/Storage.h"
#include "engine/xml/Xml.h"
#include "localization/StringExtensions.h"

namespace Qerto::Framework::Localization {

using engine::Log;
using engine::device::SystemLanguage;
namespace storage = engine::storage;

bool QertoLanguage::initialized = false;
std::string QertoLanguage::settingsAssetPath;
// Empty until settings() has read the file with success; references that settings() returns point
// into it and end with a reset.
std::optional<QertoLocalizationSettings> QertoLanguage::_settings;
// Code texts in the order of the enumeration, so EN (44) comes before ES (57); the first one is
// the last resort of SwitchLanguage.
std::vector<std::string> QertoLanguage::availableLanguages;
// N means that no switch has taken place yet, and SwitchLanguage relies on that to decide whether
// it must fall back.
LanguageCode QertoLanguage::currentLanguage = LanguageCode::N;
// Sheet title to sheet, each sheet mapping a key to its finished text; it holds the current
// language only.
std::unordered_map<std::string, QertoLanguage::Sheet> QertoLanguage::currentEntrySheets;

namespace {

constexpr const char* kSettingsAssetPath = "resources/Languages/QertoLocalizationSettings.json";
// DoSwitch records the language under this key, but ChooseStartLanguage does not consult it.
constexpr const char* kLastLanguageKey = "Kel_lastLanguage";

// EN with the title GENERAL gives "Languages/EN_GENERAL"; the file extension is left out, as it is
// for the settings file.
std::string languageFile(LanguageCode code, const std::string& sheetTitle) {
  return "Languages/" + std::string(LanguageCodeName(code)) + "_" + sheetTitle;
}

// A text of blanks only gives an empty one. Otherwise end is at least begin: for "  hi " they are
// 2 and 3, and 3 - 2 + 1 = 2 characters are kept.
std::string trim(const std::string& s) {
  constexpr const char* blanks = " \t\r\n\v\f";
  size_t begin = s.find_first_not_of(blanks);
  if (begin == std::string::npos) return {};
  size_t end = s.find_last_not_of(blanks);
  return s.substr(begin, end - begin + 1);
}

// The key is the value of an entry's first attribute, whatever that attribute is called, and a
// later entry with the same key replaces the earlier one. Trimming comes before unescaping, so
// blanks that unescaping produces at the edges survive. Parse errors are left to DoSwitch.
void readEntries(const std::string& text, QertoLanguage::Sheet& sheet) {
  auto document = engine::xml::Document::parse(text);
  for (const auto& entry : document.elementsNamed("entry"))
    sheet[entry.firstAttributeValue()] = StringExtensions::UnescapeXML(trim(entry.text()));
}

}  // namespace

void QertoLanguage::EnsureInitialized() {
  if (initialized) return;
  // Set first: the switch below broadcasts, and handlers look texts up at once.
  initialized = true;
  settingsAssetPath = kSettingsAssetPath;
  _settings.reset();
  currentLanguage = LanguageCode::N;
  // Must come before the choice of a language, which checks its candidates against this list.
  LoadAvailableLanguages();
  SwitchLanguage(ChooseStartLanguage());
}

// Reads the file on the first call and keeps the result. After a failure nothing is kept, so
// callers get empty default settings and the next call tries the file again, logging the error
// again.
const QertoLocalizationSettings& QertoLanguage::settings() {
  static const QertoLocalizationSettings none{};
  if (_settings) return *_settings;
  if (settingsAssetPath.empty()) settingsAssetPath = kSettingsAssetPath;
  // Only the bare file name of the path counts: the default path becomes
  // "Languages/QertoLocalizationSettings".
  const std::string location = "Languages/" + std::filesystem::path(settingsAssetPath).stem().string();
  auto text = storage::Resources::loadText(location);
  if (!text) {
    Log::error("The localization settings are missing: " + location);
    return none;
  }
  try {
    _settings = engine::json::read<QertoLocalizationSettings>(*text);
  } catch (const engine::json::ReadError& e) {
    Log::error("The localization settings at " + location + " cannot be read: " + e.what());
  }
  return _settings ? *_settings : none;
}

// A language counts as available when its file for the first sheet title exists. Files for the
// other titles are not checked here; DoSwitch tolerates their absence.
void QertoLanguage::LoadAvailableLanguages() {
  availableLanguages.clear();
  const auto& titles = settings().sheetTitles;
  if (!titles || titles->empty()) {
    Log::info("None available");
    return;
  }
  const std::string& first = titles->front();
  for (LanguageCode code : AllLanguageCodes())
    if (storage::Resources::exists(languageFile(code, first))) availableLanguages.emplace_back(LanguageCodeName(code));
}

// Works the choice out anew from the device and the settings; it may differ from the current
// language.
LanguageCode QertoLanguage::DeviceLanguage() {
  EnsureInitialized();
  return ChooseStartLanguage();
}

// The fallback is returned without a check that it has files, since SwitchLanguage deals with an
// unavailable language. This is called during initialization, so it must not depend on a loaded
// sheet.
LanguageCode QertoLanguage::ChooseStartLanguage() {
  const LanguageCode fallback = QertoLocalizationSettings::GetLanguageEnum(settings().defaultLangCode);
  if (!settings().useSystemLanguagePerDefault) return fallback;

  LanguageCode sys = LanguageNameToCode(engine::device::Device::systemLanguage());
  if (sys == LanguageCode::N) {
    const std::string culture = engine::device::Device::twoLetterLanguageName();
    // "iv" is the name of the invariant culture, which stands for no language, so sys stays N.
    if (culture != "iv") sys = QertoLocalizationSettings::GetLanguageEnum(culture);
  }
  auto ships = [](LanguageCode code) {
    return std::find(availableLanguages.begin(), availableLanguages.end(), LanguageCodeName(code)) !=
           availableLanguages.end();
  };
  if (ships(sys)) return sys;
  // A plain device language may be served by a regional variant: with only EN_GB files, an English
  // device gets EN_GB.
  if (sys == LanguageCode::EN && ships(LanguageCode::EN_GB)) return LanguageCode::EN_GB;
  if (sys == LanguageCode::PT && ships(LanguageCode::PT_BR)) return LanguageCode::PT_BR;
  return fallback;
}

// True means that the requested language itself was loaded. If it is unavailable, a language
// already in use stays; only when there is none yet is the first available one loaded, and the
// result is still false.
bool QertoLanguage::SwitchLanguage(LanguageCode code) {
  EnsureInitialized();
  const std::string name(LanguageCodeName(code));
  if (std::find(availableLanguages.begin(), availableLanguages.end(), name) != availableLanguages.end())
    return DoSwitch(code);

  Log::error("Could not switch from language " + std::string(LanguageCodeName(currentLanguage)) + " to " + name);
  if (currentLanguage != LanguageCode::N) return false;
  if (availableLanguages.empty()) {
    // The editor would pause here for the developer; a build just goes on without texts.
    Log::error("Please verify that you have the file: Resources/Languages/" + name);
    return false;
  }
  // Dereferencing is valid because the list is filled from LanguageCodeName, whose texts all
  // convert back.
  const LanguageCode first = *LanguageCodeFromName(availableLanguages.front());
  DoSwitch(first);
  Log::error("Switched to " + availableLanguages.front() + " instead");
  return false;
}

bool QertoLanguage::SwitchLanguage(const std::string& langCode) {
  EnsureInitialized();
  return SwitchLanguage(QertoLocalizationSettings::GetLanguageEnum(langCode));
}

// Expects a language that has been checked as available. If a sheet cannot be read, it returns
// false without a broadcast; the language is already changed by then, and the sheets after the bad
// one are not loaded.
bool QertoLanguage::DoSwitch(LanguageCode code) {
  // The store writes its file on every change; the same language as last time changes nothing.
  const std::string name(LanguageCodeName(code));
  if (!storage::Settings::hasKey(kLastLanguageKey) || storage::Settings::getString(kLastLanguageKey) != name)
    storage::Settings::setString(kLastLanguageKey, name);
  currentLanguage = code;
  currentEntrySheets.clear();
  if (const auto& titles = settings().sheetTitles) {
    for (const std::string& title : *titles) {
      // The sheet is created before its file is looked for, so a missing or empty file leaves an
      // empty sheet, and Get answers with the marked key instead of reporting an unknown sheet.
      Sheet& sheet = currentEntrySheets[title];
      const std::string file = languageFile(code, title);
      auto text = storage::Resources::loadText(file);
      if (!text || text->empty()) continue;
      try {
        readEntries(*text, sheet);
      } catch (const std::exception& e) {
        Log::error("The language file " + file + " cannot be read: " + e.what());
        return false;
      }
    }
  }
  // Sent last, because handlers fetch their texts at once and need all sheets in place.
  SendMonoMessage("QertoChangedLanguage", {code});
  return true;
}

const std::string& QertoLanguage::FirstSheetTitle() {
  static const std::string none;
  const auto& titles = settings().sheetTitles;
  return titles && !titles->empty() ? titles->front() : none;
}

std::string QertoLanguage::Get(const std::string& key) {
  EnsureInitialized();
  return Get(key, FirstSheetTitle());
}

// An unknown sheet is logged and gives an empty text; a missing key is not logged but shows up on
// screen as, for example, "!TITLE!".
std::string QertoLanguage::Get(const std::string& key, const std::string& sheetTitle) {
  EnsureInitialized();
  auto sheet = currentEntrySheets.find(sheetTitle);
  if (sheet == currentEntrySheets.end()) {
    Log::error("The sheet with title \"" + sheetTitle + "\" does not exist!");
    return {};
  }
  auto entry = sheet->second.find(key);
  if (entry == sheet->second.end()) return "!" + key + "!";
  return entry->second;
}

bool QertoLanguage::Has(const std::string& key) {
  EnsureInitialized();
  return Has(key, FirstSheetTitle());
}

// Logs nothing, so a caller can test for a text that may be absent without the error or the marked
// key that Get would give.
bool QertoLanguage::Has(const std::string& key, const std::string& sheetTitle) {
  EnsureInitialized();
  auto sheet = currentEntrySheets.find(sheetTitle);
  return sheet != currentEntrySheets.end() && sheet->second.count(key) > 0;
}

LanguageCode QertoLanguage::CurrentLanguage() {
  EnsureInitialized();
  return currentLanguage;
}

std::vector<std::string> QertoLanguage::GetLanguages() {
  EnsureInitialized();
  return availableLanguages;
}

// Looks only in the folder of the current language, such as "Languages/Assets/EN/", with no
// fallback to another one.
std::optional<std::vector<unsigned char>> QertoLanguage::GetAsset(const std::string& name) {
  EnsureInitialized();
  return storage::Resources::loadBytes("Languages/Assets/" + std::string(LanguageCodeName(currentLanguage)) + "/" +
                                       name);
}

// Also called while initialization is running; the flag set at its start makes the nested
// EnsureInitialized return at once.
LanguageCode QertoLanguage::LanguageNameToCode(SystemLanguage systemLanguage) {
  EnsureInitialized();
  switch (systemLanguage) {
    case SystemLanguage::Afrikaans:
      return LanguageCode::AF;
    case SystemLanguage::Arabic:
      return LanguageCode::AR;
    case SystemLanguage::Basque:
      return LanguageCode::EU;
    case SystemLanguage::Belarusian:
      return LanguageCode::BE;
    case SystemLanguage::Bulgarian:
      return LanguageCode::BG;
    case SystemLanguage::Catalan:
      return LanguageCode::CA;
    case SystemLanguage::Chinese:
      return LanguageCode::ZH;
    case SystemLanguage::Czech:
      return LanguageCode::CS;
    case SystemLanguage::Danish:
      return LanguageCode::DA;
    case SystemLanguage::Dutch:
      return LanguageCode::NL;
    case SystemLanguage::English:
      return LanguageCode::EN;
    case SystemLanguage::Estonian:
      return LanguageCode::ET;
    case SystemLanguage::Faroese:
      return LanguageCode::FO;
    case SystemLanguage::Finnish:
      return LanguageCode::FI;
    case SystemLanguage::French:
      return LanguageCode::FR;
    case SystemLanguage::German:
      return LanguageCode::DE;
    case SystemLanguage::Greek:
      return LanguageCode::EL;
    case SystemLanguage::Hebrew:
      return LanguageCode::HE;
    case SystemLanguage::Hungarian:
      return LanguageCode::HU;
    case SystemLanguage::Icelandic:
      return LanguageCode::IS;
    case SystemLanguage::Indonesian:
      return LanguageCode::ID;
    case SystemLanguage::Italian:
      return LanguageCode::IT;
    case SystemLanguage::Japanese:
      return LanguageCode::JA;
    case SystemLanguage::Korean:
      return LanguageCode::KO;
    case SystemLanguage::Latvian:
      return LanguageCode::LV;
    case SystemLanguage::Lithuanian:
      return LanguageCode::LT;
    case SystemLanguage::Norwegian:
      return LanguageCode::NO;
    case SystemLanguage::Polish:
      return LanguageCode::PL;
    case SystemLanguage::Portuguese:
      return LanguageCode::PT;
    case SystemLanguage::Romanian:
      return LanguageCode::RO;
    case SystemLanguage::Russian:
      return LanguageCode::RU;
    case SystemLanguage::SerboCroatian:
      return LanguageCode::SH;
    case SystemLanguage::Slovak:
      return LanguageCode::SK;
    case SystemLanguage::Slovenian:
      return LanguageCode::SL;
    case SystemLanguage::Spanish:
      return LanguageCode::ES;
    case SystemLanguage::Swedish:
      return LanguageCode::SV;
    case SystemLanguage::Thai:
      return LanguageCode::TH;
    case SystemLanguage::Turkish:
      return LanguageCode::TR;
    case SystemLanguage::Ukrainian:
      return LanguageCode::UK;
    case SystemLanguage::Vietnamese:
      return LanguageCode::VI;
    // N makes ChooseStartLanguage ask for the device's two-letter language name instead.
    case SystemLanguage::ChineseSimplified:
    case SystemLanguage::ChineseTraditional:
    case SystemLanguage::Unknown:
      return LanguageCode::N;
  }
  return LanguageCode::N;
}

void QertoLanguage::SendMonoMessage(const std::string& methodString, const std::vector<std::any>& parameters) {
  EnsureInitialized();
  // With several parameters the message still goes out, but with an empty argument, as it does
  // with none.
  if (parameters.size() > 1) Log::error("We cannot pass more than one argument currently!");
  engine::World* world = engine::World::current();
  if (!world) return;
  const std::any argument = parameters.size() == 1 ? parameters.front() : std::any{};
  // A handler may add or remove roots; go over the roots as they were.
  const std::vector<std::shared_ptr<engine::SceneObject>> roots = world->roots();
  for (const auto& root : roots)
    if (root->activeInHierarchy()) root->broadcastMessage(methodString, argument, false);
}

void QertoLanguage::ResetClassState() {
  initialized = false;
  settingsAssetPath.clear();
  _settings.reset();
  availableLanguages.clear();
  currentLanguage = LanguageCode::N;
  currentEntrySheets.clear();
}

// Initializing this constant registers the reset before it is needed; the comma expression drops
// the call's result and yields true.
const bool QertoLanguage::resetRegistered = (engine::StaticState::registerReset(&QertoLanguage::ResetClassState), true);

}  // namespace Qerto::Framework::Localization
