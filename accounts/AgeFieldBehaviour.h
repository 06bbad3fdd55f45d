#pragma once

#include "engine/canvas/Dropdown.h"
#include "engine/canvas/InputField.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

// Removes the age and gender inputs of the registration panel on iOS devices, where the age is
// not asked: the age is sent as "0" and the answer input widens into the freed space.
class AgeFieldBehaviour : public engine::Component {
 public:
  engine::Ref<engine::canvas::InputField> ageField;
  engine::Ref<engine::canvas::Dropdown> genderDropdown;
  engine::Ref<engine::canvas::InputField> recoverPasswordAnswerField;

 protected:
  void onEnable() override;
};
