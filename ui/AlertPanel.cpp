/*
 * Shows one message of one kind, with its group, label and sound picked by the kind's number. Show
 * fills in the content first and then hands over to PanelBase; OnShow blocks the neighbouring
 * panels and plays the sound, and OnHide unblocks them. Gaps in the layout's arrays are logged and
 * skipped, so an incomplete alert still opens.
 */
#include "ui/AlertPanel.h"

#include "engine/canvas/Selectable.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace Qerto::Framework::UI {

const char* alertTypeName(EAlertType type) {
  switch (type) {
    case EAlertType::None:
      return "None";
    case EAlertType::Progress:
      return "Progress";
    case EAlertType::Success:
      return "Success";
    case EAlertType::Error:
      return "Error";
  }
  // Reached by a number cast to the enum that names no kind.
  return "?";
}

void AlertPanel::Show(const std::string& message, EAlertType alertType, float delay) {
  // No sound here, because OnShow plays it; passing true would start it twice.
  SetMessage(message, alertType, false);
  PanelBase::Show(delay);
}

void AlertPanel::SetMessage(const std::string& message, EAlertType alertType, bool playSFX) {
  curretAlertType = alertType;
  const int kind = static_cast<int>(alertType);
  for (int i = 0; i < kKinds; ++i) {
    if (i >= static_cast<int>(groups.size()) || !groups[i]) {
      engine::Log::error("AlertPanel '" + object().path() + "': no group for kind " +
                         alertTypeName(static_cast<EAlertType>(i)) + "; skipping it");
      continue;
    }
    // Leaves one group on: for Success (2), groups 0, 1 and 3 go off and group 2 goes on.
    groups[i]->setActive(i == kind);
  }
  if (kind < 0 || kind >= static_cast<int>(labels.size()) || !labels[kind])
    engine::Log::error("AlertPanel '" + object().path() + "': no label for kind " + alertTypeName(alertType) +
                       "; the message is not shown");
  else
    labels[kind]->text = message;
  if (playSFX) PlayAlertSound();
}

void AlertPanel::PlayAlertSound() {
  auto& source = cachedAudioSource();
  // Stops first, so a kind without a clip ends the previous sound too, such as a looping Progress
  // one.
  source.stop();
  const int kind = static_cast<int>(curretAlertType);
  if (kind < 0 || kind >= static_cast<int>(audioClips.size())) {
    engine::Log::error("AlertPanel '" + object().path() + "': no sound for kind " + alertTypeName(curretAlertType));
    return;
  }
  source.setClip(audioClips[kind]);
  source.setLoop(curretAlertType == EAlertType::Progress);
  source.play();
}

void AlertPanel::SetInteractionGroups(const std::vector<engine::canvas::InteractionGroup*>& list, bool interactable) {
  for (auto* g : list) g->interactable = interactable;
}

std::vector<engine::canvas::InteractionGroup*> AlertPanel::groupsBesideAlert() const {
  auto* parent = object().parent();
  if (!parent) {
    engine::Log::error("AlertPanel '" + object().path() + "' has no parent; no panel is blocked");
    return {};
  }
  return parent->getComponentsInChildren<engine::canvas::InteractionGroup>(true);
}

void AlertPanel::OnShow() {
  for (auto* o : {&titlePR, &closePR, &userNFPR, &continuePR})
    if (auto* obj = o->get()) obj->setActive(false);
  if (auto* p = panelAlert.get()) p->setActive(true);
  // The groups are collected afresh here and in OnHide, with no record of their earlier flags:
  // hiding makes all those found then interactable.
  SetInteractionGroups(groupsBesideAlert(), false);
  PlayAlertSound();
}

void AlertPanel::OnHide() {
  if (auto* p = panelAlert.get()) p->setActive(false);
  SetInteractionGroups(groupsBesideAlert(), true);
}

void AlertPanel::update() {
  if (auto* icon = progressIcon.get()) {
    auto& t = icon->transform();
    // A positive turn about the axis out of the screen: counter-clockwise for the viewer.
    t.setLocalRotation(t.localRotation() *
                       engine::Quat::angleAxis(static_cast<float>(world().time().deltaTime() * 100.0), {0, 0, 1}));
  }
}

}  // namespace Qerto::Framework::UI
