/*
 * Runs one HTTP transfer on a libcurl easy handle, driven by the multi handle in the shared client
 * state. start() configures the handle and adds it; libcurl then calls onHeader() and onBody() as
 * data arrives, and they store what they get in the request. finish() turns the transfer's result
 * into an error or a status, and detach() gives up the handle, the header list and the post body.
 * libcurl holds raw pointers to the request and its buffers, so these must stay in place until
 * detach().
 */
#include <curl/curl.h>

#include <cctype>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/net/HttpClientState.h"
#include "engine/net/HttpRequest.h"

namespace engine::net {

namespace {

constexpr long MAX_REDIRECTS = 10;

// Zero and negative settings become 0, which libcurl takes as its own default rather than as "give
// up at once". 2.5 seconds gives 2500.
long milliseconds(double seconds) { return seconds > 0 ? std::lround(seconds * 1000.0) : 0; }

bool isHttps(const std::string& url) {
  static const std::string scheme = "https://";
  if (url.size() < scheme.size()) return false;
  for (size_t i = 0; i < scheme.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
  return true;
}

// Header lines arrive with their line end: "HTTP/1.1 404 Not Found\r\n" loses the last two
// characters. An HTTP/2 status line has no reason text and may end in a space, which goes as well.
std::string trimLineEnd(std::string line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n' || line.back() == ' ')) line.pop_back();
  return line;
}

}  // namespace

void HttpRequest::start(Method method, std::string body, const Headers& headers, bool followRedirects) {
  auto& st = detail::state();
  CURL* easy = curl_easy_init();
  if (!easy) return fail("Could not create the HTTP request");
  easy_ = easy;
  // libcurl writes its message straight into this buffer and expects CURL_ERROR_SIZE bytes, so it
  // is sized before its address is handed over and must not be reallocated during the transfer.
  curlError_.assign(CURL_ERROR_SIZE, '\0');

  curl_easy_setopt(easy, CURLOPT_URL, url_.c_str());
  // Lets code that gets a handle back from the multi interface find the request it belongs to.
  curl_easy_setopt(easy, CURLOPT_PRIVATE, this);
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, curlError_.data());
  // Keeps libcurl from using signals for its timeouts, which would affect the whole process.
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  if (followRedirects) {
    // An https address stays encrypted to the end; a plain one may move up to https.
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, isHttps(url_) ? "https" : "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    // An eleventh redirect ends the transfer with an error.
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, MAX_REDIRECTS);
  } else {
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
  }
  // Refuses a declared length over the cap before the body comes; onBody holds the rest to it.
  curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits_.maxBodyBytes));
  // Two separate checks: the certificate must chain to a trusted authority, and (with 2) it must
  // name the host being contacted.
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  // With no file configured, libcurl keeps the certificate store it was built with.
  if (!st.settings.caFile.empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, st.settings.caFile.c_str());
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, milliseconds(st.settings.connectTimeoutSeconds));
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, milliseconds(st.settings.totalTimeoutSeconds));
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &HttpRequest::onBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &HttpRequest::onHeader);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);

  curl_slist* list = nullptr;
  // curl_slist_append copies the string, so the temporary may go at the end of the statement.
  for (const auto& [name, value] : headers) list = curl_slist_append(list, (name + ": " + value).c_str());
  if (method == Method::Post) {
    // No "Expect: 100-continue" round trip before larger bodies.
    list = curl_slist_append(list, "Expect:");
    // CURLOPT_POSTFIELDS keeps the pointer and copies nothing, so the body moves into the member
    // first and stays there while the transfer runs. The explicit size lets it contain NUL bytes.
    postBody_ = std::move(body);
    curl_easy_setopt(easy, CURLOPT_POST, 1L);
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(postBody_.size()));
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, postBody_.data());
  } else {
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
  }
  // libcurl does not take over the list; it is kept here for detach() to free.
  headerList_ = list;
  if (list) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, list);

  CURLM* multi = static_cast<CURLM*>(st.multi);
  if (curl_multi_add_handle(multi, easy) != CURLM_OK) return fail("Could not start the HTTP request");
  // Entered only after the handle was added: detach() reads membership in this set as "the multi
  // handle has it".
  st.running.insert(this);
  detail::ensureFrameHook();
  int stillRunning = 0;
  // Gets the transfer going now instead of at the next frame. The callbacks may already run inside
  // this call.
  curl_multi_perform(multi, &stillRunning);
}

// Returning less than the bytes handed over makes libcurl end the transfer with an error.
size_t HttpRequest::onBody(char* data, size_t size, size_t count, void* self) {
  auto* request = static_cast<HttpRequest*>(self);
  const size_t length = size * count;
  // Written as a subtraction so that the sum cannot overflow; body_ never exceeds the cap, so it
  // cannot wrap either. With a cap of 100 and 90 bytes held, 10 more pass and 11 are refused.
  if (length > request->limits_.maxBodyBytes - request->body_.size()) {
    request->overCap_ = true;
    return 0;
  }
  // An exception must not travel through libcurl's C code, so it is kept as text for finish().
  try {
    request->body_.append(data, length);
  } catch (const std::exception& e) {
    request->callbackError_ = std::string("Could not keep the reply: ") + e.what();
    return 0;
  }
  return length;
}

size_t HttpRequest::onHeader(char* data, size_t size, size_t count, void* self) {
  auto* request = static_cast<HttpRequest*>(self);
  const size_t length = size * count;
  try {
    std::string line(data, length);
    // Each response (redirects, interim answers) begins with its status line; keep the last.
    if (line.rfind("HTTP/", 0) == 0) request->statusLine_ = trimLineEnd(std::move(line));
  } catch (const std::exception& e) {
    request->callbackError_ = std::string("Could not read the reply's headers: ") + e.what();
    return 0;
  }
  return length;
}

// The request's own flags are looked at before the result code, because a callback that refused
// data shows up there only as a general write error.
void HttpRequest::finish(int curlResult) {
  auto result = static_cast<CURLcode>(curlResult);
  if (overCap_ || result == CURLE_FILESIZE_EXCEEDED) {
    std::string message = overCapMessage();
    Log::warning(message + ": " + url_ + " failed");
    return fail(std::move(message));
  }
  if (callbackError_) return fail(*callbackError_);
  if (result != CURLE_OK) {
    // The buffer is libcurl's, of fixed size: the message ends at its first NUL.
    std::string detail = curlError_.substr(0, curlError_.find('\0'));
    return fail(detail.empty() ? curl_easy_strerror(result) : std::string(curl_easy_strerror(result)) + ": " + detail);
  }
  long status = 0;
  // Has to be read before detach(), which destroys the handle.
  curl_easy_getinfo(static_cast<CURL*>(easy_), CURLINFO_RESPONSE_CODE, &status);
  detach();
  status_ = status;
  // A status of 400 or more sets the error, but the body received stays available.
  if (status >= 400) error_ = statusLine_.empty() ? "HTTP " + std::to_string(status) : statusLine_;
  done_ = true;
}

// Can be called repeatedly, since each pointer is cleared once released. A handle has to leave the
// multi handle before its cleanup, and the header list is freed only when no handle uses it any
// more.
void HttpRequest::detach() {
  auto& st = detail::state();
  if (easy_) {
    CURL* easy = static_cast<CURL*>(easy_);
    if (st.running.erase(this)) curl_multi_remove_handle(static_cast<CURLM*>(st.multi), easy);
    curl_easy_cleanup(easy);
    easy_ = nullptr;
  }
  if (headerList_) {
    curl_slist_free_all(static_cast<curl_slist*>(headerList_));
    headerList_ = nullptr;
  }
  postBody_.clear();
  postBody_.shrink_to_fit();
}

}  // namespace engine::net
