#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/canvas/Dropdown.h"
#include "engine/canvas/Text.h"
#include "localization/QertoLanguage.h"
#include "tests/app/ParentsFixture.h"
#include "tests/app/PlatformPanels.h"
#include "ui/PanelBase.h"

namespace {

using apptest::kPlatformPanels;
using parentstest::ParentsFixture;
using Qerto::Framework::Localization::QertoLanguage;
using Qerto::Framework::UI::PanelBase;

using Texts = std::map<std::string, std::string>;

class LanguageSwitch : public ParentsFixture {
 protected:
  PanelBase& panel(const std::string& name) {
    return *world->findIncludingInactive("Platform/Canvas/" + name)->getComponent<PanelBase>();
  }
  void show(const std::string& name) {
    panel(name).Show(0);
    drive("wait 1\n");
  }
  void hide(const std::string& name) {
    panel(name).Hide();
    drive("wait 1\n");
  }
  // What the panel shows in words: its texts, and the choices of its dropdowns. The gate's
  // question is a new one each time.
  Texts textsOf(const std::string& name) {
    Texts out;
    const std::string root = "Platform/Canvas/" + name + "/";
    world->forEachObject([&](engine::SceneObject& o) {
      const std::string path = o.path();
      if (path.rfind(root, 0) != 0 || path.find("/Question/") != std::string::npos) return;
      for (auto* t : o.getComponents<engine::canvas::Text>()) out[path] = t->text;
      for (auto* d : o.getComponents<engine::canvas::Dropdown>())
        for (size_t i = 0; i < d->options().size(); ++i) out[path + " choice " + std::to_string(i)] = d->options()[i];
    });
    return out;
  }
};

// The words of every panel after a switch to Spanish are those of an app started in Spanish,
// whether the panel was up at the switch or shown after it.
TEST_F(LanguageSwitch, EveryPanelShowsTheNewLanguagesWordsOpenOrOpenedLater) {
  stop();
  start(true, "es_ES.UTF-8");
  std::map<std::string, Texts> spanish;
  for (const std::string name : kPlatformPanels) {
    show(name);
    spanish[name] = textsOf(name);
    hide(name);
  }
  stop();
  start(true, "en_US.UTF-8");
  for (const std::string name : kPlatformPanels) {
    SCOPED_TRACE(name);
    show(name);
    ASSERT_NE(textsOf(name), spanish[name]) << "the panel is in English before the switch";
    ASSERT_TRUE(QertoLanguage::SwitchLanguage("ES"));
    drive("frames 2\n");
    EXPECT_EQ(textsOf(name), spanish[name]) << "open at the switch";
    ASSERT_TRUE(QertoLanguage::SwitchLanguage("EN"));
    hide(name);
    ASSERT_TRUE(QertoLanguage::SwitchLanguage("ES"));
    show(name);
    EXPECT_EQ(textsOf(name), spanish[name]) << "shown after the switch";
    hide(name);
    ASSERT_TRUE(QertoLanguage::SwitchLanguage("EN"));
  }
}

}  // namespace
