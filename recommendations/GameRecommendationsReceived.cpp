/*
 * Fills the recommendation slots with title, download link and picture from the server's reply. A
 * delayed refresh waits two seconds, clears available and asks VumApp for the online list;
 * GetRecommendations, given the reply, writes titles and links and starts one picture task per
 * slot. These tasks overlap and share the flag available, so among them the last to finish decides
 * its value. downloadLink runs parallel to game, and a click looks its link up by slot index.
 */
#include "recommendations/GameRecommendationsReceived.h"

#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/device/Device.h"
#include "engine/device/ImageDecode.h"
#include "engine/net/HttpRequest.h"
#include "platform/PlatformConfig.h"
#include "platform/VumApp.h"

namespace Qerto::Framework::UI {

using Qerto::Framework::Managers::PlatformConfig;
using Qerto::Framework::Managers::VumApp;

GameRecommendationsReceived::GameRecommendationsReceived() {
  expose("UpdateRecommendations", [this] { UpdateRecommendations(); });
  expose("UploadRecommendations", [this] { UploadRecommendations(); });
  expose("ActiveObjects", [this] { ActiveObjects(); });
}

void GameRecommendationsReceived::onCreate() { downloadLink.assign(game.size(), std::string()); }

// Slots may be added to the layout after the creation step; every slot has its link.
void GameRecommendationsReceived::ensureLinks() {
  // Only grows the list: links already set keep their index, and added slots start with an empty
  // one.
  if (downloadLink.size() < game.size()) downloadLink.resize(game.size());
}

void GameRecommendationsReceived::GetRecommendations(const VumApp::RecommendationsOnlineData& loadedData) {
  ensureLinks();
  for (size_t i = 0; i < game.size(); ++i) {
    // The checks sit inside the loop, so a layout without slots accepts any reply, and a short
    // list fills the slots it can before the throw: with 2 entries for 3 slots, slots 0 and 1 are
    // written and i = 2 throws. Callers must expect std::out_of_range.
    if (!loadedData.list_recom) throw std::out_of_range("the reply has no list_recom");
    const auto& list = *loadedData.list_recom;
    if (i >= list.size())
      throw std::out_of_range("list_recom has " + std::to_string(list.size()) + " entries for " +
                              std::to_string(game.size()) + " slots");
    if (!list[i]) throw std::out_of_range("list_recom entry " + std::to_string(i) + " is null");
    const VumApp::RecommendationsOnline& entry = *list[i];
    Game& slot = game[i];
    if (slot.name) slot.name->text = entry.title.value_or("");
    downloadLink[i] = entry.link_descarga.value_or("");
    startTask(DownloadGameRecommendationImage(entry.imagename.value_or(""), slot.image));
    if (slot.button) {
      // Dropping the earlier handlers keeps one per button; without this, a click after a second
      // reply would open the link twice.
      slot.button->onClick = {};
      const int index = static_cast<int>(i);
      // The handler captures the index and not the link, so a click opens whatever the slot's link
      // is at that moment.
      slot.button->onClick.subscribe(weak_from_this(), [this, index] { OpenLink(index); });
    }
  }
}

void GameRecommendationsReceived::ActiveObjects() {
  for (auto& slot : game)
    if (slot.go) slot.go->setActive(true);
  if (onlyOne) onlyOne->setActive(false);
}

void GameRecommendationsReceived::UploadRecommendations() {
  // Cleared before asking, so the old set does not count as available while the new one is on its
  // way. Without a VumApp instance no request follows and the flag stays false.
  available = false;
  if (VumApp* app = VumApp::Instance()) app->GetGameRecommendationsOnline();
}

engine::Task GameRecommendationsReceived::DelayUpdateRecommendations() {
  co_await engine::WaitSeconds{2};
  UploadRecommendations();
}

void GameRecommendationsReceived::UpdateRecommendations() { startTask(DelayUpdateRecommendations()); }

void GameRecommendationsReceived::OpenLink(int i) {
  if (i < 0 || static_cast<size_t>(i) >= downloadLink.size()) {
    engine::Log::error("No recommendation link for slot " + std::to_string(i));
    return;
  }
  engine::device::Device::openAddress(downloadLink[static_cast<size_t>(i)]);
}

// The address is taken by value because the coroutine outlives the call: a reference to the
// temporary made in GetRecommendations would dangle after the first wait.
engine::Task GameRecommendationsReceived::DownloadGameRecommendationImage(std::string imageLink,
                                                                          engine::Ref<engine::canvas::Image> image) {
  // A complete address from the reply, fetched as it is: no base address, no app token.
  const int64_t cap = PlatformConfig::current().maxPictureBytes;
  auto request =
      engine::net::HttpRequest::getFollowingRedirects(imageLink, {static_cast<size_t>(cap), "maxPictureBytes"});
  double elapsed = 0;
  while (!request->isDone()) {
    // Counts frame time, and a sum equal to the limit still waits: with a limit of 10 and frames
    // of 0.5 s, the request is dropped when elapsed reads 10.5.
    if (elapsed > TIME_OUT_IMAGES) {
      request->release();
      // A picture that never came counts as a failed one.
      if (VumApp::isDebugOn()) engine::Log::info("Error: no picture from " + imageLink + " within 10 s");
      available = false;
      co_return;
    }
    elapsed += world().time().deltaTime();
    co_await engine::NextFrame{};
  }
  // A failure, like a time-out, returns before the image is touched, so the slot keeps its earlier
  // picture; a reply that cannot be decoded goes on and blanks it.
  if (request->failed()) {
    if (VumApp::isDebugOn())
      engine::Log::info("Error: " + (request->text().empty() ? request->error().value_or("") : request->text()));
    available = false;
    co_return;
  }
  std::shared_ptr<engine::canvas::Texture> texture;
  std::string why;
  if (auto picture = engine::device::decodeImage(request->bytes(), &why)) {
    texture = std::make_shared<engine::canvas::Texture>();
    texture->width = picture->width;
    texture->height = picture->height;
    texture->rgba = std::move(picture->rgba);
  } else if (VumApp::isDebugOn()) {
    engine::Log::info("No picture in the reply from " + imageLink + ": " + why);
  }
  // Resolved only now, after the waits, and skipped when there is no image. Without a texture the
  // colour turns fully transparent, so the slot shows nothing instead of a plain rectangle.
  if (engine::canvas::Image* target = image.get()) {
    target->texture = texture;
    target->color = texture ? engine::Color{1, 1, 1, 1} : engine::Color{0, 0, 0, 0};
  }
  // Also reached when decoding failed: the flag follows the download, not the picture.
  available = true;
}

}  // namespace Qerto::Framework::UI
