/*
 * Runs the panel where a parent sets volume, mute and language or moves on to the account panels.
 * The settings controls write through ParentsChoices and then call Refresh, which redraws them
 * from the stored values, so the panel keeps no copy of its own. Open puts the parent gate in
 * front of the panel.
 */
#include "app/ParentsCornerPanel.h"

#include <cmath>

#include "accounts/LoginPanel.h"
#include "accounts/UserDeletePanel.h"
#include "app/Layout.h"
#include "app/ParentsChoices.h"
#include "engine/audio/Mixer.h"
#include "engine/canvas/Graphic.h"
#include "engine/core/World.h"
#include "engine/device/ParentGate.h"
#include "localization/QertoLanguage.h"
#include "ui/VumAppUI.h"

namespace app {

using Qerto::Framework::Localization::QertoLanguage;
using Qerto::Framework::UI::VumAppUI;

ParentsCornerPanel::ParentsCornerPanel() {
  expose("Close", [this] { Close(); });
}

void ParentsCornerPanel::Open() {
  auto* world = engine::World::current();
  if (!world) return;
  auto corners = world->findObjectsOfType<ParentsCornerPanel>(true);
  if (corners.empty()) {
    engine::Log::warning("There is no parents' corner to open");
    return;
  }
  // The gate may answer after the corner is gone, so the callback holds a Ref and checks it.
  engine::Ref<ParentsCornerPanel> corner(corners.front());
  engine::device::ParentGate::pass([corner] {
    if (auto* c = corner.get()) c->Show(0);
  });
}

void ParentsCornerPanel::VolumeDown() {
  // A step past either end needs no check here: volume() clamps on reading, so the next step
  // starts within 0 to 1.
  ParentsChoices::setVolume(world(), ParentsChoices::volume() - VOLUME_STEP);
  Refresh();
}

void ParentsCornerPanel::VolumeUp() {
  ParentsChoices::setVolume(world(), ParentsChoices::volume() + VOLUME_STEP);
  Refresh();
}

void ParentsCornerPanel::SetMuted(bool muted) {
  ParentsChoices::setMuted(world(), muted);
  Refresh();
}

void ParentsCornerPanel::ChooseLanguage(int choice) {
  const auto shipped = QertoLanguage::GetLanguages();
  // Choice 0 takes no shipped entry, so the count itself is valid: with three languages, 3 picks
  // shipped[2].
  if (choice < 0 || static_cast<size_t>(choice) > shipped.size()) return;
  ParentsChoices::setLanguage(choice == 0 ? std::string() : shipped[static_cast<size_t>(choice - 1)]);
  Refresh();
}

void ParentsCornerPanel::LogIn() {
  Close();
  if (auto* ui = VumAppUI::Instance())
    if (auto* login = ui->loginPanel.get()) login->Show(kAnimationSeconds);
}

void ParentsCornerPanel::DeleteAccount() {
  Close();
  if (auto* ui = VumAppUI::Instance())
    if (auto* deletion = ui->deleteUserPanel.get()) deletion->Show(kAnimationSeconds);
}

void ParentsCornerPanel::Close() { Hide(); }

void ParentsCornerPanel::OnShow() {
  if (auto* content = panelCorner.get()) content->setActive(true);
  Refresh();
}

void ParentsCornerPanel::OnHide() {
  if (auto* content = panelCorner.get()) content->setActive(false);
}

void ParentsCornerPanel::Refresh() {
  if (auto* t = volumeText.get()) t->text = std::to_string(std::lround(ParentsChoices::volume() * 100)) + " %";
  // Set without notifying, because the toggle's change handler is SetMuted, which would call
  // Refresh again.
  if (auto* m = muteToggle.get()) m->setIsOnWithoutNotify(ParentsChoices::muted());
  const std::string chosen = ParentsChoices::language();
  const auto shipped = QertoLanguage::GetLanguages();
  for (size_t i = 0; i < languageButtons.size(); ++i) {
    auto* b = languageButtons[i].get();
    if (!b) continue;
    // The bounds test leaves a button without a matching language unselected.
    const bool selected = i == 0 ? chosen.empty() : i - 1 < shipped.size() && shipped[i - 1] == chosen;
    if (auto* img = b->object().getComponent<engine::canvas::Image>())
      img->color = selected ? app::layout::kOrange : app::layout::kBlue;
  }
}

}  // namespace app
