#pragma once

#include <string>
#include <vector>

#include "engine/canvas/Button.h"
#include "engine/canvas/Text.h"
#include "engine/canvas/Toggle.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "ui/PanelBase.h"

namespace app {

// The parents' corner, behind the parent gate: the master volume and a mute, the language (the
// device's or one of the shipped ones) and the account actions (log in, delete an account).
class ParentsCornerPanel : public Qerto::Framework::UI::PanelBase {
 public:
  static constexpr float VOLUME_STEP = 0.1f;

  ParentsCornerPanel();

  engine::Ref<engine::SceneObject> panelCorner;
  engine::Ref<engine::canvas::Text> volumeText;
  engine::Ref<engine::canvas::Toggle> muteToggle;
  // One button per language choice: the device's first, then the shipped languages in order.
  std::vector<engine::Ref<engine::canvas::Button>> languageButtons;

  // The gate's question, then the corner; the menu's hold button calls it.
  static void Open();

  void VolumeDown();
  void VolumeUp();
  void SetMuted(bool muted);
  // 0: the device's language; i: the i-th shipped language.
  void ChooseLanguage(int choice);
  void LogIn();
  void DeleteAccount();
  // Also called by name: "Close".
  void Close();

  void OnShow() override;
  void OnHide() override;

 private:
  void Refresh();
};

}  // namespace app
