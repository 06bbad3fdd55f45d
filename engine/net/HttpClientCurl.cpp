#include <curl/curl.h>

#include <vector>

#include "engine/core/StaticState.h"
#include "engine/net/HttpClient.h"
#include "engine/net/HttpClientState.h"
#include "engine/net/HttpRequest.h"

namespace engine::net {

namespace detail {

namespace {
void resetState(ClientState& st) {
  // Copy first: aborting takes the request out of the set.
  std::vector<HttpRequest*> running(st.running.begin(), st.running.end());
  for (auto* r : running) r->release();
  st.settings = HttpSettings{};
}
}  // namespace

ClientState& state() {
  // Never destroyed: requests kept in class state may outlive every other static object.
  static ClientState* s = [] {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    auto* created = new ClientState;
    created->multi = curl_multi_init();
    StaticState::registerReset([created] { resetState(*created); });
    return created;
  }();
  return *s;
}

}  // namespace detail

void HttpClient::poll() {
  auto& st = detail::state();
  if (st.running.empty()) return;
  CURLM* multi = static_cast<CURLM*>(st.multi);
  int stillRunning = 0;
  curl_multi_perform(multi, &stillRunning);
  int left = 0;
  while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
    if (msg->msg != CURLMSG_DONE) continue;
    CURLcode result = msg->data.result;
    char* request = nullptr;
    curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &request);
    if (request) reinterpret_cast<HttpRequest*>(request)->finish(static_cast<int>(result));
  }
}

size_t HttpClient::runningCount() { return detail::state().running.size(); }

}  // namespace engine::net
