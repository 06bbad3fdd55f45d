#pragma once

#include "engine/core/Component.h"

// A layout hook for trying out button bindings.
class TestButton : public engine::Component {
 public:
  TestButton();
  void PrintBtn();
};
