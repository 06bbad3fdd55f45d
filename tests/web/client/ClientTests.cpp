/*
 * Checks HTTP requests and file storage inside a browser page, printing a line per check. main
 * starts one task that awaits the cases in turn, and frame steps the world from the browser's
 * frame callback until that task ends or a minute has passed. The cases ask the server what it saw
 * through seen, and ask IndexedDB what it holds through stored, which polls a slot on Module that
 * JavaScript fills later. They share the failure count, the HTTP settings and that slot, so they
 * must not overlap.
 */
#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Task.h"
#include "engine/core/World.h"
#include "engine/net/HttpClient.h"
#include "engine/net/HttpRequest.h"
#include "engine/storage/Storage.h"
#include "platform/PlatformConfig.h"
#include "platform/VumComunications.h"

// The browser build's own backends in a real page: the page's fetch() behind HttpRequest, against
// the loopback stand-in of client_test.py (the page's origin), and files written into the page's
// IndexedDB by the app's pre.js. The cases run one after the other as frame tasks of a world that
// the browser's frames step; each check prints one line, and the last line is
// "client tests: N failed".

// clang-format off
// Reads what IndexedDB holds under a folder of /data ("KEY[ CONTENTS], ..." with long contents cut
// short), for vum_stored_text once vum_stored_ready.
EM_JS(void, vum_read_stored, (const char* folder), {
  const prefix = UTF8ToString(folder);
  Module.vumStored = null;
  const done = (text) => { Module.vumStored = text; };
  const open = indexedDB.open("/data");
  open.onerror = () => done("(no database)");
  open.onsuccess = () => {
    const db = open.result;
    try {
      // Throws when the database has no such store, which the catch turns into a text, so the
      // waiting task still gets an answer.
      const store = db.transaction(["FILE_DATA"], "readonly").objectStore("FILE_DATA");
      const all = store.getAll(IDBKeyRange.bound(prefix, prefix + "\uffff"));
      const keys = store.getAllKeys(IDBKeyRange.bound(prefix, prefix + "\uffff"));
      // Both reads belong to one transaction, so keys and values come from the same state and
      // match by index once it completes.
      store.transaction.oncomplete = () => {
        const lines = keys.result.map((key, i) => {
          const contents = all.result[i].contents;
          if (!contents) return key;
          const text = new TextDecoder().decode(contents);
          return key + " " + (text.length > 16 ? text.slice(0, 16) + "... (" + text.length + " bytes)" : text);
        });
        done(lines.join(", "));
        db.close();
      };
      store.transaction.onerror = () => done("(not read)");
    } catch (e) {
      done("(no store: " + e + ")");
      db.close();
    }
  };
});

// Tests for null and not for an empty text, since a folder with no keys gives "" and that is a
// finished answer.
EM_JS(int, vum_stored_ready, (void), { return Module.vumStored !== null ? 1 : 0; });

// Returns a malloc'd copy that the caller frees; the extra byte is for the terminating NUL. Call
// it only once vum_stored_ready gives 1, as before that there is no text to measure.
EM_JS(char*, vum_stored_text, (void), {
  const size = lengthBytesUTF8(Module.vumStored) + 1;
  const copy = _malloc(size);
  stringToUTF8(Module.vumStored, copy, size);
  return copy;
});

EM_JS(int, vum_data_saved, (void), { return Module.vumDataSaved() ? 1 : 0; });
// clang-format on

namespace {

using engine::net::HttpClient;
using engine::net::HttpRequest;
using engine::net::HttpSettings;
using engine::net::ReplyLimits;
using Qerto::Framework::Managers::PlatformConfig;
using Qerto::Framework::Managers::VumComunications;

// Set by main before the cases start; the requests put their paths straight after it.
std::string origin;
int failures = 0;

// Counts a failure and goes on, so one broken check does not hide the results of those after it.
void check(bool ok, const std::string& what) {
  std::printf("%s%s\n", ok ? "ok      " : "FAILED  ", what.c_str());
  if (!ok) ++failures;
}

// Adds nothing to Component: main needs a component in the world to start the task on.
class CaseRunner : public engine::Component {};

// The stand-in's record of the request with that id ("open" while it holds it, "closed" once
// the page dropped the connection, "asked" for a redirect's target, "none"), asked until it is
// the one wanted or the seconds are over.
engine::Task seen(std::string id, std::string want, double seconds, std::string* got) {
  // Wall-clock milliseconds, while the pause between two questions runs on the world's time.
  const double end = emscripten_get_now() + seconds * 1000;
  for (;;) {
    auto reply = HttpRequest::get(origin + "/seen?id=" + id);
    co_await reply;
    *got = reply->text();
    // The time is looked at after a reply, so the server is asked at least once. On running out,
    // got keeps the last answer and the caller's check reports it.
    if (*got == want || emscripten_get_now() > end) co_return;
    co_await engine::WaitSeconds{0.05};
  }
}

engine::Task replies() {
  auto echo = HttpRequest::get(origin + "/echo", {{"X-Probe", "abc"}});
  auto missing = HttpRequest::get(origin + "/missing");
  // A space, an ampersand and multi-byte UTF-8 are characters that the form encoding has to
  // escape.
  const engine::net::Form form{{"name", "Ana & Bea"}, {"pet", "caf\xc3\xa9 \xf0\x9f\x90\xb6"}};
  auto posted = HttpRequest::post(origin + "/form", form);
  // The three requests are created before the first wait, so they can run side by side.
  co_await echo;
  co_await missing;
  co_await posted;
  // The length 9 is given because the text holds a NUL; without it the expected string would stop
  // after "abc".
  check(!echo->failed() && echo->status() == 200 && echo->text() == std::string("abc\0\xff end", 9),
        "a reply keeps its status and every byte, and the request's own header reaches the server");
  check(missing->failed() && missing->status() == 404 && missing->error()->starts_with("HTTP 404") &&
            missing->text() == "missing",
        "a 404 fails the request and keeps the body the server sent (" + missing->error().value_or("") + ")");
  check(posted->text() == "application/x-www-form-urlencoded\n" + engine::net::encodeForm(form),
        "a form POST arrives as its encoded fields with their content type");
}

engine::Task caps() {
  struct Case {
    const char* what;
    int bytes;
    bool declared;
    bool kept;
  };
  // The cap is 1000 bytes: 1000 must pass and 1001 must fail. A declared length can be refused up
  // front, while a streamed reply has to be counted as it arrives.
  const Case cases[] = {
      {"a reply of exactly its cap, declared", 1000, true, true},
      {"a reply of exactly its cap, streamed", 1000, false, true},
      {"a reply that declares more than its cap", 1001, true, false},
      {"a streamed reply far past its cap", 400000, false, false},
  };
  std::vector<std::shared_ptr<HttpRequest>> requests;
  for (const auto& c : cases)
    requests.push_back(
        HttpRequest::get(origin + "/bytes?n=" + std::to_string(c.bytes) + "&declared=" + (c.declared ? "1" : "0"), {},
                         ReplyLimits{1000, "testCap"}));
  // requests was filled in the order of cases, so one index serves both.
  for (size_t i = 0; i < requests.size(); ++i) {
    co_await requests[i];
    const auto& r = *requests[i];
    const auto& c = cases[i];
    check(c.kept ? !r.failed() && r.text() == std::string(size_t(c.bytes), 'a')
                 : r.failed() && r.error() == "Reply longer than its cap of 1000 bytes (testCap)" && r.text().empty(),
          std::string(c.what) + (c.kept ? " is kept whole" : " fails at the cap, empty") + " (" +
              r.error().value_or("ok") + ")");
  }
}

engine::Task redirects() {
  auto manual = HttpRequest::get(origin + "/redirect?id=manual");
  auto followed = HttpRequest::getFollowingRedirects(origin + "/redirect?id=followed");
  co_await manual;
  co_await followed;
  check(!manual->failed() && manual->status() == 300 && manual->text().empty(),
        "a redirect answer to get() is the reply: status 300 (" + std::to_string(manual->status()) + "), no body");
  check(!followed->failed() && followed->status() == 200 && followed->text() == "target",
        "getFollowingRedirects follows a redirect to its target");
  std::string target;
  // Waits for something that must not happen: the full half second is used up when all is well,
  // and the answer is still "none".
  co_await seen("manual", "asked", 0.5, &target);
  check(target == "none", "nothing goes to the address a redirect names for get() (" + target + ")");
}

engine::Task abandoned() {
  auto released = HttpRequest::get(origin + "/hang?id=released");
  // A second holder of the same request, to see that release() ends it for holders other than the
  // caller as well.
  auto otherHolder = released;
  auto dropped = HttpRequest::get(origin + "/hang?id=dropped");
  std::string state;
  // Both requests must have reached the server first; otherwise a later "closed" could not be told
  // from a request that was never sent.
  co_await seen("released", "open", 3, &state);
  co_await seen("dropped", "open", 3, &state);
  // Counted while both are held open, so the release and the drop together must lower it by two.
  const size_t running = HttpClient::runningCount();
  released->release();
  check(otherHolder->isDone() && otherHolder->failed() && otherHolder->error() == "Request aborted" &&
            otherHolder->text().empty(),
        "every holder of a released request finds it done, failed and empty");
  // This was the only holder, so letting go is itself what ends the request.
  dropped.reset();
  check(HttpClient::runningCount() == running - 2, "a request whose last holder lets go stops running");
  co_await seen("released", "closed", 3, &state);
  check(state == "closed", "a released request's fetch is aborted: the server sees its connection close");
  co_await seen("dropped", "closed", 3, &state);
  check(state == "closed", "a dropped request's fetch is aborted: the server sees its connection close");
}

engine::Task timeLimit() {
  const HttpSettings saved = HttpClient::settings();
  HttpSettings shortened = saved;
  shortened.totalTimeoutSeconds = 1;
  // The one-second limit is in force only while the request is created. The test relies on the
  // request keeping the limit it was created under, and restores the settings before waiting so
  // that the later cases run with the usual ones.
  HttpClient::configure(shortened);
  auto request = HttpRequest::get(origin + "/hang?id=timeout");
  HttpClient::configure(saved);
  const double began = emscripten_get_now();
  co_await request;
  const double seconds = (emscripten_get_now() - began) / 1000;
  // The lower bound of 0.9 s shows that the limit ended it and not an early failure; the upper one
  // leaves room for slow frames.
  check(request->failed() && request->error() == "Timeout was reached" && seconds > 0.9 && seconds < 3,
        "a request past its time limit fails (" + request->error().value_or("ok") + " after " +
            std::to_string(seconds) + " s)");
  std::string state;
  co_await seen("timeout", "closed", 3, &state);
  check(state == "closed", "a timed-out fetch is aborted: the server sees its connection close");
}

engine::Task watchdog(const engine::World& world) {
  PlatformConfig config;
  config.developmentURL = origin;
  config.siteURL = origin;
  config.appToken = std::string(40, 'a');
  PlatformConfig::setCurrent(config);
  // Measured on the world's clock, which can fall behind the wall clock because frame steps at
  // most 0.25 s at a time.
  const double began = world.time().time();
  auto request = VumComunications::GET("/hang?id=watchdog");
  co_await request;
  const double seconds = world.time().time() - began;
  check(request->failed() && request->error() == "Request aborted" && seconds >= VumComunications::TIME_OUT &&
            seconds < VumComunications::TIME_OUT + 2,
        "the watchdog abandons a request the server never answers (after " + std::to_string(seconds) + " s of frames)");
  std::string state;
  co_await seen("watchdog", "closed", 3, &state);
  check(state == "closed", "the abandoned fetch is aborted: the server sees its connection close");
}

// Fills text with what IndexedDB holds under the folder. There is one result slot, so a second
// read must not start before this one is over.
engine::Task stored(std::string folder, std::string* text) {
  vum_read_stored(folder.c_str());
  co_await engine::WaitUntil{[] { return vum_stored_ready() != 0; }};
  char* copy = vum_stored_text();
  *text = copy;
  std::free(copy);
}

engine::Task files() {
  const std::string folder = "/data/client-tests";
  const std::string file = folder + "/saves.json";
  std::filesystem::create_directories(folder);
  const bool written = bool(engine::storage::writeFileAtomic(file, "first"));
  // Listed right after the write, so a temporary file left beside the target would show up as a
  // second name.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().string());
  check(written && engine::storage::readFile(file) == "first" && names == std::vector<std::string>{file},
        "a file is written whole and renamed into place, with no temporary file left");
  const auto saved = [] { return vum_data_saved() != 0; };
  // No co_await stands between the write and this check: the browser cannot finish the write-back
  // until the frame returns, so "not saved yet" is certain to be seen if it was started.
  check(!saved(), "the rename starts the write-back to IndexedDB at once");
  co_await engine::WaitUntil{saved};
  std::string text;
  co_await stored(folder, &text);
  // The folder has a key without contents, so the text is the bare folder, a comma, then the
  // file's path and "first".
  check(text == folder + ", " + file + " first", "IndexedDB then holds the file and nothing else: " + text);

  // A write-back of 4 MiB still runs a frame later, when the next rename comes: the write-back
  // after it carries that one.
  engine::storage::writeFileAtomic(file, std::string(size_t{4} << 20, 's'));
  co_await engine::NextFrame{};
  // Noted before the second write and required below; if the large write-back had already ended,
  // the case would not have tested an overlap.
  const bool running = !saved();
  engine::storage::writeFileAtomic(file, "third");
  co_await engine::WaitUntil{saved};
  co_await stored(folder, &text);
  check(running && text == folder + ", " + file + " third",
        "a write made during a write-back is carried by the next: " + text);

  engine::storage::removeFile(file);
  co_await engine::WaitUntil{saved};
  co_await stored(folder, &text);
  check(text == folder, "a removal reaches IndexedDB too: " + text);
}

// Waits for each case before starting the next. The world is held by reference for the whole run,
// so it has to outlive the task.
engine::Task all(const engine::World& world) {
  co_await replies();
  co_await caps();
  co_await redirects();
  co_await abandoned();
  co_await timeLimit();
  co_await watchdog(world);
  co_await files();
}

// What the frame callback needs from one call to the next; last and deadline are in milliseconds
// of emscripten_get_now.
struct Run {
  engine::World world;
  engine::TaskHandle cases;
  double last = 0;
  double deadline = 0;
};

void frame(void* arg) {
  auto& run = *static_cast<Run*>(arg);
  const double now = emscripten_get_now();
  // Milliseconds become seconds, held between 0.001 and 0.25: after a two-second stall the world
  // moves on by 0.25 s, and two calls at the same instant still move it forward.
  run.world.step(std::clamp((now - run.last) / 1000, 1e-3, 0.25));
  run.last = now;
  const bool late = now > run.deadline;
  if (!run.cases.isDone() && !late) return;
  // Recorded before the summary is printed, so the timeout is part of the failure count.
  if (late) check(false, "the cases end within a minute");
  std::printf("client tests: %d failed\n", failures);
  emscripten_cancel_main_loop();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::printf("client tests: no origin given\n");
    return 2;
  }
  origin = argv[1];
  // Never freed: the browser's frames step it for the page's lifetime.
  auto* run = new Run;
  engine::World::setCurrent(&run->world);
  auto& runner = run->world.create("ClientTests").addComponent<CaseRunner>();
  run->cases = runner.startTask(all(run->world));
  run->last = emscripten_get_now();
  run->deadline = run->last + 60000;
  // A rate of 0 lets the browser's own frame callback set the pace, and the last 0 makes the call
  // return, so main ends while the frames go on.
  emscripten_set_main_loop_arg(frame, run, 0, 0);
  return 0;
}
