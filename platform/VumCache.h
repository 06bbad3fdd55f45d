#pragma once

#include <map>
#include <optional>
#include <string>

#include "framework/QertoMonoSingleton.h"

namespace Qerto::Framework::Managers {

// The last replies of the catalog requests, kept for offline use in "/cache.txt": one JSON object
// whose members are the keys, each holding its text as a JSON string.
//
// The file is written after every change as well as when the manager is destroyed, paused or the
// app quits, so the entries survive an app that is killed.
class VumCache : public Qerto::Framework::Utils::QertoMonoSingleton<VumCache> {
 public:
  using Map = std::map<std::string, std::string>;

  static void SetString(const std::string& key, const std::string& value);
  static std::string GetString(const std::string& key, const std::string& _default);
  static void LoadCache();
  static void SaveCache();
  // The entries, loaded from the file first while none are held.
  static Map& cacheDiactionary();

 protected:
  void Init() override;
  void onDestroy() override;
  void onAppPause(bool paused) override;
  void onAppQuit() override;

 private:
  static std::optional<Map> _cacheDiactionary;
  static const bool stateResetRegistered_;
};

}  // namespace Qerto::Framework::Managers
