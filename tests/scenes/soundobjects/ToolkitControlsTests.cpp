/*
 * Checks two small interface controls: a tooltip that shows and hides its panel through the alpha
 * value, and a button that steps through the known languages. The language tests set the list and
 * the current language first, because the button looks up its starting index when it starts, and
 * then click and read the language back.
 */
#include <gtest/gtest.h>

#include "engine/core/SceneObject.h"
#include "engine/widgets/LabelWidget.h"
#include "engine/widgets/WidgetLocalization.h"
#include "engine/widgets/WidgetPanel.h"
#include "scenes/soundobjects/LanguageSelectionButton.h"
#include "scenes/soundobjects/Tooltip.h"
#include "tests/support/WorldFixture.h"

using namespace engine;

namespace {

using ToolkitControlsTest = testing_support::WorldTest;

TEST_F(ToolkitControlsTest, TooltipStartsShownAndShowToggles) {
  auto& o = world().create("Tip");
  // Inactive while it is built, so the tooltip starts only after the panel exists and has its
  // alpha of 0.3; the 1 expected below must then come from the tooltip.
  o.setActive(false);
  auto& panel = o.addComponent<WidgetPanel>();
  panel.setAlpha(0.3f);
  auto& tip = o.addComponent<Tooltip>();
  o.setActive(true);
  EXPECT_TRUE(tip.state);
  EXPECT_FLOAT_EQ(panel.alpha(), 1);
  tip.Show();
  EXPECT_FALSE(tip.state);
  EXPECT_FLOAT_EQ(panel.alpha(), 0);
  o.sendMessage("Show");
  EXPECT_TRUE(tip.state);
  EXPECT_FLOAT_EQ(panel.alpha(), 1);
  tip.Hide();
  // Unlike Show, Hide is no toggle: a second call leaves the panel hidden.
  tip.Hide();
  EXPECT_FLOAT_EQ(panel.alpha(), 0);
}

TEST_F(ToolkitControlsTest, LanguageButtonCyclesFromTheCurrentLanguageAndRelocalizes) {
  WidgetLocalization::setKnownLanguages(std::vector<std::string>{"English", "Español", "Français"});
  WidgetLocalization::setTexts("English", {{"hi", "Hello"}});
  WidgetLocalization::setTexts("Español", {{"hi", "Hola"}});
  WidgetLocalization::setTexts("Français", {{"hi", "Salut"}});
  WidgetLocalization::setLanguage("Español");
  auto& label = world().create("Label");
  auto& text = label.addComponent<LabelWidget>();
  label.addComponent<LocalizedLabel>().key = "hi";
  auto& button = world().create("Language").addComponent<LanguageSelectionButton>();
  frame();
  // "Español" is at index 1, so three clicks go 1 to 2, 2 to 0 by wrapping round, and 0 to 1.
  EXPECT_EQ(button._currentLanguage, 1);
  std::vector<std::string> seen;
  for (int i = 0; i < 3; ++i) {
    button.object().sendMessage("OnClick");
    seen.push_back(WidgetLocalization::language());
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"Français", "English", "Español"}));
  // The label was never touched directly; it follows the language, which is back at "Español"
  // after the full round.
  EXPECT_EQ(text.text(), "Hola");
}

TEST_F(ToolkitControlsTest, LanguageButtonWithoutLanguagesDoesNothingAndUnlistedStaysAtZero) {
  WidgetLocalization::setLanguage("Deutsch");
  auto& button = world().create("Language").addComponent<LanguageSelectionButton>();
  frame();
  button.OnClick();
  EXPECT_EQ(WidgetLocalization::language(), "Deutsch");
  WidgetLocalization::setKnownLanguages(std::vector<std::string>{});
  // With an empty list there is no next index to compute, so the click must leave the index alone.
  button.OnClick();
  EXPECT_EQ(button._currentLanguage, 0);

  WidgetLocalization::setKnownLanguages(std::vector<std::string>{"English", "Español"});
  auto& other = world().create("Other").addComponent<LanguageSelectionButton>();
  frame();
  // "Deutsch" is still current but not in the list, so the index stays 0. The first click then
  // moves to index 1, "Español", and passes over "English".
  EXPECT_EQ(other._currentLanguage, 0);
  other.OnClick();
  EXPECT_EQ(WidgetLocalization::language(), "Español");
}

}  // namespace
