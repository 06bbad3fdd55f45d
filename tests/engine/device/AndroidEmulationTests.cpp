/*
 * Checks the emulated Android side: Java-style calls by class, method and field name that list
 * installed apps, read their labels and icons, and launch them. Each test writes JSON manifests
 * into a temporary apps folder and reaches them through the current activity and its package
 * manager. Failures must arrive as JavaError with the Java exception's name in the text. Launches
 * are recorded, and a program is started only in System mode.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "engine/core/AppIdentity.h"
#include "engine/core/StaticState.h"
#include "engine/device/AndroidEmulation.h"
#include "engine/device/JavaBridge.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace engine::device;
namespace fs = std::filesystem;

constexpr const char* kPluginClass = "com.example.icons.IconsPlugin";

class AndroidEmulationTest : public ::testing::Test {
 protected:
  // The state is shared by the whole process, so it is reset first and the identity and apps
  // folder are set afterwards, where the reset cannot undo them.
  void SetUp() override {
    engine::StaticState::resetAll();
    engine::AppIdentity::set({"someapp", "com.example.someapp", kPluginClass});
    AndroidEmulation::setAppsFolder(apps.path());
  }
  void TearDown() override {
    engine::StaticState::resetAll();
    // Cleared here because each test sets it, and one test replaces it partway through.
    engine::AppIdentity::set({});
  }

  // The temporary stream closes at the end of the statement, so the file is complete when this
  // returns. Binary mode keeps the bytes exactly as given.
  void write(const std::string& name, const std::string& text) { std::ofstream(apps / name, std::ios::binary) << text; }

  JavaObjectPtr activity() { return JavaClass(JAVA_PLAYER_CLASS).GetStatic<JavaObjectPtr>("currentActivity"); }

  testing_support::TempFolder apps;
};

// Turns a call into the text of the JavaError it raises. A call that succeeds gives "no error",
// which matches none of the expected names; other exception types pass through and fail the test.
template <class F>
std::string javaErrorOf(F&& f) {
  try {
    f();
  } catch (const JavaError& e) {
    return e.what();
  }
  return "no error";
}

TEST_F(AndroidEmulationTest, InstalledAppsComeFromTheManifestsInFileNameOrder) {
  // Written before a-settings.json on purpose, so that the list order has to come from the file
  // names and not from the order of writing.
  write("b-piano.json", R"({"label": "Vum Piano", "package": "mx.qerto.vumpiano", "icon": "piano.png"})");
  write("a-settings.json", R"({"label": "Settings", "package": "mx.qerto.settings", "system": true})");
  write("piano.png", "PNGBYTES");
  write("notes.txt", "not a manifest");

  auto pm = activity()->Call<JavaObjectPtr>("getPackageManager");
  int flag = JavaClass(AndroidEmulation::PACKAGE_MANAGER_CLASS).GetStatic<int>("GET_META_DATA");
  EXPECT_EQ(flag, 128);
  auto list = pm->Call<JavaObjectPtr>("getInstalledApplications", flag);
  // The picture and the text file lie in the same folder but do not count as apps.
  ASSERT_EQ(list->Call<int>("size"), 2);

  JavaClass plugin(kPluginClass);
  auto settings = list->Call<JavaObjectPtr>("get", 0);
  auto piano = list->Call<JavaObjectPtr>("get", 1);
  EXPECT_EQ(pm->Call<std::string>("getApplicationLabel", settings), "Settings");
  EXPECT_EQ(settings->Get<std::string>("packageName"), "mx.qerto.settings");
  EXPECT_TRUE(plugin.CallStatic<bool>("isSystem", settings));
  EXPECT_EQ(pm->Call<std::string>("getApplicationLabel", piano), "Vum Piano");
  // This manifest has no "system" entry, which counts as false.
  EXPECT_FALSE(plugin.CallStatic<bool>("isSystem", piano));
  // The icon is the raw content of the file the manifest names, found in the apps folder.
  JavaBytes icon = plugin.CallStatic<JavaBytes>("getIcon", pm, piano);
  EXPECT_EQ(std::string(icon.begin(), icon.end()), "PNGBYTES");
  EXPECT_EQ(activity()->Call<std::string>("getPackageName"), "com.example.someapp");
  AndroidEmulation::setOwnPackage("com.example.other");
  EXPECT_EQ(activity()->Call<std::string>("getPackageName"), "com.example.other");

  AndroidEmulation::setAppsFolder({});
  // The same package manager now gives an empty list and no error, so the folder is looked up at
  // each call.
  EXPECT_EQ(pm->Call<JavaObjectPtr>("getInstalledApplications", flag)->Call<int>("size"), 0);
}

TEST_F(AndroidEmulationTest, FailuresRaiseJavaErrorsNamedAsOnADevice) {
  write("broken.json", "{ not json");
  write("noicon.json", R"({"package": "mx.qerto.noicon"})");
  write("lost.json", R"({"package": "mx.qerto.lost", "icon": "missing.png"})");
  auto pm = activity()->Call<JavaObjectPtr>("getPackageManager");
  auto list = pm->Call<JavaObjectPtr>("getInstalledApplications", 128);
  JavaClass plugin(kPluginClass);
  // File name order is broken, lost, noicon, whatever the order of writing. An unreadable manifest
  // still takes a place in the list and raises its error only when its data is asked for.
  auto broken = list->Call<JavaObjectPtr>("get", 0);
  auto lost = list->Call<JavaObjectPtr>("get", 1);
  auto noicon = list->Call<JavaObjectPtr>("get", 2);
  // A second list just for releasing, since the first is still needed by the index case.
  auto released = pm->Call<JavaObjectPtr>("getInstalledApplications", 128);
  released->Dispose();

  struct Case {
    const char* name;
    std::function<void()> call;
    // Looked for as a part of the error text, so a short name also matches one with its package in
    // front.
    const char* exception;
  } cases[] = {
      {"unknown class", [] { JavaClass("com.example.Nothing"); }, "java.lang.ClassNotFoundException"},
      {"unknown method", [&] { pm->Call<int>("getNothing"); }, "java.lang.NoSuchMethodError"},
      {"unknown field", [&] { noicon->Get<int>("nothing"); }, "java.lang.NoSuchFieldError"},
      {"wrong result type", [&] { activity()->Call<int>("getPackageName"); }, "java.lang.ClassCastException"},
      {"index out of range", [&] { list->Call<JavaObjectPtr>("get", 3); }, "java.lang.IndexOutOfBoundsException"},
      {"unreadable manifest", [&] { pm->Call<std::string>("getApplicationLabel", broken); }, "NameNotFoundException"},
      {"unreadable manifest's package", [&] { broken->Get<std::string>("packageName"); }, "NameNotFoundException"},
      {"missing icon file", [&] { plugin.CallStatic<JavaBytes>("getIcon", pm, lost); },
       "java.io.FileNotFoundException"},
      {"no icon", [&] { plugin.CallStatic<JavaBytes>("getIcon", pm, noicon); }, "NotFoundException"},
      {"released reference", [&] { released->Call<int>("size"); }, "java.lang.IllegalStateException"},
      {"null intent", [&] { activity()->Call("startActivity", nullptr); }, "java.lang.NullPointerException"},
      {"an app that ships no plug-in",
       [] {
         // Must stay the last case, because the changed identity lasts until TearDown and would
         // affect any case after it.
         engine::AppIdentity::set({"someapp", "com.example.someapp", ""});
         // The braces matter: with round brackets this statement would declare a variable called
         // kPluginClass instead of making an object from it.
         JavaClass{kPluginClass};
       },
       "java.lang.ClassNotFoundException"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The call after << runs only if the check fails, so a case normally makes its call once.
    EXPECT_NE(javaErrorOf(c.call).find(c.exception), std::string::npos) << javaErrorOf(c.call);
  }
}

TEST_F(AndroidEmulationTest, LaunchingRunsTheConfiguredArgumentVectorWithoutAShell) {
  // A shell would split or expand this name. Passed on as a single argument, it makes touch create
  // one file with exactly this name.
  const fs::path target = apps / "made; by $(echo shell) && 'quotes'";
  // The path goes into the JSON without escaping, so the name may hold single quotes but no double
  // quote or backslash.
  write("game.json", R"({"package": "mx.qerto.game", "command": ["touch", ")" + target.string() + R"("]})");
  write("nolauncher.json", R"({"package": "mx.qerto.nolauncher"})");
  auto pm = activity()->Call<JavaObjectPtr>("getPackageManager");

  // An app without a command and a package that is not installed both give a null intent, not an
  // error.
  EXPECT_EQ(pm->Call<JavaObjectPtr>("getLaunchIntentForPackage", "mx.qerto.nolauncher"), nullptr);
  EXPECT_EQ(pm->Call<JavaObjectPtr>("getLaunchIntentForPackage", "mx.qerto.absent"), nullptr);

  auto intent = pm->Call<JavaObjectPtr>("getLaunchIntentForPackage", "mx.qerto.game");
  ASSERT_NE(intent, nullptr);
  // No launch mode has been set yet, so this relies on recording being the default after a reset.
  activity()->Call("startActivity", intent);
  ASSERT_EQ(AndroidEmulation::launches().size(), 1u);
  EXPECT_EQ(AndroidEmulation::launches()[0].packageName, "mx.qerto.game");
  EXPECT_EQ(AndroidEmulation::launches()[0].command, (std::vector<std::string>{"touch", target.string()}));
  EXPECT_FALSE(fs::exists(target)) << "Record mode starts nothing";

  AndroidEmulation::setLaunchMode(OpenMode::System);
  activity()->Call("startActivity", intent);
  // The program runs on its own after startActivity returns, so the test looks for the file up to
  // 200 times, 10 ms apart, about 2 s in all.
  for (int i = 0; i < 200 && !fs::exists(target); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(fs::exists(target)) << "the whole text is one argument of the program";
  // System mode records the launch as well, so both launches are counted.
  EXPECT_EQ(AndroidEmulation::launches().size(), 2u);

  write("ghost.json", R"({"package": "mx.qerto.ghost", "command": ["/nonexistent/vum-ghost"]})");
  auto ghost = pm->Call<JavaObjectPtr>("getLaunchIntentForPackage", "mx.qerto.ghost");
  // A missing program is not noticed when the intent is made, only when it is started.
  EXPECT_NE(javaErrorOf([&] { activity()->Call("startActivity", ghost); }).find("ActivityNotFoundException"),
            std::string::npos);
}

}  // namespace
