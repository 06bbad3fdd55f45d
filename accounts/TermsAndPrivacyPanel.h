#pragma once

#include <optional>
#include <string>

#include "engine/canvas/Scrollbar.h"
#include "engine/canvas/Text.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "platform/VumAppTypes.h"
#include "ui/PanelBase.h"

namespace Qerto::Framework::UI {

// The terms of use and the privacy policy in the device's language (Spanish, French, else
// English), fetched anew whenever the panel is shown and kept offline by the catalog cache, with
// links to the full documents. Opened from the registration panel and returning to it.
class TermsAndPrivacyPanel : public PanelBase {
 public:
  using TermsData = Qerto::Framework::Managers::VumAppTypes::TermsData;
  using PrivacyData = Qerto::Framework::Managers::VumAppTypes::PrivacyData;

  TermsAndPrivacyPanel();

  engine::Ref<engine::canvas::Text> termsText;
  // Its parent object is the terms page.
  engine::Ref<engine::canvas::Scrollbar> termsVerticalScrollbar;
  engine::Ref<engine::canvas::Text> privacyText;
  // Its parent object is the privacy page.
  engine::Ref<engine::canvas::Scrollbar> privacyVerticalScrollbar;
  engine::Ref<engine::SceneObject> panelTP;
  // Web addresses of the full documents, set in the panel's configuration.
  std::string noticePrivacy;
  std::string termsConditions;

  void GetPrivacyPolicyHandler(std::optional<PrivacyData> privacyData);
  void GetTermsHandler(std::optional<TermsData> termsData);
  void ChangeLanguagePrivacy(const PrivacyData& privacyData);
  void ChangeLanguageTerms(const TermsData& termsData);
  // Bound to the tabs and the links.
  void ShowPanelNotice();
  void ShowPanelTerms();
  void ShowNoticePrivacy();
  void ShowTermsConditions();
  // Bound to the close button; also called by name: "Close".
  void Close();

  void OnShow() override;

 protected:
  // The first fetch comes with the component, before it is ever activated.
  void onCreate() override;

 private:
  void RequestTexts();
  static void Top(const engine::Ref<engine::canvas::Scrollbar>& scrollbar);
  static void SetPage(const engine::Ref<engine::canvas::Scrollbar>& scrollbar, bool active);
};

}  // namespace Qerto::Framework::UI
