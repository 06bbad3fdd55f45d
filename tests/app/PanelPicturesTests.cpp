#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/AssetCatalog.h"
#include "app/ParentsCornerPanel.h"
#include "engine/backend/sdl/WindowedApp.h"
#include "engine/canvas/Graphic.h"
#include "engine/canvas/Selectable.h"
#include "engine/canvas/Text.h"
#include "engine/core/World.h"
#include "engine/device/Device.h"
#include "engine/device/ParentGate.h"
#include "localization/QertoLanguage.h"
#include "platform/VumAppPluginBridge.h"
#include "platform/VumDebug.h"
#include "recommendations/GameRecommendationsReceived.h"
#include "recommendations/TrophiesPanel.h"
#include "tests/app/ReferencePictures.h"
#include "ui/AlertPanel.h"
#include "ui/PanelBase.h"
#include "ui/ParentGatePanel.h"
#include "ui/VumAppUI.h"

namespace {

using Qerto::Framework::UI::AlertPanel;
using Qerto::Framework::UI::EAlertType;
using Qerto::Framework::UI::PanelBase;
using Qerto::Framework::UI::VumAppUI;

// One state of the platform's UI over the play menu, reached from the offline start.
struct PanelState {
  std::string name;
  std::function<void(engine::World&)> open;
};

PanelBase& uiPanel(engine::World& w, const std::string& name) {
  return *w.findIncludingInactive("Platform/Canvas/" + name)->getComponent<PanelBase>();
}
std::function<void(engine::World&)> show(const std::string& name) {
  return [name](engine::World& w) { uiPanel(w, name).Show(0); };
}
// The alert with a message of the panels' sheets, in the current language.
std::function<void(engine::World&)> alert(EAlertType kind, const std::string& key, const std::string& sheet) {
  return [kind, key, sheet](engine::World&) {
    VumAppUI::Instance()->alertPanel->Show(Qerto::Framework::Localization::QertoLanguage::Get(key, sheet), kind, 0);
  };
}

std::vector<PanelState> panelStates() {
  return {
      {"login", show("LoginPanel")},
      {"registration", show("RegisterPanel")},
      {"terms", show("TermsAndPrivacyPanel")},
      {"recovery-find-user", show("PasswordResetPanel")},
      {"recovery-one-answer",
       [](engine::World& w) {
         uiPanel(w, "PasswordResetPanel").Show(0);
         uiPanel(w, "PasswordResetMethod1Panel").Show(0);
       }},
      {"recovery-three-answers",
       [](engine::World& w) {
         uiPanel(w, "PasswordResetPanel").Show(0);
         uiPanel(w, "PasswordResetMethod2Panel").Show(0);
       }},
      {"recovery-new-password",
       [](engine::World& w) {
         uiPanel(w, "PasswordResetPanel").Show(0);
         uiPanel(w, "PasswordResetNewPasswordPanel").Show(0);
       }},
      {"deletion", show("UserDeletePanel")},
      {"deletion-confirmation",
       [](engine::World& w) {
         uiPanel(w, "UserDeletePanel").Show(0);
         uiPanel(w, "AlertDeletePanel").Show(0);
       }},
      {"active-session",
       [](engine::World& w) {
         // The session another of the maker's apps left on the device.
         VumAppPluginBridge::SetLoggedUserInfo(R"({"playerData":{"id":"41","username":"Ana"},"date_lastLogin":""})");
         uiPanel(w, "ActiveSessionPanel").Show(0);
       }},
      {"update-prompt", show("VersionUpdatePanel")},
      {"trophies",
       [](engine::World&) {
         auto* trophies = VumAppUI::Instance()->trophiesPanel.get();
         trophies->trophiesToShow = 7;
         trophies->trophiesAmount->text = "7";
         trophies->Show(0);
       }},
      {"recommendations-online",
       [](engine::World& w) {
         auto* received = VumAppUI::Instance()->gameRecommendationsReceived.get();
         const char* names[] = {"Drum Circus", "Color Train", "Moon Melodies"};
         for (int i = 0; i < 3; ++i) {
           received->game[i].go->setActive(true);
           received->game[i].name->text = names[i];
         }
         uiPanel(w, "GameRecommendationsPanel").Show(0);
       }},
      {"recommendations-offline-none", show("GameRecommendationsPanel")},
      {"alert-progress", alert(EAlertType::Progress, "LOGING_IN_POPUP_MESSAGE", "LOGIN_PANEL")},
      {"alert-success", alert(EAlertType::Success, "LOGIN_OK", "LOGIN_PANEL")},
      {"alert-error", alert(EAlertType::Error, "ERROR_WRONG_USER_PASSWORD", "LOGIN_PANEL")},
      {"alert-none", alert(EAlertType::None, "POPUP_MESSAGE_FIND_USER", "PASSWORD_RESET_PANEL")},
      {"parent-gate",
       [](engine::World&) {
         // After a store link, two digits typed; the question fixed, so the picture is the same.
         engine::device::ParentGate::setRequired(true);
         engine::device::Device::openAddress("https://store.example/vumplay");
         auto& gate = *VumAppUI::Instance()->parentGatePanel;
         gate.questionText->text = "7 \u00d7 8 = ?";
         gate.TypeDigit(4);
         gate.TypeDigit(2);
       }},
      {"parents-corner",
       [](engine::World&) {
         engine::device::ParentGate::setRequired(false);
         app::ParentsCornerPanel::Open();
       }},
      {"debug-console",
       [](engine::World& w) {
         // Lines of their own: the start's carry the wall clock.
         auto* console = Qerto::Framework::Managers::VumDebug::Instance();
         while (console->content->object().childCount() > 0) w.destroyImmediate(*console->content->object().child(0));
         for (const char* line : {"Internet connection found!", "initialized in online mode", "Successful login",
                                  "<color=cyan>Sessions report confirmed: 2 sessions delivered</color>"})
           Qerto::Framework::Managers::VumDebug::Log(line);
       }},
  };
}

// WCAG's relative luminance and contrast ratio.
double luminance(double r, double g, double b) {
  auto linear = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
  return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
}
double contrast(engine::Color a, engine::Color b) {
  double la = luminance(a.r, a.g, a.b), lb = luminance(b.r, b.g, b.b);
  if (la < lb) std::swap(la, lb);
  return (la + 0.05) / (lb + 0.05);
}

// The colour an image shows: its tint times its sprite's own colour.
engine::Color shownColour(const engine::canvas::Image& image) {
  engine::Color c = image.color;
  for (const auto& s : app::assets::kUiSprites)
    if (image.sprite == s.name) {
      c.r *= s.color.r / 255.0f;
      c.g *= s.color.g / 255.0f;
      c.b *= s.color.b / 255.0f;
    }
  return c;
}

// What lies behind a text: the images of its object and its ancestors, blended from the bottom
// up over the play menu's background.
engine::Color behind(const engine::SceneObject& text) {
  std::vector<engine::Color> layers;
  for (const engine::SceneObject* o = &text; o; o = o->parent())
    for (auto* image : o->getComponents<engine::canvas::Image>())
      if (image->isActiveAndEnabled() && image->color.a > 0) layers.push_back(shownColour(*image));
  engine::Color c = test_pictures::kMenuBackground;
  for (auto it = layers.rbegin(); it != layers.rend(); ++it)
    c = {c.r + (it->r - c.r) * it->a, c.g + (it->g - c.g) * it->a, c.b + (it->b - c.b) * it->a, 1};
  return c;
}

// The platform's UI in the window, each state opened over the play menu of an offline start and
// drawn once it has popped in.
class PanelPictures : public test_pictures::WindowTest {
 protected:
  // Every text shown in the UI root's canvas (and the debug console) against what lies behind it.
  void expectReadableTexts(const std::string& state) {
    world.forEachObject([&](engine::SceneObject& o) {
      for (auto* t : o.getComponents<engine::canvas::Text>()) {
        if (!t->isActiveAndEnabled() || t->plainText().empty()) continue;
        if (o.path().rfind("Platform/", 0) != 0) continue;
        // A control that cannot be used now need not stand out (its picture is dimmed).
        bool inactiveControl = false;
        for (const engine::SceneObject* p = &o; p; p = p->parent())
          if (auto* s = p->getComponent<engine::canvas::Selectable>(); s && !s->isInteractable())
            inactiveControl = true;
        if (inactiveControl) continue;
        // Each coloured run of the text on its own.
        for (const auto& run : t->runs()) {
          if (run.text.find_first_not_of(' ') == std::string::npos) continue;
          const double ratio = contrast(run.color, behind(o));
          EXPECT_GE(ratio, 4.5) << state << ": \"" << run.text << "\" at " << o.path();
        }
      }
    });
  }

  // Opens the state, lets it pop in, writes the frame and closes everything again.
  void shoot(const PanelState& state, const std::filesystem::path& file, const std::function<void()>& whileOpen = {});
};

TEST_F(PanelPictures, EveryPanelStateLooksAsItsReferenceAndItsTextsReadWell) {
  drive("wait 6\nexpect-log Scene 1 laid out\n");
  openWindow();
  for (const auto& state : panelStates()) {
    SCOPED_TRACE(state.name);
    const auto shot = std::filesystem::path(VUM_APP_SCREENSHOTS) / ("panel-" + state.name + ".png");
    shoot(state, shot, [&] { expectReadableTexts(state.name); });
    test_pictures::expectLikeReference(shot, state.name);
  }
}

// The pictures of the README's gallery: every scene and panel state in English and Spanish, into
// $VUM_GALLERY_DIR (scripts/gallery runs it).
TEST_F(PanelPictures, DISABLED_Gallery) {
  const char* folder = std::getenv("VUM_GALLERY_DIR");
  ASSERT_TRUE(folder) << "VUM_GALLERY_DIR names the folder of the pictures";
  const std::filesystem::path out = folder;
  openWindow();
  frames(70);
  ASSERT_TRUE(session->screenshot(out / "splash.png"));
  drive("wait 6\nexpect-log Scene 1 laid out\n");
  for (const char* language : {"EN", "ES"}) {
    ASSERT_TRUE(Qerto::Framework::Localization::QertoLanguage::SwitchLanguage(language));
    frames(2);
    const auto dir = out / language;
    ASSERT_TRUE(session->screenshot(dir / "menu.png"));
    for (const auto& state : panelStates()) shoot(state, dir / (state.name + ".png"));
  }
  drive("click Menu/SoundObjectsButton\nwait 1\n");
  ASSERT_TRUE(session->screenshot(out / "sound-objects.png"));
  drive(
      "key Escape\nwait 1\nclick Menu/SequencerButton\nwait 0.5\ndrag Scroll/Sidebar/Star 400 300\n"
      "drag Scroll/Sidebar/Diamond 700 450\nclick Buttons/FormLong\nclick Buttons/Play\nwait 3\n");
  ASSERT_TRUE(session->screenshot(out / "sequencer.png"));
}

void PanelPictures::shoot(const PanelState& state, const std::filesystem::path& file,
                          const std::function<void()>& whileOpen) {
  state.open(world);
  frames(40);
  if (state.name == "debug-console") drive("key UpArrow\nframes 2\n");
  std::filesystem::create_directories(file.parent_path());
  EXPECT_TRUE(session->screenshot(file));
  if (whileOpen) whileOpen();
  // Back to the bare menu for the next state.
  if (state.name == "debug-console") drive("key UpArrow\nframes 2\n");
  for (const char* name :
       {"LoginPanel", "RegisterPanel", "TermsAndPrivacyPanel", "PasswordResetPanel", "PasswordResetMethod1Panel",
        "PasswordResetMethod2Panel", "PasswordResetNewPasswordPanel", "UserDeletePanel", "AlertDeletePanel",
        "ActiveSessionPanel", "VersionUpdatePanel", "TrophiesPanel", "GameRecommendationsPanel", "ParentGatePanel",
        "ParentsCornerPanel", "AlertPanel"})
    if (uiPanel(world, name).object().activeSelf()) uiPanel(world, name).Hide();
  for (auto& slot : VumAppUI::Instance()->gameRecommendationsReceived->game) slot.go->setActive(false);
  frames(40);
}

}  // namespace
