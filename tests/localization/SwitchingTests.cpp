/*
 * Exercises the static QertoLanguage calls against sheet files and settings that the fixture
 * writes into a test folder. The first call that needs a language loads its sheets and then
 * broadcasts QertoChangedLanguage, so each test prepares its settings and files before that call.
 * LanguageListener components record the language codes they are told, and the engine log holds
 * the error texts. The tests compare these two records with what the lookups return, for switches
 * that succeed, fail at once or fail part of the way.
 */
#include <gtest/gtest.h>

#include <any>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/storage/Storage.h"
#include "localization/QertoLanguage.h"
#include "tests/localization/LocalizationFixture.h"

namespace localization_tests {
namespace {

using namespace Qerto::Framework::Localization;
using engine::LogLevel;

// A sheet entry is keyed by the value of its first attribute, whatever that attribute is called,
// and may sit at any depth. A missing key comes back between exclamation marks without an error,
// while an unknown sheet gives an empty text and does log one.
TEST_F(LocalizationTest, EntriesFollowTheFileRules) {
  writeDefaultSettings();
  shipRaw("EN", "GENERAL", R"(<?xml version="1.0" encoding="utf-8"?>
<sheet title="ignored">
  <entry name="FIRST_ATTRIBUTE" key="SECOND">any attribute name</entry>
  <group><page><entry id="DEEP">found at depth</entry></page></group>
  <entry key="TRIMMED">
      blanks around
  </entry>
  <entry key="AMP">&amp;amp;</entry>
  <entry key="LT">&amp;lt;b&amp;gt;</entry>
  <entry key="ONCE">&lt;kept&gt;</entry>
  <entry key="TWICE">first</entry>
  <entry key="TWICE">second</entry>
  <entry>no attribute</entry>
  <other key="NOT_AN_ENTRY">x</other>
</sheet>)");
  ship("EN", "LOGIN_PANEL", {{"LOGIN_ONLY", "in the second sheet"}});

  EXPECT_EQ(QertoLanguage::Get("FIRST_ATTRIBUTE"), "any attribute name");
  EXPECT_EQ(QertoLanguage::Get("SECOND"), "!SECOND!");
  EXPECT_EQ(QertoLanguage::Get("DEEP"), "found at depth");
  EXPECT_EQ(QertoLanguage::Get("TRIMMED"), "blanks around");
  // Texts are unescaped twice, once by XML and once afterwards: the AMP entry in the file becomes
  // an escaped ampersand first and a plain one second. ONCE is already plain after the first pass,
  // and the second leaves it alone.
  EXPECT_EQ(QertoLanguage::Get("AMP"), "&");
  EXPECT_EQ(QertoLanguage::Get("LT"), "<b>");
  EXPECT_EQ(QertoLanguage::Get("ONCE"), "<kept>");
  EXPECT_EQ(QertoLanguage::Get("TWICE"), "second");
  // An entry without attributes is stored under the empty key.
  EXPECT_EQ(QertoLanguage::Get(""), "no attribute");
  EXPECT_EQ(QertoLanguage::Get("NOT_AN_ENTRY"), "!NOT_AN_ENTRY!");
  EXPECT_TRUE(QertoLanguage::Has("DEEP"));
  // Lookups without a sheet title use GENERAL, so a key that exists in LOGIN_PANEL alone is not
  // found here.
  EXPECT_FALSE(QertoLanguage::Has("LOGIN_ONLY"));
  EXPECT_EQ(QertoLanguage::Get("LOGIN_ONLY", "LOGIN_PANEL"), "in the second sheet");
  EXPECT_EQ(QertoLanguage::Get("DEEP", "LOGIN_PANEL"), "!DEEP!");
  EXPECT_TRUE(errors().empty()) << "a missing key writes nothing";

  EXPECT_EQ(QertoLanguage::Get("DEEP", "UNLISTED"), "");
  EXPECT_FALSE(QertoLanguage::Has("DEEP", "UNLISTED"));
  EXPECT_EQ(errors(), std::vector<std::string>{"The sheet with title \"UNLISTED\" does not exist!"});
}

TEST_F(LocalizationTest, ASwitchLoadsEverySheetAndBroadcastsToActiveObjects) {
  writeDefaultSettings();
  ship("EN", "GENERAL", {{"HELLO", "Hello"}});
  ship("EN", "LOGIN_PANEL", {{"LOGIN", "Log in"}});
  ship("ES", "GENERAL", {{"HELLO", "Hola"}});
  auto& root = world().create("Root");
  auto& rootListener = root.addComponent<LanguageListener>();
  auto& child = world().create("Child", &root);
  auto& childListener = child.addComponent<LanguageListener>();
  auto& hidden = world().create("Hidden", &root);
  auto& hiddenListener = hidden.addComponent<LanguageListener>();
  // Two ways of being inactive are covered: a child switched off below an active root, and a root
  // switched off itself. Both are set before the first load, so neither listener may record even
  // the EN broadcast.
  hidden.setActive(false);
  auto& inactiveRoot = world().create("InactiveRoot");
  auto& inactiveListener = inactiveRoot.addComponent<LanguageListener>();
  inactiveRoot.setActive(false);

  // This first call loads English and sends the first broadcast, which is why the root listener
  // already holds one code before any switch.
  EXPECT_EQ(QertoLanguage::CurrentLanguage(), LanguageCode::EN);
  EXPECT_EQ(rootListener.calls, std::vector<LanguageCode>{LanguageCode::EN});

  EXPECT_TRUE(QertoLanguage::SwitchLanguage("es"));
  EXPECT_EQ(QertoLanguage::Get("HELLO"), "Hola");
  EXPECT_EQ(QertoLanguage::Get("LOGIN", "LOGIN_PANEL"), "!LOGIN!") << "a missing later sheet loads empty";
  EXPECT_TRUE(errors().empty());
  EXPECT_EQ(rootListener.calls, (std::vector<LanguageCode>{LanguageCode::EN, LanguageCode::ES}));
  EXPECT_EQ(childListener.calls, rootListener.calls);
  EXPECT_TRUE(hiddenListener.calls.empty());
  EXPECT_TRUE(inactiveListener.calls.empty());
  // A successful switch also stores the upper-case code in the settings.
  EXPECT_EQ(engine::storage::Settings::getString("Kel_lastLanguage"), "ES");
}

// No file is shipped for FR, not even the first sheet, so that switch returns false before
// anything loaded is replaced and nothing is broadcast.
TEST_F(LocalizationTest, AFailedSwitchKeepsTheLoadedLanguage) {
  writeDefaultSettings();
  ship("EN", "GENERAL", {{"HELLO", "Hello"}});
  ship("ES", "GENERAL", {{"HELLO", "Hola"}});
  auto& listener = world().create("Listener").addComponent<LanguageListener>();
  ASSERT_TRUE(QertoLanguage::SwitchLanguage(LanguageCode::ES));
  // The switch to ES has already reached the listener. Clearing its calls and the log lets the
  // checks below compare whole lists.
  listener.calls.clear();
  log().clear();

  EXPECT_FALSE(QertoLanguage::SwitchLanguage(LanguageCode::FR));
  EXPECT_EQ(errors(), std::vector<std::string>{"Could not switch from language ES to FR"});
  EXPECT_EQ(QertoLanguage::CurrentLanguage(), LanguageCode::ES);
  EXPECT_EQ(QertoLanguage::Get("HELLO"), "Hola");
  EXPECT_TRUE(listener.calls.empty());

  log().clear();
  // The text is upper-cased before it is matched, hence XX in the message. The fallback is a real
  // switch from ES to EN, so it returns true and broadcasts, although an error is logged.
  EXPECT_TRUE(QertoLanguage::SwitchLanguage("xx")) << "a text naming no language tries English";
  EXPECT_EQ(errors(), std::vector<std::string>{"ERORR: There is no language: [XX]"});
  EXPECT_EQ(QertoLanguage::CurrentLanguage(), LanguageCode::EN);
  EXPECT_EQ(listener.calls, std::vector<LanguageCode>{LanguageCode::EN});
}

TEST_F(LocalizationTest, AFileThatIsNotXmlFailsTheSwitchWithoutABroadcast) {
  writeSettings(R"({"sheetTitles":["GENERAL","LOGIN_PANEL","REGISTER_PANEL"]})");
  ship("EN", "GENERAL", {{"HELLO", "Hello"}});
  ship("ES", "GENERAL", {{"HELLO", "Hola"}});
  // The bare ampersand makes this second of three sheets malformed, which splits the load into a
  // sheet already read, a broken one and one not reached.
  ship("ES", "LOGIN_PANEL", {{"BROKEN", "Tom & Jerry"}});
  ship("ES", "REGISTER_PANEL", {{"LATER", "never read"}});
  auto& listener = world().create("Listener").addComponent<LanguageListener>();
  ASSERT_EQ(QertoLanguage::CurrentLanguage(), LanguageCode::EN);
  listener.calls.clear();

  // Starts as true so that the later check can pass only if the call really returned false; after
  // an exception the value would still be true.
  bool switched = true;
  EXPECT_NO_THROW(switched = QertoLanguage::SwitchLanguage(LanguageCode::ES));
  EXPECT_FALSE(switched);
  ASSERT_EQ(errors().size(), 1u);
  // Searching backwards from position 0 makes this a prefix test, so the parser's own detail may
  // follow freely.
  EXPECT_EQ(errors()[0].rfind("The language file Languages/ES_LOGIN_PANEL cannot be read: XML is not well-formed", 0),
            0u)
      << errors()[0];
  EXPECT_TRUE(listener.calls.empty());
  // Unlike a switch whose first sheet is missing, a failure in a later sheet leaves the new
  // language current, with the sheets read so far.
  EXPECT_EQ(QertoLanguage::CurrentLanguage(), LanguageCode::ES);
  EXPECT_EQ(QertoLanguage::Get("HELLO"), "Hola") << "the sheets before the broken one were read";
  EXPECT_FALSE(QertoLanguage::Has("LATER", "REGISTER_PANEL"));
}

TEST_F(LocalizationTest, AnUnreadableFileAtFirstUseNeverThrows) {
  writeDefaultSettings();
  shipRaw("EN", "GENERAL", "<sheet><entry key=\"A\">unclosed</sheet>");
  EXPECT_NO_THROW(EXPECT_EQ(QertoLanguage::Get("A"), "!A!"));
  EXPECT_EQ(QertoLanguage::CurrentLanguage(), LanguageCode::EN);
  // Two calls were made, yet there is one error: the failed load is not reported again by the
  // second call.
  EXPECT_EQ(errors().size(), 1u);
}

// The handler runs inside the CurrentLanguage call that triggers the load. The texts must
// therefore be in place before the broadcast, and the nested Get must not begin another first
// load.
TEST_F(LocalizationTest, HandlersMayLookTextsUpDuringTheFirstUseBroadcast) {
  writeDefaultSettings();
  ship("EN", "GENERAL", {{"HELLO", "Hello"}});
  struct Reader : engine::Component {
    std::string seen;
    Reader() {
      expose("QertoChangedLanguage", [this] { seen = QertoLanguage::Get("HELLO"); });
    }
  };
  auto& reader = world().create("Reader").addComponent<Reader>();
  EXPECT_EQ(QertoLanguage::CurrentLanguage(), LanguageCode::EN);
  EXPECT_EQ(reader.seen, "Hello");
}

TEST_F(LocalizationTest, SendMonoMessagePassesAtMostOneArgument) {
  writeDefaultSettings();
  ship("EN", "GENERAL", {{"HELLO", "Hello"}});
  // Gets the first load out of the way before the receiver exists, so it cannot mix with the
  // messages below.
  QertoLanguage::CurrentLanguage();
  struct Receiver : engine::Component {
    std::vector<std::string> got;
    Receiver() {
      exposeWithArgument("Ping", [this](const std::any& a) {
        // An any_cast on an empty std::any throws, so the handler asks for a value first and
        // records a marker instead.
        got.push_back(a.has_value() ? std::any_cast<std::string>(a) : "(none)");
      });
    }
  };
  auto& receiver = world().create("R").addComponent<Receiver>();
  QertoLanguage::SendMonoMessage("Ping", {std::string("one")});
  QertoLanguage::SendMonoMessage("Ping", {});
  log().clear();
  // Too many arguments do not stop the message: the error is logged and the handlers are still
  // called, with no argument. That is the second "(none)" in the list.
  QertoLanguage::SendMonoMessage("Ping", {std::string("a"), std::string("b")});
  EXPECT_EQ(receiver.got, (std::vector<std::string>{"one", "(none)", "(none)"}));
  EXPECT_EQ(errors(), std::vector<std::string>{"We cannot pass more than one argument currently!"});
}

TEST_F(LocalizationTest, AssetsComeFromTheCurrentLanguageFolder) {
  writeDefaultSettings();
  ship("EN", "GENERAL", {{"HELLO", "Hello"}});
  ship("ES", "GENERAL", {{"HELLO", "Hola"}});
  writeFile("Languages/Assets/ES/banner.txt", "bienvenidos");
  // English is current here and the file lies in the ES folder, so there is no result until the
  // switch. The name is given without its extension.
  EXPECT_FALSE(QertoLanguage::GetAsset("banner").has_value());
  QertoLanguage::SwitchLanguage(LanguageCode::ES);
  auto bytes = QertoLanguage::GetAsset("banner");
  ASSERT_TRUE(bytes.has_value());
  EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "bienvenidos");
}

}  // namespace
}  // namespace localization_tests
