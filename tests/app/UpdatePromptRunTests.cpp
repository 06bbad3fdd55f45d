#include <gtest/gtest.h>

#include <string>

#include "tests/app/AppRun.h"
#include "tests/support/server/TestCertificates.h"
#include "tests/support/server/TestServer.h"

using apptest::AppRunner;
using testing_support::TestCertificates;
using testing_support::TestServer;

namespace {

// A newer version with a store link holds the start at the update prompt; its link is in the
// dump, and its button, headless and with the parent gate off, logs the address it would open.
TEST(UpdatePrompt, ShowsItsLinkAndItsButtonOpensIt) {
  TestCertificates certificates;
  TestServer api(certificates);
  TestServer site;
  site.reply("/", {200, "ok", "text/plain"});
  api.reply("/wsmobile/v1/game/validate_version",
            {200, R"({"s":0,"m":"","version":[{"googleplay":"https://play.example/vumplay"}]})"});
  const std::string base = api.origin() + "/wsmobile/v1";
  const std::string script =
      "wait 7\n"
      "dump Platform/Canvas/VersionUpdatePanel\n"
      "click Platform/Canvas/VersionUpdatePanel/PanelVersionUpdatePanel/StoreButton\n"
      "frames 2\n"
      "expect-log Would open https://play.example/vumplay\n"
      "quit\n";
  AppRunner app;
  app.siteURL = site.origin();
  app.fast = false;
  auto r = app.run(script, {"--development-url", base, "--production-url", base, "--ca-file",
                            certificates.caFile().string(), "--no-parent-gate"});
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_NE(r.dumpAfter(2).find("VersionUpdatePanel.shown=true"), std::string::npos) << r.dumpAfter(2);
  EXPECT_NE(r.dumpAfter(2).find("VersionUpdatePanel.link=https://play.example/vumplay"), std::string::npos)
      << r.dumpAfter(2);
}

}  // namespace
