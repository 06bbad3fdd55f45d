#pragma once

namespace apptest {

// Every panel of the platform's canvas, by its object's name under "Platform/Canvas".
inline constexpr const char* kPlatformPanels[] = {"LoginPanel",
                                                  "ActiveSessionPanel",
                                                  "RegisterPanel",
                                                  "PasswordResetPanel",
                                                  "PasswordResetMethod1Panel",
                                                  "PasswordResetMethod2Panel",
                                                  "PasswordResetNewPasswordPanel",
                                                  "UserDeletePanel",
                                                  "AlertDeletePanel",
                                                  "TermsAndPrivacyPanel",
                                                  "VersionUpdatePanel",
                                                  "TrophiesPanel",
                                                  "GameRecommendationsPanel",
                                                  "ParentGatePanel",
                                                  "ParentsCornerPanel"};

}  // namespace apptest
