/*
 * Runs HttpRequest and HttpClient against local test servers, over plain HTTP and HTTPS. A test
 * scripts a reply for a path, starts a request and then runs world frames until the request
 * reports done, since requests complete while frames run. It then compares the outcome held by the
 * request with what the server recorded. Covered are form encoding, status handling, aborts, time
 * limits, certificates, redirects and reply size caps. HttpClient's settings are shared by all
 * requests, so tests that need other limits or another CA file set them before starting a request.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/net/HttpClient.h"
#include "engine/net/HttpRequest.h"
#include "tests/support/WorldFixture.h"
#include "tests/support/server/BlackHole.h"
#include "tests/support/server/TestCertificates.h"
#include "tests/support/server/TestServer.h"

using engine::net::Form;
using engine::net::HttpClient;
using engine::net::HttpRequest;
using testing_support::BlackHole;
using testing_support::ScriptedReply;
using testing_support::TestCertificates;
using testing_support::TestServer;

namespace {

// GoogleTest builds a new fixture for each test, so scripted replies and recorded requests start
// empty.
class HttpRequestTest : public testing_support::WorldTest {
 protected:
  // Frames until the request is done, bounded in real time.
  bool finish(const std::shared_ptr<HttpRequest>& request, double realSeconds = 10) {
    // False when the time runs out first. Callers assert on the result, because the checks after
    // it make sense only for a finished request.
    return world().runUntil([&] { return request->isDone(); }, {.realSeconds = realSeconds});
  }
  TestServer server;
};

// Adds no behaviour; it gives a test a component on which to start a coroutine.
class Host : public engine::Component {};

TEST_F(HttpRequestTest, GetCarriesExtraHeadersAndNoBody) {
  server.reply("/catalog/terms", {200, R"({"s":400})"});
  auto request = HttpRequest::get(server.origin() + "/catalog/terms", {{"X-Extra", "one two"}});
  // Starting a request does not wait for the reply, even from a local server.
  EXPECT_FALSE(request->isDone());
  ASSERT_TRUE(finish(request));

  EXPECT_FALSE(request->failed());
  EXPECT_EQ(request->status(), 200);
  EXPECT_EQ(request->text(), R"({"s":400})");
  EXPECT_EQ(std::string(request->bytes().begin(), request->bytes().end()), request->text());
  auto received = server.requests();
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].method, "GET");
  EXPECT_EQ(received[0].path, "/catalog/terms");
  EXPECT_EQ(received[0].header("X-Extra"), "one two");
  EXPECT_TRUE(received[0].body.empty());
}

TEST_F(HttpRequestTest, PostSendsFormFieldsInOrderWithTheirTextIntact) {
  server.reply("/form", {200, "{}"});
  // The names are not in alphabetical order, so sorted fields would fail the comparison at the
  // end. The values hold the characters that form encoding itself uses (& = + %), UTF-8 text and
  // an empty string.
  Form form{{"zeta", "a&b=c"}, {"alpha", "two words"}, {"us", "Ñandú über 東京"},
            {"empty", ""},     {"plus", "1+1=2%"},     {"mid", "x"}};
  auto request = HttpRequest::post(server.origin() + "/form", form, {{"X-vumvumvum-app-token", "abc"}});
  ASSERT_TRUE(finish(request));
  ASSERT_FALSE(request->failed()) << *request->error();

  auto received = server.requests().at(0);
  EXPECT_EQ(received.method, "POST");
  EXPECT_EQ(received.header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(received.header("X-vumvumvum-app-token"), "abc");
  // Expect would ask the server for an interim answer before the body is sent.
  EXPECT_FALSE(received.hasHeader("Expect"));
  EXPECT_EQ(received.form(), form);
}

TEST_F(HttpRequestTest, FormEncodingEscapesEverythingButUnreservedCharacters) {
  // These are the form rules, not those for URL paths: a space becomes +, the star stays and the
  // tilde is escaped. Other characters are escaped per UTF-8 byte, so é gives %C3%A9.
  EXPECT_EQ(engine::net::encodeForm({{"a b", "x&y=z"}, {"n", "é*-._~"}}), "a+b=x%26y%3Dz&n=%C3%A9*-._%7E");
  EXPECT_EQ(engine::net::encodeForm({}), "");
}

TEST_F(HttpRequestTest, StatusesOfFourHundredAndAboveFailButKeepTheBody) {
  struct Case {
    int status;
    bool failed;
  };
  // 399 and 400 sit on either side of the boundary.
  for (Case c :
       {Case{200, false}, Case{204, false}, Case{399, false}, Case{400, true}, Case{404, true}, Case{500, true}}) {
    SCOPED_TRACE(c.status);
    // A 204 reply carries no body by definition of HTTP, so an empty one is expected.
    std::string body = c.status == 204 ? "" : "status " + std::to_string(c.status);
    server.reply("/s", {c.status, body, "text/plain"});
    auto request = HttpRequest::get(server.origin() + "/s");
    ASSERT_TRUE(finish(request));
    EXPECT_EQ(request->status(), c.status);
    EXPECT_EQ(request->failed(), c.failed);
    if (c.failed) {
      EXPECT_NE(request->error()->find(std::to_string(c.status)), std::string::npos) << *request->error();
    }
    EXPECT_EQ(request->text(), body);
  }
}

TEST_F(HttpRequestTest, NetworkFailureGivesAnErrorAndAnEmptyReply) {
  std::string closedOrigin;
  {
    // Destroyed at the end of this block, which leaves an origin where the server no longer
    // listens.
    TestServer gone;
    closedOrigin = gone.origin();
  }
  auto request = HttpRequest::post(closedOrigin + "/user/session", {{"us", "a"}});
  ASSERT_TRUE(finish(request));
  EXPECT_TRUE(request->failed());
  EXPECT_FALSE(request->error()->empty());
  // Zero stands for "no reply received", which separates a network failure from an HTTP error
  // status.
  EXPECT_EQ(request->status(), 0);
  EXPECT_TRUE(request->text().empty());
}

TEST_F(HttpRequestTest, ReleaseAbortsAndEveryHolderSeesADoneFailedEmptyRequest) {
  server.reply("/hang", ScriptedReply::never());
  auto request = HttpRequest::get(server.origin() + "/hang");
  auto otherHolder = request;
  auto& host = world().create("host").addComponent<Host>();
  bool resumed = false;
  // The lambda captures nothing: its parameters are copied into the coroutine frame, whereas
  // captures would stay in the lambda object. The flag is a reference, so resumed has to outlive
  // the task.
  auto waiter = [](std::shared_ptr<HttpRequest> r, bool& flag) -> engine::Task {
    co_await r;
    flag = true;
  };
  host.startTask(waiter(request, resumed));
  // Waits until the server has the request, so that release() below cuts off a transfer in
  // progress and not one still to be sent.
  ASSERT_TRUE(world().runUntil([&] { return server.requestCount() == 1; }));
  EXPECT_FALSE(resumed);

  request->release();
  request.reset();
  // Checked before another frame runs: release() settles the request at once for whoever still
  // holds it. The waiting coroutine resumes only in the frame below.
  EXPECT_TRUE(otherHolder->isDone());
  EXPECT_TRUE(otherHolder->failed());
  EXPECT_TRUE(otherHolder->text().empty());
  EXPECT_EQ(HttpClient::runningCount(), 0u);
  frame();
  EXPECT_TRUE(resumed);
}

TEST_F(HttpRequestTest, DroppingTheLastHolderAbortsTheTransfer) {
  server.reply("/hang", ScriptedReply::never());
  auto request = HttpRequest::get(server.origin() + "/hang");
  ASSERT_TRUE(world().runUntil([&] { return server.requestCount() == 1; }));
  EXPECT_EQ(HttpClient::runningCount(), 1u);
  // This is the sole holder, so the transfer must end here, without release() and without a frame.
  // The frame afterwards shows that the client copes with the request being gone.
  request.reset();
  EXPECT_EQ(HttpClient::runningCount(), 0u);
  frame();
}

TEST_F(HttpRequestTest, ReleaseAfterTheReplyKeepsTheOutcome) {
  server.reply("/ok", {200, "kept"});
  auto request = HttpRequest::get(server.origin() + "/ok");
  ASSERT_TRUE(finish(request));
  // On a finished request release() changes nothing: the reply has already been kept.
  request->release();
  EXPECT_FALSE(request->failed());
  EXPECT_EQ(request->text(), "kept");
}

TEST_F(HttpRequestTest, WholeRequestLimitEndsARequestTheServerNeverAnswers) {
  // The connection itself succeeds, so the limit on the whole request has to end it. At 0.3
  // seconds it fires long before the 10 seconds allowed by finish().
  HttpClient::configure({.caFile = "", .connectTimeoutSeconds = 10, .totalTimeoutSeconds = 0.3});
  server.reply("/hang", ScriptedReply::never());
  auto request = HttpRequest::get(server.origin() + "/hang");
  ASSERT_TRUE(finish(request, 10));
  EXPECT_TRUE(request->failed());
  // Leaves out the first letter to match both "Timeout" and "timeout".
  EXPECT_NE(request->error()->find("imeout"), std::string::npos) << *request->error();
  EXPECT_TRUE(request->text().empty());
}

TEST_F(HttpRequestTest, ConnectLimitEndsAConnectionThatIsNeverAnswered) {
  // The whole-request limit of 30 seconds lies beyond the 10 that finish() waits, so only the
  // connect limit can make this pass.
  HttpClient::configure({.caFile = "", .connectTimeoutSeconds = 0.3, .totalTimeoutSeconds = 30});
  BlackHole hole;
  auto request = HttpRequest::get("http://127.0.0.1:" + std::to_string(hole.port()) + "/");
  ASSERT_TRUE(finish(request, 10));
  EXPECT_TRUE(request->failed());
  EXPECT_NE(request->error()->find("imeout"), std::string::npos) << *request->error();
}

// The two tests above change these shared settings, so this one relies on starting from fresh
// ones.
TEST_F(HttpRequestTest, DefaultLimitsAreTenSecondsToConnectAndThirtyForTheWholeRequest) {
  EXPECT_EQ(HttpClient::settings().connectTimeoutSeconds, 10);
  EXPECT_EQ(HttpClient::settings().totalTimeoutSeconds, 30);
  EXPECT_TRUE(HttpClient::settings().caFile.empty());
}

TEST_F(HttpRequestTest, FramesKeepRunningWhileASlowServerAnswers) {
  server.reply("/slow", {200, "late", "text/plain", 1.0});
  auto request = HttpRequest::get(server.origin() + "/slow");
  int64_t before = world().time().frameCount();
  ASSERT_TRUE(world().runUntil([&] { return request->isDone(); }, {.realSeconds = 10, .paced = true}));
  // Paced at 60 frames per second of wall time: a loop blocked on the network would have run a
  // handful of frames in that second, not dozens.
  EXPECT_GT(world().time().frameCount() - before, 30);
  EXPECT_EQ(request->text(), "late");
}

TEST_F(HttpRequestTest, SeveralRequestsInFlightEachGetTheirOwnReply) {
  // The first request is answered later than the second, so replies handed out in order of sending
  // would be swapped.
  server.reply("/a", {200, "A", "text/plain", 0.3});
  server.reply("/b", {200, "B"});
  auto a = HttpRequest::get(server.origin() + "/a");
  auto b = HttpRequest::get(server.origin() + "/b");
  ASSERT_TRUE(world().runUntil([&] { return a->isDone() && b->isDone(); }));
  EXPECT_EQ(a->text(), "A");
  EXPECT_EQ(b->text(), "B");
}

class HttpsRequestTest : public HttpRequestTest {
 protected:
  // Must be declared before secure, which is constructed from it; members are initialised in
  // declaration order and destroyed in reverse.
  TestCertificates certificates;
  TestServer secure{certificates};
};

TEST_F(HttpsRequestTest, TrustedAuthorityIsAcceptedForTheNameAndTheAddress) {
  HttpClient::setCaFile(certificates.caFile().string());
  secure.reply("/wsmobile/v1/catalog/terms", {200, "secure"});
  // The URL is put together by hand because the certificate has to match both spellings of the
  // host, not just the one in origin().
  for (std::string host : {"localhost", "127.0.0.1"}) {
    SCOPED_TRACE(host);
    auto request =
        HttpRequest::get("https://" + host + ":" + std::to_string(secure.port()) + "/wsmobile/v1/catalog/terms");
    ASSERT_TRUE(finish(request));
    EXPECT_FALSE(request->failed()) << request->error().value_or("");
    EXPECT_EQ(request->text(), "secure");
  }
}

TEST_F(HttpsRequestTest, CertificateFromAnotherAuthorityFails) {
  TestCertificates other;
  struct Case {
    const char* name;
    std::string caFile;
  };
  for (const Case& c : {Case{"other authority", other.caFile().string()}, Case{"system store", ""}}) {
    SCOPED_TRACE(c.name);
    HttpClient::setCaFile(c.caFile);
    secure.reply("/x", {200, "must not be read"});
    auto request = HttpRequest::get(secure.origin() + "/x");
    ASSERT_TRUE(finish(request));
    ASSERT_TRUE(request->failed());
    // The failure must come from the certificate check, not from a connection that broke for
    // another reason.
    EXPECT_NE(request->error()->find("certificate"), std::string::npos) << *request->error();
    EXPECT_TRUE(request->text().empty());
  }
}

// A log-in over HTTPS whose server answers with a redirect: the credentials go nowhere else.
TEST_F(HttpsRequestTest, RequestsWithHeadersFollowNoRedirect) {
  HttpClient::setCaFile(certificates.caFile().string());
  TestServer otherSecure{certificates};
  struct Case {
    const char* name;
    std::string target;
    const TestServer* elsewhere;
  };
  for (const Case& c : {Case{"to plain http", server.origin() + "/user/session", &server},
                        Case{"to another https host", otherSecure.origin() + "/user/session", &otherSecure}}) {
    // 307 and 308 matter most here: a client that follows them repeats the POST with its body, and
    // so would pass on the credentials.
    for (int status : {301, 302, 307, 308}) {
      SCOPED_TRACE(std::string(c.name) + " " + std::to_string(status));
      secure.reply("/user/session", ScriptedReply::redirect(status, c.target));
      auto request =
          HttpRequest::post(secure.origin() + "/user/session", {{"us", "ann"}, {"ps", "secret"}}, {{"X-Token", "t"}});
      ASSERT_TRUE(finish(request));
      // The redirect is handed to the caller as the reply itself, with its own status and body.
      EXPECT_EQ(request->status(), status);
      EXPECT_EQ(request->text(), "moved");
      // The count adds up over all four statuses, so a stray request from an earlier round would
      // show as well.
      EXPECT_EQ(c.elsewhere->requestCount(), 0u);
    }
  }
  // Two targets times four statuses; each request reached the first server exactly once.
  EXPECT_EQ(secure.requestsTo("/user/session").size(), 8u);
}

TEST_F(HttpsRequestTest, PublicFetchesFollowRedirectsButNeverFromHttpsToHttp) {
  HttpClient::setCaFile(certificates.caFile().string());
  TestServer otherSecure{certificates};
  otherSecure.reply("/picture.png", {200, "secure picture", "image/png"});
  server.reply("/picture.png", {200, "plain picture", "image/png"});
  secure.reply("/to-https", ScriptedReply::redirect(302, otherSecure.origin() + "/picture.png"));
  secure.reply("/to-http", ScriptedReply::redirect(302, server.origin() + "/picture.png"));
  // The first hop stays on HTTPS and the second drops to HTTP, so the rule has to hold at each hop
  // and not just for the first URL.
  secure.reply("/via-https-to-http", ScriptedReply::redirect(307, secure.origin() + "/to-http"));
  server.reply("/up-to-https", ScriptedReply::redirect(301, otherSecure.origin() + "/picture.png"));
  struct Case {
    std::string url;
    const char* body;  // none: the request fails
  };
  for (const Case& c :
       {Case{secure.origin() + "/to-https", "secure picture"}, Case{secure.origin() + "/to-http", nullptr},
        Case{secure.origin() + "/via-https-to-http", nullptr},
        Case{server.origin() + "/up-to-https", "secure picture"}}) {
    SCOPED_TRACE(c.url);
    auto request = HttpRequest::getFollowingRedirects(c.url);
    ASSERT_TRUE(finish(request));
    EXPECT_EQ(request->failed(), c.body == nullptr) << request->error().value_or("");
    EXPECT_EQ(request->text(), c.body ? c.body : "");
  }
  // Refused hops must stop before the plain server is contacted; discarding its reply afterwards
  // would not be enough.
  EXPECT_TRUE(server.requestsTo("/picture.png").empty());
  // One from /to-https and one from /up-to-https.
  EXPECT_EQ(otherSecure.requestsTo("/picture.png").size(), 2u);
  for (const auto& received : otherSecure.requests()) EXPECT_FALSE(received.hasHeader("X-Token"));
}

TEST_F(HttpRequestTest, AReplyOverItsCapFailsWithoutBeingHeld) {
  constexpr size_t cap = size_t{1024} * 1024;
  // Beyond what a test would hold in memory at a reasonable pace; the peer makes it as it sends.
  constexpr size_t flood = size_t{256} * 1024 * 1024;
  struct Case {
    const char* name;
    ScriptedReply reply;
  };
  // The cap must hold when no length is announced, when the length is known up front and when the
  // status is already an error. The lambda is called on the spot to alter one field, and can use
  // flood without a capture because it is constexpr.
  for (const Case& c : {Case{"chunked", ScriptedReply::stream(flood, false)},
                        Case{"declared length", ScriptedReply::stream(flood, true)},
                        Case{"error status", [] {
                               auto r = ScriptedReply::stream(flood, false);
                               r.status = 500;
                               return r;
                             }()}}) {
    SCOPED_TRACE(c.name);
    // A new server for each case, so that bytesStreamed() counts this transfer alone.
    TestServer flooding;
    flooding.reply("/", c.reply);
    // Must exist before the request starts in order to catch the warning.
    engine::LogCapture log;
    auto request = HttpRequest::get(flooding.origin() + "/", {}, {cap, "maxProbeBytes"});
    ASSERT_TRUE(finish(request));
    ASSERT_TRUE(request->failed());
    EXPECT_EQ(*request->error(), "Reply longer than its cap of 1048576 bytes (maxProbeBytes)");
    EXPECT_TRUE(request->text().empty());
    // Zero even in the case that sends a 500: going over the cap discards the whole reply, status
    // included.
    EXPECT_EQ(request->status(), 0);
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "cap of 1048576 bytes (maxProbeBytes)"));
    // The server may send more than the cap before it notices the abort, since sockets buffer
    // data. Staying below 64 of the 256 MiB still proves that the transfer was cut short.
    EXPECT_LT(flooding.bytesStreamed(), flood / 4);
  }
}

TEST_F(HttpRequestTest, AReplyOfExactlyTheCapIsKept) {
  server.reply("/", ScriptedReply::stream(100000, false));
  auto exact = HttpRequest::get(server.origin() + "/", {}, {100000, ""});
  // One byte below the reply's size, so together the two requests pin the cap as inclusive.
  auto over = HttpRequest::get(server.origin() + "/", {}, {99999, ""});
  ASSERT_TRUE(world().runUntil([&] { return exact->isDone() && over->isDone(); }));
  EXPECT_FALSE(exact->failed()) << exact->error().value_or("");
  EXPECT_EQ(exact->text().size(), 100000u);
  ASSERT_TRUE(over->failed());
  EXPECT_EQ(*over->error(), "Reply longer than its cap of 99999 bytes");
}

}  // namespace
