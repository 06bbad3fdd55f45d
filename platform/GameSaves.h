#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/device/Device.h"
#include "platform/VumAppTypes.h"

namespace Qerto::Framework::Managers {

// The game save of VumSaveCache: the save in memory (none while there is none) and the current
// player's save file. A file that cannot be read gives no save and is moved aside (CacheFile),
// so that the next save does not write over it.
class GameSaves {
 public:
  using GameData = VumAppTypes::GameData;

  static constexpr std::string_view DEFAULT_FILE = "/gameSave_0.db";

  // The save in memory, loaded from the file first while there is none; may stay none.
  std::shared_ptr<GameData> current();
  void load();
  // The default player's save becomes the save in memory when it is newer than the player's own.
  void takeDefault();
  void save(const GameData& gameData);
  void forget() { save_.reset(); }

  // The date of a save's date text; a text that is missing or cannot be read counts as the
  // earliest date.
  static engine::device::LocalDateTime date(const std::optional<std::string>& dateText);
  static bool isLater(const engine::device::LocalDateTime& a, const engine::device::LocalDateTime& b);

 private:
  static std::shared_ptr<GameData> read(const std::string& fileName);

  std::shared_ptr<GameData> save_;
};

}  // namespace Qerto::Framework::Managers
