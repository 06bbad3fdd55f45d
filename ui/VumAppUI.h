#pragma once

#include "engine/canvas/EventDispatcher.h"
#include "engine/canvas/Graphic.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Task.h"
#include "framework/QertoMonoSingleton.h"
#include "ui/PanelDeclarations.h"

namespace Qerto::Framework::UI {

// The root of the platform's UI: one reference per panel (all set in the UI layout), the access
// icon (a spinner shown while some server requests run), the background dimmer, and the UI event
// dispatcher the panels need to receive taps. Other parts reach the panels only through here.
class VumAppUI : public Utils::QertoMonoSingleton<VumAppUI> {
 public:
  VumAppUI();

  bool activeEventSystem = true;
  engine::Ref<::ActiveSessionPanel> activeSessionPanel;
  engine::Ref<LoginPanel> loginPanel;
  engine::Ref<RegisterPanel> registerPanel;
  engine::Ref<TermsAndPrivacyPanel> privacyPolicyPanel;
  engine::Ref<PasswordResetPanel> resetPasswordPanel;
  engine::Ref<UserDeletePanel> deleteUserPanel;
  engine::Ref<GameRecommendationsReceived> gameRecommendationsReceived;
  engine::Ref<GameRecommendationsPanel> gameRecommendationsPanel;
  engine::Ref<VersionUpdatePanel> versionUpdatePanel;
  engine::Ref<TrophiesPanel> trophiesPanel;
  engine::Ref<AlertPanel> alertPanel;
  engine::Ref<::VumAppSplash> splashScreen;
  engine::Ref<engine::canvas::Image> backdroundDimmer;
  engine::Ref<engine::SceneObject> accessIcon;
  // Seconds an alert stays up after its final message.
  static constexpr float ALERT_PANEL_READING_DELAY = 2.0f;
  engine::Ref<engine::canvas::EventDispatcher> _eventSystem;

  void Init() override;
  void SetAccessIconEnabled(bool isEnabled);
  // For controls of the UI layout: dim what lies behind a panel, or stop dimming.
  void EnableBackgroundDimmer();
  void DisableBackgroundDimmer();
  engine::Task FadeBackgroundDimmer(float start, float end, float duration);

 protected:
  void update() override;

 private:
  bool reportedNoAccessIcon_ = false;
};

}  // namespace Qerto::Framework::UI
