#include <emscripten.h>

#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/net/HttpClientState.h"
#include "engine/net/HttpRequest.h"

// Transfers through the page's fetch(). A redirect is not followed for get() and post()
// (redirect: "manual": nothing goes to the address it names); a public fetch follows it but fails
// when it ends on plain http after an https start. The body is read as a stream and the transfer
// aborted as soon as it passes the cap. The JavaScript side keeps each transfer's state in a table
// that poll() reads once per frame: nothing calls into the app from a browser callback.
//
// clang-format off
EM_JS(int, vum_fetch_start, (const char* method, const char* url, const char* headerLines, const char* body,
                             int bodyLength, int follow, double maxBytes, double timeoutMs), {
  const table = Module.vumFetches || (Module.vumFetches = {next: 1, all: {}});
  const id = table.next++;
  const entry = {done: false, status: 0, statusText: "", error: null, overCap: false, chunks: [], length: 0};
  table.all[id] = entry;
  const controller = new AbortController();
  entry.controller = controller;
  const target = UTF8ToString(url);
  const headers = new Headers();
  const lines = UTF8ToString(headerLines).split("\n");
  for (let i = 0; i + 1 < lines.length; i += 2) headers.append(lines[i], lines[i + 1]);
  const init = {method: UTF8ToString(method), headers: headers, redirect: follow ? "follow" : "manual",
                signal: controller.signal, cache: "no-store", credentials: "omit"};
  if (bodyLength >= 0) init.body = HEAPU8.slice(body, body + bodyLength);
  const timer = setTimeout(() => { entry.timedOut = true; controller.abort(); }, timeoutMs);
  const overCap = () => { entry.overCap = true; entry.chunks = []; controller.abort(); };
  fetch(target, init).then(async (response) => {
    if (response.type === "opaqueredirect") { entry.status = 300; return; }
    if (follow && target.toLowerCase().startsWith("https:") && !response.url.toLowerCase().startsWith("https:"))
      throw new Error("Redirected from https to plain http: " + response.url);
    entry.status = response.status;
    entry.statusText = response.statusText;
    const declared = Number(response.headers.get("content-length"));
    if (declared > maxBytes) return overCap();
    if (!response.body) return;
    const reader = response.body.getReader();
    for (;;) {
      const part = await reader.read();
      if (part.done) break;
      entry.length += part.value.length;
      if (entry.length > maxBytes) return overCap();
      entry.chunks.push(part.value);
    }
  }).catch((e) => {
    if (!entry.overCap) entry.error = entry.timedOut ? "Timeout was reached" : String((e && e.message) || e);
  }).finally(() => { clearTimeout(timer); entry.done = true; });
  return id;
});

// 0 while running; 1 done; 2 done over the cap; 3 failed (the error is then the message).
EM_JS(int, vum_fetch_outcome, (int id), {
  const entry = Module.vumFetches.all[id];
  if (!entry || !entry.done) return 0;
  if (entry.overCap) return 2;
  return entry.error === null ? 1 : 3;
});

EM_JS(int, vum_fetch_status, (int id), { return Module.vumFetches.all[id].status; });

// A malloc'd UTF-8 copy of the status text or the error; the caller frees it.
EM_JS(char*, vum_fetch_text, (int id, int error), {
  const entry = Module.vumFetches.all[id];
  const text = error ? entry.error : entry.statusText;
  const size = lengthBytesUTF8(text) + 1;
  const copy = _malloc(size);
  stringToUTF8(text, copy, size);
  return copy;
});

EM_JS(int, vum_fetch_length, (int id), { return Module.vumFetches.all[id].length; });

EM_JS(void, vum_fetch_copy_body, (int id, char* into), {
  let at = into;
  for (const chunk of Module.vumFetches.all[id].chunks) { HEAPU8.set(chunk, at); at += chunk.length; }
});

EM_JS(void, vum_fetch_forget, (int id), {
  const entry = Module.vumFetches.all[id];
  if (!entry) return;
  if (!entry.done) entry.controller.abort();
  delete Module.vumFetches.all[id];
});
// clang-format on

namespace engine::net {

namespace {

std::string takeText(int id, bool error) {
  char* text = vum_fetch_text(id, error ? 1 : 0);
  std::string copy = text ? text : "";
  std::free(text);
  return copy;
}

}  // namespace

void HttpRequest::start(Method method, std::string body, const Headers& headers, bool followRedirects) {
  std::string lines;
  for (const auto& [name, value] : headers) lines += name + "\n" + value + "\n";
  if (method == Method::Post) {
    lines += "Content-Type\napplication/x-www-form-urlencoded\n";
    postBody_ = std::move(body);
  }
  const auto& settings = detail::state().settings;
  fetch_ = vum_fetch_start(method == Method::Post ? "POST" : "GET", url_.c_str(), lines.c_str(), postBody_.data(),
                           method == Method::Post ? static_cast<int>(postBody_.size()) : -1, followRedirects ? 1 : 0,
                           static_cast<double>(limits_.maxBodyBytes), settings.totalTimeoutSeconds * 1000.0);
  postBody_.clear();
  detail::state().running.insert(this);
  detail::ensureFrameHook();
}

void HttpRequest::collect() {
  const int id = fetch_;
  const int outcome = vum_fetch_outcome(id);
  if (outcome == 0) return;
  if (outcome == 2) {
    std::string message = overCapMessage();
    Log::warning(message + ": " + url_ + " failed");
    return fail(std::move(message));
  }
  if (outcome == 3) return fail(takeText(id, true));
  const long status = vum_fetch_status(id);
  const std::string statusText = takeText(id, false);
  try {
    body_.resize(static_cast<size_t>(vum_fetch_length(id)));
  } catch (const std::exception& e) {
    return fail(std::string("Could not keep the reply: ") + e.what());
  }
  vum_fetch_copy_body(id, body_.data());
  detach();
  status_ = status;
  if (status >= 400) error_ = "HTTP " + std::to_string(status) + (statusText.empty() ? "" : " " + statusText);
  done_ = true;
}

void HttpRequest::detach() {
  if (fetch_ != 0) {
    detail::state().running.erase(this);
    vum_fetch_forget(fetch_);
    fetch_ = 0;
  }
  postBody_.clear();
  postBody_.shrink_to_fit();
}

}  // namespace engine::net
