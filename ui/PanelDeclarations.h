#pragma once

// The panels the UI root holds. Each is defined with its own feature; the root only refers to
// them.
namespace Qerto::Framework::UI {
class LoginPanel;
class RegisterPanel;
class TermsAndPrivacyPanel;
class PasswordResetPanel;
class UserDeletePanel;
class GameRecommendationsReceived;
class GameRecommendationsPanel;
class VersionUpdatePanel;
class TrophiesPanel;
class AlertPanel;
class ParentGatePanel;
}  // namespace Qerto::Framework::UI

class ActiveSessionPanel;
class VumAppSplash;
