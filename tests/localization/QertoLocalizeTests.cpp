/*
 * Checks that a QertoLocalize component writes the translation of its key into the Text on the
 * same object. The fixture ships one key, TITLE, with a different text for each pair of language
 * and sheet, so the text shown tells which file it came from. Labels are set up first and filled
 * by the next frame; after that a language switch, enabling the object or a direct call to
 * Localize updates them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/canvas/Text.h"
#include "localization/QertoLanguage.h"
#include "localization/QertoLocalize.h"
#include "tests/localization/LocalizationFixture.h"

namespace localization_tests {
namespace {

using namespace Qerto::Framework::Localization;
using engine::canvas::Text;

class QertoLocalizeTest : public LocalizationTest {
 protected:
  QertoLocalizeTest() {
    writeDefaultSettings();
    ship("EN", "GENERAL", {{"TITLE", "Hello"}});
    ship("EN", "LOGIN_PANEL", {{"TITLE", "Log in"}});
    ship("ES", "GENERAL", {{"TITLE", "Hola"}});
    ship("ES", "LOGIN_PANEL", {{"TITLE", "Entrar"}});
  }

  // Key and sheet are set after the component is added, so a test must run a frame before it reads
  // the text. An empty sheet means the default one, GENERAL here.
  Text& label(const std::string& name, const std::string& key, const std::string& sheet = "",
              engine::SceneObject* parent = nullptr) {
    auto& o = world().create(name, parent);
    auto& text = o.addComponent<Text>();
    // A placeholder that differs from every expected result, so a label that was never localized
    // fails the test.
    text.text = "layout text";
    auto& l = o.addComponent<QertoLocalize>();
    l.key = key;
    l.sheet = sheet;
    return text;
  }
};

TEST_F(QertoLocalizeTest, LabelsShowTheirKeyFromTheirSheet) {
  Text& general = label("General", "TITLE");
  Text& login = label("Login", "TITLE", "LOGIN_PANEL");
  Text& missing = label("Missing", "NO_SUCH_KEY");
  Text& cleared = label("Cleared", "");
  frame();
  EXPECT_EQ(general.text, "Hello");
  EXPECT_EQ(login.text, "Log in");
  EXPECT_EQ(missing.text, "!NO_SUCH_KEY!");
  EXPECT_EQ(cleared.text, "");
  // A missing key shows up only as "!NO_SUCH_KEY!" in the label; unlike a missing sheet, it logs
  // no error.
  EXPECT_TRUE(errors().empty());
}

TEST_F(QertoLocalizeTest, ASheetTheSettingsDoNotListGivesAnEmptyTextAndAnError) {
  Text& text = label("Unlisted", "TITLE", "UNLISTED");
  frame();
  EXPECT_EQ(text.text, "");
  EXPECT_TRUE(log().contains(engine::LogLevel::Error, "The sheet with title \"UNLISTED\" does not exist!"));
}

TEST_F(QertoLocalizeTest, ASwitchUpdatesActiveLabelsAtOnceAndInactiveOnesWhenEnabled) {
  auto& panel = world().create("Panel");
  Text& shown = label("Shown", "TITLE", "", &panel);
  Text& inPanel = label("Other", "TITLE", "LOGIN_PANEL", &panel);
  auto& hiddenPanel = world().create("HiddenPanel");
  Text& hidden = label("Hidden", "TITLE", "", &hiddenPanel);
  frame();
  // Hidden only after the frame, so the label already holds the English text that it must keep
  // through the switch.
  hiddenPanel.setActive(false);
  ASSERT_EQ(shown.text, "Hello");
  ASSERT_EQ(hidden.text, "Hello");

  ASSERT_TRUE(QertoLanguage::SwitchLanguage(LanguageCode::ES));
  // No frame runs between the switch and these checks: active labels change within the call.
  EXPECT_EQ(shown.text, "Hola");
  EXPECT_EQ(inPanel.text, "Entrar");
  EXPECT_EQ(hidden.text, "Hello");

  hiddenPanel.setActive(true);
  EXPECT_EQ(hidden.text, "Hola");
}

TEST_F(QertoLocalizeTest, ALabelWithoutATextComponentStillLooksUp) {
  auto& o = world().create("Bare");
  auto& l = o.addComponent<QertoLocalize>();
  l.key = "TITLE";
  l.sheet = "UNLISTED";
  frame();
  // With no Text to look at, the logged error is the only sign that the lookup took place.
  EXPECT_TRUE(log().contains(engine::LogLevel::Error, "The sheet with title \"UNLISTED\" does not exist!"));
}

TEST_F(QertoLocalizeTest, LocalizeCanBeCalledAfterTheKeyChanges) {
  Text& text = label("Caption", "TITLE");
  frame();
  auto* l = text.object().getComponent<QertoLocalize>();
  l->key = "OTHER";
  // OTHER is in no sheet, so "!OTHER!" proves that the new key was read.
  l->Localize();
  EXPECT_EQ(text.text, "!OTHER!");
}

}  // namespace
}  // namespace localization_tests
