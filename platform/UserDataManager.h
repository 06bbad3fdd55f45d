#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Task.h"
#include "engine/json/JsonFwd.h"

namespace VumAppExamples {

// A model of a game's save handling: the progress lives in a record of the game's own, goes to the
// platform as JSON text and comes back from it once the platform is ready.
class UserDataManager : public engine::Component {
 public:
  struct LevelProgress {
    int collectedStars = 0;
    int bestScore = 0;
    float bestTime = 0;
    bool unlocked = false;
    VUM_RECORD_DECL(LevelProgress)
  };

  struct GameProgress {
    std::optional<std::vector<LevelProgress>> levelProgressList = std::vector<LevelProgress>{};
    VUM_RECORD_DECL(GameProgress)
  };

  GameProgress gameProgress;
  // Set after the first load in this run.
  static bool initialized;

  void Save();
  void Load();
  void LoadDelegate(std::optional<std::string> serializedGameProgress);

 protected:
  void onFirstActivation() override;

 private:
  engine::Task Start();
  engine::Task ShowTrophiesAndWait();

  static const bool stateResetRegistered_;
};

}  // namespace VumAppExamples
