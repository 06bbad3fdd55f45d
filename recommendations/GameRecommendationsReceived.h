#pragma once

#include <string>
#include <vector>

#include "engine/canvas/Button.h"
#include "engine/canvas/Graphic.h"
#include "engine/canvas/Text.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Task.h"
#include "platform/VumAppTypes.h"
#include "platform/VumAppViews.h"

namespace Qerto::Framework::UI {

// The online recommendation slots: each shows one of the maker's other apps from the server's
// recommendations, with its title, its picture (downloaded here) and a button that opens its
// download link. Its object also carries the PluginWrapper of the offline slots, and stays active
// in the layout: the picture downloads run on it.
class GameRecommendationsReceived : public engine::Component,
                                    public Qerto::Framework::Managers::OnlineRecommendationsView {
 public:
  // Seconds after which a picture download is abandoned.
  static constexpr float TIME_OUT_IMAGES = 10.0f;

  // One slot.
  struct Game {
    engine::Ref<engine::SceneObject> go;
    engine::Ref<engine::canvas::Text> name;
    engine::Ref<engine::canvas::Image> image;
    engine::Ref<engine::canvas::Button> button;
  };

  GameRecommendationsReceived();

  std::vector<Game> game;
  // The single-app slot, hidden whenever the online slots are shown.
  engine::Ref<engine::SceneObject> onlyOne;
  // Per slot, the link its button opens.
  std::vector<std::string> downloadLink;
  // Cleared at each refresh; afterwards true after a successful picture download, false after a
  // failed one: the download that finished last decides.
  bool available = false;

  // Fills the slots in order from list_recom and starts their picture downloads. A list that is
  // missing, shorter than the slots or holding a null entry stops the fill there with
  // std::out_of_range; the slots filled before keep their new content.
  void GetRecommendations(
      const Qerto::Framework::Managers::VumAppTypes::RecommendationsOnlineData& loadedData) override;
  // Shows every online slot and hides the single-app slot.
  void ActiveObjects() override;
  // Clears `available` and asks the server for a new set.
  void UploadRecommendations() override;
  engine::Task DelayUpdateRecommendations();
  // For controls of the layout: a new set 2 s later.
  void UpdateRecommendations();
  // Opens the slot's download link with the system, unchanged.
  void OpenLink(int i);
  bool AvailableRecommendationsOnline() const override { return available; }
  engine::Task DownloadGameRecommendationImage(std::string imageLink, engine::Ref<engine::canvas::Image> image);

 protected:
  void onCreate() override;

 private:
  void ensureLinks();
};

}  // namespace Qerto::Framework::UI
