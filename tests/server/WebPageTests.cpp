#ifndef CPPHTTPLIB_OPENSSL_SUPPORT
#define CPPHTTPLIB_OPENSSL_SUPPORT
#endif
#include <httplib.h>

#include <filesystem>

#include "server/TextFiles.h"
#include "tests/server/ServerFixture.h"

namespace server_tests {

using ServerWebPage = ServerTest;

// The web build's four files below /play/ on the HTTPS listener, with the types the browser
// needs, and nothing else of that folder or beside it; the plain HTTP site lets any page read it.
TEST_P(ServerWebPage, ServesThePageFilesAndNothingElse) {
  const auto web = folder_.path() / "build-web";
  std::filesystem::create_directories(web);
  for (const char* name : {"vumplay.html", "vumplay.js", "vumplay.wasm", "vumplay.data", "secret.txt"})
    vum::server::writeTextFile(web / name, std::string("content of ") + name);
  vum::server::writeTextFile(folder_.path() / "vumplay.key", "beside the folder");
  config_.webFolder = web;
  restartServer();

  struct Case {
    const char* path;
    const char* type;
    const char* file;
  };
  for (const Case& c : {Case{"/play/", "text/html; charset=utf-8", "vumplay.html"},
                        Case{"/play/vumplay.html", "text/html; charset=utf-8", "vumplay.html"},
                        Case{"/play/vumplay.js", "text/javascript; charset=utf-8", "vumplay.js"},
                        Case{"/play/vumplay.wasm", "application/wasm", "vumplay.wasm"},
                        Case{"/play/vumplay.data", "application/octet-stream", "vumplay.data"}}) {
    auto r = client_->Get(c.path);
    ASSERT_TRUE(r) << c.path;
    EXPECT_EQ(r->status, 200) << c.path;
    EXPECT_EQ(r->get_header_value("Content-Type"), c.type) << c.path;
    EXPECT_EQ(r->body, std::string("content of ") + c.file) << c.path;
  }
  for (const char* path :
       {"/play/secret.txt", "/play/../vumplay.key", "/play/..%2Fvumplay.key", "/play/%2E%2E/server.json",
        "/play/sub/vumplay.html", "/play/vumplay.html%00", "/play/server.key", "/play"}) {
    auto r = client_->Get(path);
    ASSERT_TRUE(r) << path;
    EXPECT_EQ(r->status, 404) << path;
    EXPECT_TRUE(r->body.empty()) << path;
  }

  httplib::Client site("127.0.0.1", server_->probePort());
  for (const char* path : {"/", "/images/2.png"}) {
    auto r = site.Get(path);
    ASSERT_TRUE(r) << path;
    EXPECT_EQ(r->status, 200) << path;
    EXPECT_EQ(r->get_header_value("Access-Control-Allow-Origin"), "*") << path;
  }
}

// Without a web folder the page is not there, and the API is as before.
TEST_P(ServerWebPage, NoPageWithoutAWebFolder) {
  auto r = client_->Get("/play/");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 404);
  EXPECT_EQ(get("/catalog/terms").status, 200);
}

INSTANTIATE_TEST_SUITE_P(Storage, ServerWebPage, testing::Values(Backend::Sqlite, Backend::Postgres), backendName);

}  // namespace server_tests
