#pragma once

#include <optional>
#include <string>
#include <utility>

#include "engine/core/Task.h"
#include "engine/net/HttpRequest.h"
#include "framework/QertoSerialization.h"
#include "platform/VumComunications.h"
#include "platform/VumEndpoints.h"

namespace Qerto::Framework::Managers {

// The one way the platform manager talks to the server: send an endpoint's request (built from
// the VumEndpoints table), wait for it, read the reply as the operation's record by the
// operation's rule, and hand the outcome to the operation.
namespace VumRequestFlow {

// What counts as no record. An empty text is never a record, and a text that is not the record
// is none with its read error kept. A failed request (no connection, time-out, abandoned, a status
// of 400 or more) is none unread, except for the operations whose error statuses carry a record
// with a result code (the account requests) or that read whatever came (the app information).
struct ReadingRule {
  bool readsFailedReply = false;
};

inline constexpr ReadingRule FAILED_IS_NONE{false};
inline constexpr ReadingRule READS_FAILED_REPLY{true};

template <class R>
struct Reply {
  std::optional<R> record;
  bool failed = false;
  std::string text;  // the body as it came
  std::optional<std::string> readError;
};

// Starts the request (a GET or a form POST) with the app token and the watchdog; a POST about a
// player's data (playerId not empty) also with the player's credential, when the device has one.
VumComunications::RequestHandle Send(const VumEndpoints::Request& request, const std::string& playerId = {});

// Notes what a finished request tells about the app rather than the operation: a server that
// refuses the app's token refuses every request, which one error line says once.
void NoteOutcome(const engine::net::HttpRequest& request);

template <class R>
Reply<R> Read(const engine::net::HttpRequest& request, ReadingRule rule) {
  Reply<R> reply;
  reply.failed = request.failed();
  reply.text = request.text();
  if (reply.failed && !rule.readsFailedReply) return reply;
  try {
    reply.record = QertoSerialization::FromJson<R>(reply.text);
  } catch (const engine::json::ReadError& e) {
    reply.readError = e.what();
  }
  return reply;
}

// The frame task of one request: `then` gets the Reply<R> once, when the request is over. RunFor
// is that of a request about the data of the player `playerId`.
template <class R, class Then>
engine::Task RunFor(VumEndpoints::Request request, std::string playerId, ReadingRule rule, Then then) {
  auto handle = Send(request, playerId);
  co_await handle;
  NoteOutcome(*handle);
  then(Read<R>(*handle, rule));
}

template <class R, class Then>
engine::Task Run(VumEndpoints::Request request, ReadingRule rule, Then then) {
  return RunFor<R>(std::move(request), {}, rule, std::move(then));
}

}  // namespace VumRequestFlow

}  // namespace Qerto::Framework::Managers
