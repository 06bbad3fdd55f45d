#pragma once

#include "engine/canvas/EventDispatcher.h"
#include "engine/canvas/Graphic.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Task.h"
#include "framework/QertoMonoSingleton.h"
#include "ui/PanelDeclarations.h"
#include "ui/PanelRef.h"

namespace Qerto::Framework::UI {

// The root of the platform's UI: one reference per panel (all set in the UI layout), the access
// icon (a spinner shown while some server requests run), the background dimmer, and the UI event
// dispatcher the panels need to receive taps. Other parts reach the panels only through here; the
// platform, which lies below the account and recommendation features, reaches theirs as PanelBase
// or by a part they implement (PanelRef::as).
class VumAppUI : public Utils::QertoMonoSingleton<VumAppUI> {
 public:
  VumAppUI();

  bool activeEventSystem = true;
  PanelRef<::ActiveSessionPanel> activeSessionPanel;
  PanelRef<LoginPanel> loginPanel;
  PanelRef<RegisterPanel> registerPanel;
  PanelRef<TermsAndPrivacyPanel> privacyPolicyPanel;
  PanelRef<PasswordResetPanel> resetPasswordPanel;
  PanelRef<UserDeletePanel> deleteUserPanel;
  PanelRef<GameRecommendationsReceived> gameRecommendationsReceived;
  PanelRef<GameRecommendationsPanel> gameRecommendationsPanel;
  engine::Ref<VersionUpdatePanel> versionUpdatePanel;
  PanelRef<TrophiesPanel> trophiesPanel;
  engine::Ref<AlertPanel> alertPanel;
  // Asks before every way out of the app; see engine::device::ParentGate.
  engine::Ref<ParentGatePanel> parentGatePanel;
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
