#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/widgets/WidgetPanel.h"

// Shows or hides the widget panel on its own object by its alpha. Starts shown.
class Tooltip : public engine::Component {
 public:
  Tooltip();

  engine::Ref<engine::WidgetPanel> panel;
  bool state = false;

  // Toggles.
  void Show();
  void Hide();
  void ShowAlpha();

 protected:
  void onCreate() override;
};
