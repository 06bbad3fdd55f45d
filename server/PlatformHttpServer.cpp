#include "server/PlatformHttpServer.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <stdexcept>

#include "platform/VumEndpoints.h"
#include "server/SelfSignedCertificate.h"
#include "server/ServerLog.h"
#include "server/SitePictures.h"
#include "server/TextFiles.h"
#include "server/UrlUnescape.h"
#include "server/WebPage.h"

namespace vum::server {

namespace SiteEndpoints = Qerto::Framework::Managers::VumEndpoints;
using SteadyClock = std::chrono::steady_clock;

namespace {

void logExchange(std::string_view method, std::string_view path, int status, SteadyClock::time_point began) {
  auto micros = std::chrono::duration_cast<std::chrono::microseconds>(SteadyClock::now() - began).count();
  // The path only: query strings and bodies may hold secrets.
  ServerLog::write(std::string(method) + " " + std::string(path) + " " + std::to_string(status) + " " +
                   std::to_string(micros / 1000) + "." + std::to_string(micros % 1000 / 100) + "ms");
}

using ExtraHeaders = std::initializer_list<std::pair<const char*, const char*>>;

MHD_Result queueReply(MHD_Connection* connection, int status, const std::string& body, const char* contentType,
                      ExtraHeaders headers = {}) {
  MHD_Response* response =
      MHD_create_response_from_buffer(body.size(), const_cast<char*>(body.data()), MHD_RESPMEM_MUST_COPY);
  if (!response) return MHD_NO;
  if (!body.empty()) MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, contentType);
  for (const auto& [name, value] : headers) MHD_add_response_header(response, name, value);
  MHD_Result queued = MHD_queue_response(connection, static_cast<unsigned>(status), response);
  MHD_destroy_response(response);
  return queued;
}

// The site is public and carries no credentials: any page may read it, so the web page, whose
// origin is the API's HTTPS listener, reaches the probe and the pictures on this other port.
const ExtraHeaders PUBLIC = {{"Access-Control-Allow-Origin", "*"}};

const char* headerOf(MHD_Connection* connection, const char* name) {
  return MHD_lookup_connection_value(connection, MHD_HEADER_KIND, name);
}

// The event threads of each port: as many as the processors the process may use, at least two.
unsigned eventThreads() {
  cpu_set_t set;
  CPU_ZERO(&set);
  int processors = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 2;
  return static_cast<unsigned>(std::clamp(processors, 2, 16));
}

constexpr std::size_t MAX_SITE_BODY_BYTES = 4096;

}  // namespace

std::uint64_t PlatformHttpServer::openFilesWanted(int maxConnections) {
  // Both ports may hold their cap of connections, each with a second descriptor while its headers
  // are awaited, beside the database, the log and the event threads' own.
  return static_cast<std::uint64_t>(maxConnections) * 4 + 256;
}

void PlatformHttpServer::raiseOpenFileLimit() const {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
  const rlim_t wanted = openFilesWanted(config_.maxConnections);
  if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < wanted) {
    // Many systems start a process with a soft limit of 1024, far below the hard one.
    const rlim_t allowed = limit.rlim_max == RLIM_INFINITY ? wanted : std::min(wanted, limit.rlim_max);
    if (allowed > limit.rlim_cur) {
      rlimit raised = limit;
      raised.rlim_cur = allowed;
      if (setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
    }
  }
  if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < wanted)
    ServerLog::write("warning: this process may open only " + std::to_string(limit.rlim_cur) + " files, fewer than " +
                     std::to_string(config_.maxConnections) +
                     " connections on each port need; connections beyond that wait or are refused");
}

struct PlatformHttpServer::Callbacks {
  // One request on its way through the API port, from its headers to its reply.
  struct Exchange {
    SteadyClock::time_point began = SteadyClock::now();
    std::string method;
    std::string path;
    std::string body;
    bool dispatched = false;  // to the request threads; its reply is in once the connection resumes
    PlatformService::Reply reply;
  };

  // The app's web page and its files below "/play/" (with `--web`), on the API's port so that the
  // API is the page's own origin; anything else below it is 404.
  static MHD_Result webPage(const PlatformHttpServer& server, MHD_Connection* connection, const std::string& path,
                            SteadyClock::time_point began) {
    int status = 404;
    std::string content;
    const char* type = "";
    if (auto page = findWebPageFile(server.config_.webFolder, std::string_view(path).substr(6))) {
      try {
        content = readTextFile(page->file);
        type = page->contentType;
        status = 200;
      } catch (const std::exception& e) {
        ServerLog::write(std::string("web page file unreadable: ") + e.what());
      }
    }
    logExchange("GET", path, status, began);
    return queueReply(connection, status, content, type, {{"Cache-Control", "no-cache"}});
  }

  static MHD_Result onApi(void* self, MHD_Connection* connection, const char* url, const char* method,
                          const char* /*version*/, const char* upload, std::size_t* uploadSize, void** state) {
    auto& server = *static_cast<PlatformHttpServer*>(self);
    auto* exchange = static_cast<Exchange*>(*state);
    if (!exchange) {
      server.apiDeadlines_->headersIn(connection);
      auto began = SteadyClock::now();
      const std::string path(url);
      const std::string play = "/play/";
      if (std::strcmp(method, "GET") == 0 && path.starts_with(play)) return webPage(server, connection, path, began);
      int refused = server.requests_.refusal(method, path, headerOf(connection, SiteEndpoints::APP_TOKEN_HEADER.data()),
                                             headerOf(connection, MHD_HTTP_HEADER_CONTENT_LENGTH));
      if (refused) {
        if (refused == 413) ServerLog::write(std::string(method) + " " + path + " 413 body too large");
        logExchange(method, path, refused, began);
        return queueReply(connection, refused, "", "");
      }
      *state = new Exchange{began, method, path, {}, false, {}};
      return MHD_YES;
    }
    if (*uploadSize > 0) {
      // Only a chunked body, which declares no length, can get here over the bound: it is not
      // read any further.
      if (exchange->body.size() + *uploadSize > server.requests_.maxBodyBytes()) {
        ServerLog::write(exchange->method + " " + exchange->path + " 413 body too large");
        return MHD_NO;
      }
      exchange->body.append(upload, *uploadSize);
      *uploadSize = 0;
      return MHD_YES;
    }
    if (exchange->dispatched) {
      logExchange(exchange->method, exchange->path, exchange->reply.status, exchange->began);
      return queueReply(connection, exchange->reply.status, exchange->reply.body, "application/json; charset=utf-8");
    }
    // The request may wait on a commit or on a turn to derive a key: its connection is set aside
    // while a request thread answers, and taken up again with the reply.
    exchange->dispatched = true;
    MHD_suspend_connection(connection);
    const std::string host = [&] {
      const char* h = headerOf(connection, MHD_HTTP_HEADER_HOST);
      return std::string(h ? h : "");
    }();
    std::optional<std::string> credential;
    if (const char* c = headerOf(connection, SiteEndpoints::PLAYER_CREDENTIAL_HEADER.data())) credential = c;
    bool taken = server.threads_->enqueue([&server, exchange, connection, host, credential] {
      exchange->reply =
          server.requests_.answer(exchange->method == "POST", exchange->path, host, exchange->body,
                                  server.config_.sitePort ? server.config_.sitePort : server.probePort_, credential);
      MHD_resume_connection(connection);
    });
    if (!taken) {
      exchange->reply = {503, ""};
      MHD_resume_connection(connection);
    }
    return MHD_YES;
  }

  static void onApiDone(void* self, MHD_Connection* connection, void** state, MHD_RequestTerminationCode /*why*/) {
    delete static_cast<Exchange*>(*state);
    *state = nullptr;
    static_cast<PlatformHttpServer*>(self)->apiDeadlines_->replied(connection);
  }

  // The plain-HTTP site: the probe's root and the catalog's pictures, each answered at once.
  static MHD_Result onSite(void* self, MHD_Connection* connection, const char* url, const char* method,
                           const char* /*version*/, const char* /*upload*/, std::size_t* uploadSize, void** state) {
    auto& server = *static_cast<PlatformHttpServer*>(self);
    if (!*state) {
      server.siteDeadlines_->headersIn(connection);
      // Nothing here takes a body: one that is declared too long is refused unread; a small one
      // is read and ignored.
      const char* length = headerOf(connection, MHD_HTTP_HEADER_CONTENT_LENGTH);
      if (length && (std::strlen(length) > 6 || std::strtoull(length, nullptr, 10) > MAX_SITE_BODY_BYTES))
        return queueReply(connection, 413, "", "");
      *state = connection;  // the head has been seen
      return MHD_YES;
    }
    if (*uploadSize > 0) {
      *uploadSize = 0;
      return MHD_YES;
    }
    const std::string path(url);
    if (std::strcmp(method, "GET") != 0) return queueReply(connection, 404, "", "");
    if (path == "/") return queueReply(connection, 200, "ok\n", "text/plain", PUBLIC);
    const std::string images = "/images/";
    if (!path.starts_with(images)) return queueReply(connection, 404, "", "", PUBLIC);
    auto began = SteadyClock::now();
    int status = 404;
    std::string content;
    const char* type = "";
    if (auto picture = findSitePicture(server.config_.picturesFolder(), path.substr(images.size()))) {
      try {
        content = readTextFile(picture->file);
        type = picture->contentType;
        status = 200;
      } catch (const std::exception& e) {
        ServerLog::write(std::string("picture unreadable: ") + e.what());
      }
      logExchange(method, path, status, began);
      return queueReply(connection, status, content, type, PUBLIC);
    }
    logExchange(method, path, status, began);
    return queueReply(connection, status, "", "", PUBLIC);
  }

  static void onSiteDone(void* self, MHD_Connection* connection, void** state, MHD_RequestTerminationCode /*why*/) {
    *state = nullptr;
    static_cast<PlatformHttpServer*>(self)->siteDeadlines_->replied(connection);
  }

  static std::size_t unescape(void* /*self*/, MHD_Connection* /*connection*/, char* text) {
    return unescapeUrlPart(text);
  }

  static void onConnection(void* deadlines, MHD_Connection* connection, void** /*socketState*/,
                           MHD_ConnectionNotificationCode what) {
    auto& d = *static_cast<HeaderDeadlines*>(deadlines);
    if (what == MHD_CONNECTION_NOTIFY_STARTED) {
      const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
      if (info) d.connected(connection, info->connect_fd);
    } else {
      d.closed(connection);
    }
  }
};

PlatformHttpServer::PlatformHttpServer(PlatformService& service, const ServerConfig& config)
    : config_(config), requests_(service, config_) {
  if (config_.appToken.empty()) throw std::runtime_error("no app token is configured");
  if (ensureCertificate(config_.certPath(), config_.keyPath()))
    ServerLog::write("generated a self-signed certificate: " + config_.certPath().string());
  try {
    certificate_ = readTextFile(config_.certPath());
    key_ = readTextFile(config_.keyPath());
  } catch (const std::exception& e) {
    throw std::runtime_error("cannot load the certificate " + config_.certPath().string() + ": " + e.what());
  }
  if (MHD_is_feature_supported(MHD_FEATURE_TLS) != MHD_YES)
    throw std::runtime_error("the HTTP library was built without TLS");
}

PlatformHttpServer::~PlatformHttpServer() { stop(); }

MHD_Daemon* PlatformHttpServer::listen(bool tls, int port, HeaderDeadlines& deadlines) {
  sockaddr_storage address{};
  auto* v4 = reinterpret_cast<sockaddr_in*>(&address);
  auto* v6 = reinterpret_cast<sockaddr_in6*>(&address);
  unsigned flags = MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL | MHD_USE_TURBO;
  if (inet_pton(AF_INET, config_.bindAddress.c_str(), &v4->sin_addr) == 1) {
    v4->sin_family = AF_INET;
    v4->sin_port = htons(static_cast<std::uint16_t>(port));
  } else if (inet_pton(AF_INET6, config_.bindAddress.c_str(), &v6->sin6_addr) == 1) {
    v6->sin6_family = AF_INET6;
    v6->sin6_port = htons(static_cast<std::uint16_t>(port));
    flags |= MHD_USE_IPv6;
  } else {
    throw std::runtime_error("the bind address " + config_.bindAddress + " is not a numeric address");
  }
  using AccessHandler =
      MHD_Result (*)(void*, MHD_Connection*, const char*, const char*, const char*, const char*, std::size_t*, void**);
  AccessHandler handler = tls ? &Callbacks::onApi : &Callbacks::onSite;
  MHD_RequestCompletedCallback done = tls ? &Callbacks::onApiDone : &Callbacks::onSiteDone;
  // Silence longer than this ends a connection also while its body arrives (the deadlines above
  // cover the headers); a connection set aside for its reply is not counted.
  const unsigned idleSeconds = 30;
  const MHD_OptionItem common[] = {
      {MHD_OPTION_SOCK_ADDR, 0, &address},
      {MHD_OPTION_THREAD_POOL_SIZE, eventThreads(), nullptr},
      {MHD_OPTION_CONNECTION_LIMIT, static_cast<intptr_t>(config_.maxConnections), nullptr},
      {MHD_OPTION_PER_IP_CONNECTION_LIMIT, static_cast<intptr_t>(config_.maxConnectionsPerAddress), nullptr},
      {MHD_OPTION_CONNECTION_TIMEOUT, idleSeconds, nullptr},
      {MHD_OPTION_LISTEN_BACKLOG_SIZE, 1024, nullptr},
      {MHD_OPTION_NOTIFY_COMPLETED, reinterpret_cast<intptr_t>(done), this},
      {MHD_OPTION_NOTIFY_CONNECTION, reinterpret_cast<intptr_t>(&Callbacks::onConnection), &deadlines},
      {MHD_OPTION_UNESCAPE_CALLBACK, reinterpret_cast<intptr_t>(&Callbacks::unescape), nullptr},
      {MHD_OPTION_END, 0, nullptr},
  };
  MHD_Daemon* daemon = nullptr;
  if (tls) {
    daemon = MHD_start_daemon(flags | MHD_USE_TLS | MHD_ALLOW_SUSPEND_RESUME, 0, nullptr, nullptr, handler, this,
                              MHD_OPTION_HTTPS_MEM_CERT, certificate_.c_str(), MHD_OPTION_HTTPS_MEM_KEY, key_.c_str(),
                              MHD_OPTION_ARRAY, common, MHD_OPTION_END);
  } else {
    daemon = MHD_start_daemon(flags, 0, nullptr, nullptr, handler, this, MHD_OPTION_ARRAY, common, MHD_OPTION_END);
  }
  if (!daemon)
    throw std::runtime_error(std::string("cannot listen for ") + (tls ? "HTTPS" : "the probe") + " on " +
                             config_.bindAddress + ":" + std::to_string(port));
  return daemon;
}

void PlatformHttpServer::start() {
  // TLS writes to a client that has gone away raise SIGPIPE, whose default ends the process:
  // a disconnecting client must only end its own request.
  std::signal(SIGPIPE, SIG_IGN);
  raiseOpenFileLimit();
  const auto allowed = std::chrono::seconds(config_.headerSeconds);
  apiDeadlines_ = std::make_unique<HeaderDeadlines>(allowed, "HTTPS");
  siteDeadlines_ = std::make_unique<HeaderDeadlines>(allowed, "probe");
  threads_ = std::make_unique<RequestThreads>(static_cast<std::size_t>(std::max(2, config_.threads)));
  api_ = listen(true, config_.httpsPort, *apiDeadlines_);
  try {
    site_ = listen(false, config_.probePort, *siteDeadlines_);
  } catch (...) {
    stop();
    throw;
  }
  httpsPort_ = MHD_get_daemon_info(api_, MHD_DAEMON_INFO_BIND_PORT)->port;
  probePort_ = MHD_get_daemon_info(site_, MHD_DAEMON_INFO_BIND_PORT)->port;
  ServerLog::write("listening: https://" + config_.bindAddress + ":" + std::to_string(httpsPort_) +
                   std::string(SiteEndpoints::API_PATH) + ", probe http://" + config_.bindAddress + ":" +
                   std::to_string(probePort_) + "/");
}

void PlatformHttpServer::stop() {
  // The requests in progress are answered first: the library may only stop once none of its
  // connections is set aside.
  if (threads_) threads_->shutdown();
  if (api_) MHD_stop_daemon(api_);
  if (site_) MHD_stop_daemon(site_);
  api_ = nullptr;
  site_ = nullptr;
  apiDeadlines_.reset();
  siteDeadlines_.reset();
}

}  // namespace vum::server
