/*
 * Gives the age and gender inputs fixed values on iOS before hiding them, so that reading them
 * still yields a valid entry.
 */
#include "accounts/AgeFieldBehaviour.h"

#include "engine/canvas/RectTransform.h"
#include "engine/core/SceneObject.h"
#include "engine/device/Device.h"

void AgeFieldBehaviour::onEnable() {
  if (!engine::device::Device::isIOS()) return;
  // Only the horizontal offset changes; the vertical one is read back and kept.
  if (auto* answer = recoverPasswordAnswerField.get())
    if (auto* rect = answer->object().getComponent<engine::canvas::RectTransform>())
      rect->setOffsetMax({-20, rect->offsetMax().y});
  if (auto* age = ageField.get()) {
    age->setText("0");
    age->object().setActive(false);
  }
  if (auto* gender = genderDropdown.get()) {
    gender->setValue(2);
    gender->object().setActive(false);
  }
}
