/*
 * Checks the parts of VumApp and its plugin bridge that need no running world: date texts, the
 * name of the operating system and the stored session. Dates are written and read back through a
 * matching pair of functions. The platform and the session file path are settings shared by the
 * whole process, so the tests that change them put them back.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <stdexcept>

#include "engine/core/StaticState.h"
#include "engine/device/Device.h"
#include "platform/VumApp.h"
#include "platform/VumAppPluginBridge.h"
#include "tests/support/TempFolder.h"

using engine::device::Device;
using engine::device::LocalDateTime;
using engine::device::PlatformKind;
using Qerto::Framework::Managers::VumApp;

namespace {

TEST(DateText, WritesYearUnpaddedAndEveryOtherFieldTwoDigits) {
  EXPECT_EQ(VumApp::DateTimeToPHPString(LocalDateTime{2019, 3, 7, 9, 5, 0, 0}), "2019-03-07 09:05:00");
  // The year 987 keeps its three digits, whereas month, day and time are padded to two.
  EXPECT_EQ(VumApp::DateTimeToPHPString(LocalDateTime{987, 12, 31, 23, 59, 58, 0}), "987-12-31 23:59:58");
}

TEST(DateText, ReadsBackWhatItWritesAndRejectsWhatIsNoDate) {
  auto d = VumApp::PHPStringToDateTime(std::string("2019-03-07 09:05:00"));
  EXPECT_EQ(VumApp::DateTimeToPHPString(d), "2019-03-07 09:05:00");
  // A date without a time is accepted and means midnight. 29 February is valid here because 2020
  // is a leap year; the same day in 2019 is among the rejected texts.
  EXPECT_EQ(VumApp::DateTimeToPHPString(VumApp::PHPStringToDateTime(std::string("2020-02-29"))), "2020-02-29 00:00:00");
  // A missing text is not an error, but an empty one is: it heads the list of texts that throw.
  EXPECT_EQ(VumApp::PHPStringToDateTime(std::nullopt).year, 1) << "no text gives the earliest date";
  for (const char* bad :
       {"", "yesterday", "2019-13-01 00:00:00", "2019-02-29 10:00:00", "2019-03-07 24:00:00", "2019-03-07 09:05:00x"})
    EXPECT_THROW(VumApp::PHPStringToDateTime(std::string(bad)), std::invalid_argument) << bad;
}

TEST(OperativeSystem, NamesTheThreeStoresAndAndroidForEverythingElse) {
  // The platform is static state. Resetting it here and again at the end keeps this test and
  // others in the process from affecting one another.
  engine::StaticState::resetAll();
  const std::pair<PlatformKind, const char*> cases[] = {
      {PlatformKind::Android, "android"},  {PlatformKind::IPhone, "ios"},
      {PlatformKind::IPad, "ios"},         {PlatformKind::WindowsPlayer, "windows"},
      {PlatformKind::Editor, "android"},   {PlatformKind::LinuxDesktop, "android"},
      {PlatformKind::WebPlayer, "android"}};
  for (auto [kind, expected] : cases) {
    Device::setPlatform(kind);
    EXPECT_EQ(VumApp::OperativeSystem(), expected);
  }
  engine::StaticState::resetAll();
}

TEST(ActiveSessionStore, KeepsTheTextPrivatelyAcrossReadsAndAnswersNoneWithoutAFile) {
  testing_support::TempFolder dir;
  // The test does not create the "shared" folder, so storing a session has to do that itself.
  VumAppPluginBridge::setSessionFile(dir.path() / "shared" / "active-session");
  EXPECT_FALSE(VumAppPluginBridge::GetLoggedUserInfo().has_value());
  VumAppPluginBridge::SetLoggedUserInfo(R"({"playerData":{"id":"5"},"date_lastLogin":"2019-03-07 09:05:00"})");
  auto text = VumAppPluginBridge::GetLoggedUserInfo();
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, R"({"playerData":{"id":"5"},"date_lastLogin":"2019-03-07 09:05:00"})");
  struct stat st {};
  ASSERT_EQ(::stat(VumAppPluginBridge::sessionFile().c_str(), &st), 0);
  // The mask drops the file type bits. Mode 0600 lets the owner read and write and gives nobody
  // else access.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  VumAppPluginBridge::setSessionFile({});
}

}  // namespace
