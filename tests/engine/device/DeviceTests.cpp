/*
 * Checks what Device reports about the machine, namely locale, platform, version and clock, and
 * how it opens addresses. Locale names are parsed from a table and then read from environment
 * variables under a fixed precedence. Each service can be replaced by a set value, and a reset of
 * the static state brings the machine's own values back. Addresses are only recorded by default,
 * while System mode hands them to an opener program, tested here with a small script that writes
 * down its arguments.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "engine/core/Log.h"
#include "engine/core/StaticState.h"
#include "engine/device/Device.h"

namespace {

using namespace engine::device;

// Resetting on both sides keeps replaced services from leaking in from an earlier test or out to a
// later one.
class DeviceTest : public ::testing::Test {
 protected:
  void SetUp() override { engine::StaticState::resetAll(); }
  void TearDown() override { engine::StaticState::resetAll(); }
};

TEST_F(DeviceTest, PosixLocaleNamesGiveLanguageAndCulture) {
  // The culture drops the encoding and the modifier and joins the rest with a hyphen:
  // "en_GB.ISO-8859-1@euro" gives "en-GB", then "en". A language without an enum value, such as
  // hi, is Unknown but keeps its culture. Names that are not POSIX locales, as well as C, POSIX
  // and the empty one, give an empty culture and "iv".
  struct Case {
    const char* locale;
    SystemLanguage language;
    const char* culture;
    const char* twoLetter;
  } cases[] = {
      {"es_MX.UTF-8", SystemLanguage::Spanish, "es-MX", "es"},
      {"pt_BR", SystemLanguage::Portuguese, "pt-BR", "pt"},
      {"en_GB.ISO-8859-1@euro", SystemLanguage::English, "en-GB", "en"},
      {"fr", SystemLanguage::French, "fr", "fr"},
      {"es_419.UTF-8", SystemLanguage::Spanish, "es-419", "es"},
      {"zh_CN.UTF-8", SystemLanguage::ChineseSimplified, "zh-CN", "zh"},
      {"zh_TW", SystemLanguage::ChineseTraditional, "zh-TW", "zh"},
      {"sr_RS@latin", SystemLanguage::SerboCroatian, "sr-RS", "sr"},
      {"iw_IL", SystemLanguage::Hebrew, "iw-IL", "iw"},
      {"nb_NO.UTF-8", SystemLanguage::Norwegian, "nb-NO", "nb"},
      {"hi_IN", SystemLanguage::Unknown, "hi-IN", "hi"},
      {"C", SystemLanguage::Unknown, "", "iv"},
      {"C.UTF-8", SystemLanguage::Unknown, "", "iv"},
      {"POSIX", SystemLanguage::Unknown, "", "iv"},
      {"", SystemLanguage::Unknown, "", "iv"},
      {"English_United States.1252", SystemLanguage::Unknown, "", "iv"},
  };
  for (const auto& c : cases) {
    LocaleInfo info = parsePosixLocale(c.locale);
    EXPECT_EQ(info.language, c.language) << c.locale;
    EXPECT_EQ(info.cultureName, c.culture) << c.locale;
    EXPECT_EQ(info.twoLetterLanguageName(), c.twoLetter) << c.locale;
  }
}

// Puts one environment variable back as it was when the scope ends, so a test can change it
// freely.
class ScopedEnv {
 public:
  // Keeps the pointer and not a copy of the name, so the name must outlive this object; the string
  // literals used here do.
  explicit ScopedEnv(const char* name) : name_(name) {
    // Copied at once, because a later setenv may invalidate what getenv returned. An unset
    // variable leaves old_ empty, which stays distinct from one set to "".
    if (const char* v = std::getenv(name)) old_ = v;
  }
  ~ScopedEnv() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }
  // Null removes the variable, while "" sets it to an empty value.
  void set(const char* value) { value ? setenv(name_, value, 1) : unsetenv(name_); }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// LC_ALL wins over LC_MESSAGES, and that over LANG. The second row shows that an empty LC_ALL is
// passed over like an unset one.
TEST_F(DeviceTest, EnvironmentLocaleFollowsMessagePrecedence) {
  ScopedEnv all("LC_ALL"), messages("LC_MESSAGES"), lang("LANG");
  struct Case {
    const char* all;
    const char* messages;
    const char* lang;
    const char* culture;
  } cases[] = {
      {"fr_FR.UTF-8", "de_DE", "es_ES", "fr-FR"},
      {"", "de_DE", "es_ES", "de-DE"},
      {nullptr, nullptr, "es_ES.UTF-8", "es-ES"},
      {nullptr, nullptr, "C.UTF-8", ""},
      {nullptr, nullptr, nullptr, ""},
  };
  for (const auto& c : cases) {
    all.set(c.all);
    messages.set(c.messages);
    lang.set(c.lang);
    // Needed on each pass, since the variables have changed since the locale was last read.
    Device::useEnvironmentLocale();
    EXPECT_EQ(Device::cultureName(), c.culture) << (c.lang ? c.lang : "(none)");
  }
  lang.set("pt_BR.UTF-8");
  all.set(nullptr);
  messages.set(nullptr);
  // No call to useEnvironmentLocale() follows, so the language below can only come from a fresh
  // read after the reset.
  engine::StaticState::resetAll();
  EXPECT_EQ(Device::systemLanguage(), SystemLanguage::Portuguese) << "read on first need after a reset";
}

TEST_F(DeviceTest, EveryServiceCanBeSetAndResetRestoresTheMachine) {
  // The machine's own values differ from one computer to the next, so they are noted first and
  // compared again after the reset.
  const PlatformKind machine = Device::platform();
  const std::string os = Device::operatingSystem();
  EXPECT_FALSE(os.empty());
  EXPECT_EQ(Device::buildVersion(), "3.1");

  Device::setPlatform(PlatformKind::IPad);
  Device::setOperatingSystem("iOS 17.2");
  Device::setBuildVersion("9.9");
  Device::setSystemLanguage(SystemLanguage::French);
  Device::setCultureName("fr-CA");
  Device::setLocalClock([] { return LocalDateTime{2024, 2, 29, 23, 59, 58, 5}; });
  EXPECT_TRUE(Device::isIOS());
  EXPECT_EQ(Device::operatingSystem(), "iOS 17.2");
  EXPECT_EQ(Device::buildVersion(), "9.9");
  EXPECT_EQ(Device::systemLanguage(), SystemLanguage::French);
  EXPECT_EQ(Device::twoLetterLanguageName(), "fr");
  EXPECT_EQ(Device::localNow().day, 29);
  EXPECT_EQ(Device::localNow().hour, 23);

  engine::StaticState::resetAll();
  EXPECT_EQ(Device::platform(), machine);
  EXPECT_EQ(Device::operatingSystem(), os);
  EXPECT_EQ(Device::buildVersion(), "3.1");
  EXPECT_FALSE(Device::isIOS());
  LocalDateTime now = Device::localNow();
  EXPECT_GE(now.year, 2024);
  EXPECT_GE(now.month, 1);
  EXPECT_LE(now.month, 12);
}

TEST_F(DeviceTest, RecordModeKeepsAddressesWithoutStartingAnything) {
  EXPECT_EQ(Device::openMode(), OpenMode::Record);
  // A program that cannot be started makes openAddress fail in System mode, so the successes below
  // show that recording does not try to start it. An empty address is kept like any other.
  Device::setOpenerProgram("/nonexistent/opener");
  EXPECT_TRUE(Device::openAddress("https://store.example/app?id=1"));
  EXPECT_TRUE(Device::openAddress(""));
  ASSERT_EQ(Device::openedAddresses().size(), 2u);
  EXPECT_EQ(Device::openedAddresses()[0], "https://store.example/app?id=1");
  Device::clearOpenedAddresses();
  EXPECT_TRUE(Device::openedAddresses().empty());
}

// Waits up to 10 s for a file that ends in the END line and returns its text, or an empty string
// if none appears. A file that does not exist yet just reads as empty and is tried again.
std::string readWhenComplete(const std::filesystem::path& file) {
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < until) {
    std::ifstream in(file);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string s = ss.str();
    // The size test comes first because size() - 4 would wrap round to a huge number for a shorter
    // text.
    if (s.size() >= 4 && s.compare(s.size() - 4, 4, "END\n") == 0) return s;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return {};
}

TEST_F(DeviceTest, SystemModePassesTheAddressAsOneArgumentWithoutAShell) {
  // The process id keeps test runs going on at the same time out of each other's folder.
  auto dir = std::filesystem::temp_directory_path() / ("vum-opener-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  auto script = dir / "opener";
  auto out = dir / "args.txt";
  {
    // The inner block closes the script before it is run; Linux refuses to execute a file that is
    // still open for writing.
    std::ofstream s(script);
    // Writes the number of arguments, the first argument and END to a temporary name, then renames
    // it, so args.txt only ever appears complete.
    s << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"" << out.string() << ".tmp\"\necho END >> \"" << out.string()
      << ".tmp\"\nmv \"" << out.string() << ".tmp\" \"" << out.string() << "\"\n";
  }
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  const auto marker = dir / "pwned";
  // The semicolon, the $(...) and the backticks would each create the marker file if a shell read
  // this text, and the space would split it into several arguments.
  const std::string address = "https://x.example/a b?c=1&d=2;touch " + marker.string() + " $(touch " + marker.string() +
                              ") `touch " + marker.string() + "` 'q\"";

  Device::setOpenMode(OpenMode::System);
  Device::setOpenerProgram(script.string());
  ASSERT_TRUE(Device::openAddress(address));
  // The leading 1 is the argument count, followed by the address unchanged.
  EXPECT_EQ(readWhenComplete(out), "1\n" + address + "\nEND\n");
  EXPECT_FALSE(std::filesystem::exists(marker));
  EXPECT_EQ(Device::openedAddresses().back(), address);

  engine::LogCapture log;
  // A program that cannot be started must give both a false result and an error line in the log.
  Device::setOpenerProgram((dir / "missing-opener").string());
  EXPECT_FALSE(Device::openAddress("https://x.example"));
  EXPECT_TRUE(log.contains(engine::LogLevel::Error, "Could not start the address opener"));
  std::filesystem::remove_all(dir);
}

}  // namespace
