/*
 * Keeps a game's progress in gameProgress and exchanges it with the platform as JSON text. On
 * first activation a task waits frame by frame for VumApp to be initialized, requests the load and
 * then shows the trophies until they are closed. The static initialized flag is shared by all
 * instances, so a later one in the same run goes straight to the trophies.
 */
#include "platform/UserDataManager.h"

#include "engine/core/Ref.h"
#include "engine/core/StaticState.h"
#include "engine/json/Json.h"
#include "framework/QertoSerialization.h"
#include "platform/VumApp.h"

namespace VumAppExamples {

using Qerto::Framework::Managers::VumApp;

using LevelProgress = UserDataManager::LevelProgress;
using GameProgress = UserDataManager::GameProgress;
VUM_RECORD_DEF(LevelProgress, collectedStars, bestScore, bestTime, unlocked)
VUM_RECORD_DEF(GameProgress, levelProgressList)

bool UserDataManager::initialized = false;

// The initializer runs once at program start, only for its side effect of registering the reset of
// the static flag.
const bool UserDataManager::stateResetRegistered_ = [] {
  engine::StaticState::registerReset([] { initialized = false; });
  return true;
}();

void UserDataManager::onFirstActivation() { startTask(Start()); }

engine::Task UserDataManager::Start() {
  if (initialized) {
    co_await ShowTrophiesAndWait();
    co_return;
  }
  while (!VumApp::isInitialized()) co_await engine::NextFrame{};
  // This only makes the request. The flag below is set without waiting for LoadDelegate to receive
  // the answer.
  Load();
  initialized = true;
  co_await ShowTrophiesAndWait();
}

engine::Task UserDataManager::ShowTrophiesAndWait() {
  VumApp::ShowTrophies();
  while (VumApp::isShowingTrophies()) co_await engine::NextFrame{};
}

void UserDataManager::Save() { VumApp::SaveGameData(QertoSerialization::ToJson(gameProgress)); }

void UserDataManager::Load() {
  // The answer may come after this component is gone.
  engine::Ref<UserDataManager> self(this);
  VumApp::LoadGameData(
      Qerto::Framework::Delegates::SimpleDelegate<std::optional<std::string>>([self](std::optional<std::string> text) {
        if (auto* manager = self.get()) manager->LoadDelegate(std::move(text));
      }));
}

// Replaces the progress as a whole: a missing or empty text, a read error or an empty result all
// end in a fresh GameProgress, never a mix of old and new values.
void UserDataManager::LoadDelegate(std::optional<std::string> serializedGameProgress) {
  if (serializedGameProgress && !serializedGameProgress->empty()) {
    try {
      if (auto progress = QertoSerialization::FromJson<GameProgress>(*serializedGameProgress)) {
        gameProgress = std::move(*progress);
        return;
      }
    } catch (const engine::json::ReadError&) {
    }
  }
  gameProgress = GameProgress{};
}

}  // namespace VumAppExamples
