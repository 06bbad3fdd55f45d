/*
 * Shows the terms and the privacy policy in the device's language, switches between their two
 * pages and returns to the registration panel. Both texts are requested when the component is
 * created and again at each showing; each reply is written to its text on its own, whichever comes
 * first. A reply without data leaves the text already shown in place.
 */
#include "accounts/TermsAndPrivacyPanel.h"

#include "accounts/PanelFlow.h"
#include "accounts/RegisterPanel.h"
#include "engine/device/Device.h"
#include "platform/VumApp.h"
#include "ui/VumAppUI.h"

namespace Qerto::Framework::UI {

using engine::device::Device;
using engine::device::SystemLanguage;
using Qerto::Framework::Managers::VumApp;

namespace {

// The text for the device's language: Spanish, French, or English for every other language.
const std::optional<std::string>& forDeviceLanguage(const std::optional<std::string>& spanish,
                                                    const std::optional<std::string>& english,
                                                    const std::optional<std::string>& french) {
  // The choice follows the device, not the label word that RegisterPanel goes by. The three
  // parameters share one type, so the compiler would not notice swapped arguments; callers pass
  // Spanish, English, French. The result refers to one of the arguments and is valid only as long
  // as the reply that holds it.
  switch (Device::systemLanguage()) {
    case SystemLanguage::French:
      return french;
    case SystemLanguage::Spanish:
      return spanish;
    default:
      return english;
  }
}

}  // namespace

TermsAndPrivacyPanel::TermsAndPrivacyPanel() {
  expose("Close", [this] { Close(); });
}

void TermsAndPrivacyPanel::onCreate() { RequestTexts(); }

void TermsAndPrivacyPanel::OnShow() {
  Top(privacyVerticalScrollbar);
  Top(termsVerticalScrollbar);
  RequestTexts();
}

void TermsAndPrivacyPanel::RequestTexts() {
  VumApp* app = VumApp::Instance();
  if (!app) return;
  app->GetPrivacyPolicy(VumApp::PrivacyPolicyDelegate(this, &TermsAndPrivacyPanel::GetPrivacyPolicyHandler));
  app->GetTerms(VumApp::TermsDelegate(this, &TermsAndPrivacyPanel::GetTermsHandler));
}

void TermsAndPrivacyPanel::Top(const engine::Ref<engine::canvas::Scrollbar>& scrollbar) {
  // Value 1 is the top end of the scrollbar, where reading starts.
  if (scrollbar) scrollbar->setValue(1);
}

void TermsAndPrivacyPanel::GetPrivacyPolicyHandler(std::optional<PrivacyData> privacyData) {
  if (!privacyData) return;
  ChangeLanguagePrivacy(*privacyData);
  // Repeated after the text is replaced, because OnShow set the scrollbar while the earlier text
  // was still in place.
  Top(privacyVerticalScrollbar);
}

void TermsAndPrivacyPanel::GetTermsHandler(std::optional<TermsData> termsData) {
  if (!termsData) return;
  ChangeLanguageTerms(*termsData);
  Top(termsVerticalScrollbar);
}

void TermsAndPrivacyPanel::ChangeLanguagePrivacy(const PrivacyData& d) {
  // A reply that lacks the chosen language empties the text; it does not fall back to another
  // language.
  if (privacyText) privacyText->text = forDeviceLanguage(d.privacy, d.privacy_en, d.privacy_fr).value_or("");
}

void TermsAndPrivacyPanel::ChangeLanguageTerms(const TermsData& d) {
  if (termsText) termsText->text = forDeviceLanguage(d.terms, d.terms_en, d.terms_fr).value_or("");
}

// The page is found as the parent of its scrollbar, so moving the scrollbar elsewhere in the
// layout would switch a different object. Without a scrollbar or a parent nothing happens.
void TermsAndPrivacyPanel::SetPage(const engine::Ref<engine::canvas::Scrollbar>& scrollbar, bool active) {
  if (!scrollbar) return;
  if (engine::SceneObject* page = scrollbar->object().parent()) page->setActive(active);
}

void TermsAndPrivacyPanel::ShowPanelNotice() {
  // The two calls belong together: one page goes on and the other off, so that they do not
  // overlap.
  SetPage(privacyVerticalScrollbar, true);
  SetPage(termsVerticalScrollbar, false);
}

void TermsAndPrivacyPanel::ShowPanelTerms() {
  SetPage(termsVerticalScrollbar, true);
  SetPage(privacyVerticalScrollbar, false);
}

void TermsAndPrivacyPanel::ShowNoticePrivacy() { Device::openAddress(noticePrivacy); }

void TermsAndPrivacyPanel::ShowTermsConditions() { Device::openAddress(termsConditions); }

void TermsAndPrivacyPanel::Close() {
  Hide();
  if (panelTP) panelTP->setActive(false);
  VumAppUI* ui = VumAppUI::Instance();
  PanelFlow::ShowPanel(ui ? ui->registerPanel.get() : nullptr, "registration panel", 0.5f);
}

}  // namespace Qerto::Framework::UI
