/*
 * Answers requests from one table of routes, each tying an endpoint to a handler and to the
 * replies for form fields that are missing or empty. The handle method walks the table in order,
 * matches path and method, picks between rows that share a path by a form value, checks the fields
 * and only then runs the handler, whose result becomes the reply. The statusOfPath method walks
 * the same table by path and method alone, so it needs no form. The table is built on first use
 * and shared by later calls.
 */
#include <functional>

#include "engine/json/Json.h"
#include "platform/ServerMessageKeys.h"
#include "platform/VumEndpoints.h"
#include "server/PlatformService.h"

namespace vum::server {

namespace Endpoints = Qerto::Framework::Managers::VumEndpoints;
namespace RouteKeys = Qerto::Framework::Localization::ServerMessageKeys;
using RouteTypes = PlatformService::Types;

namespace {

template <class E>
int resultOf(E e) {
  return static_cast<int>(e);
}

// The argument of a path with one (the text between the row's prefix and suffix), or whether the
// path is the row's own.
std::optional<std::string> matchPath(const Endpoints::Endpoint& row, const std::string& path) {
  // A row without a suffix matches its exact path only. The empty string returned then still
  // counts as a match, so callers must test the optional and not the text.
  if (row.pathSuffix.empty()) return path == row.path ? std::optional<std::string>("") : std::nullopt;
  // The size check demands at least one character between prefix and suffix, and keeps the two
  // from overlapping in a short path. With prefix "/a/" and suffix "/b", "/a/x/b" gives "x", while
  // "/a//b" is no match.
  if (path.size() <= row.path.size() + row.pathSuffix.size() || !path.starts_with(row.path) ||
      !path.ends_with(row.pathSuffix))
    return std::nullopt;
  return path.substr(row.path.size(), path.size() - row.path.size() - row.pathSuffix.size());
}

}  // namespace

struct PlatformService::Route {
  // The result code and message key an operation answers a form with a field missing or empty.
  struct Refusal {
    int s = 0;
    std::string_view m;
  };

  // Held by reference, as the message keys are held by view: what they refer to must outlive the
  // table, which lasts until the program ends.
  const Endpoints::Endpoint& endpoint;
  Refusal missing;
  Refusal empty;
  // Called by handle only once every field the endpoint lists is present and not empty.
  std::function<Reply(PlatformService&, const Call&)> answer;
  // Writes a refusal in the row's own record type, so it has the JSON shape declared for that row.
  std::function<std::string(const Refusal&)> refuse;
  // Where rows share a path (the two ends of recovery): the field value that picks this one.
  std::string_view pickField = {};
  // Compared only when pickField is set; a row without one takes any form.
  std::string_view pickValue = {};
};

namespace {

using Refusal = PlatformService::Route::Refusal;

template <class Record>
std::string refusalOf(const Refusal& refusal) {
  // Members not set below keep their defaults, so a refusal is still a whole record.
  Record reply;
  // Records without a result code belong to rows without fields, which refuse nothing.
  if constexpr (requires { reply.s; }) {
    reply.s = refusal.s;
    reply.m = std::string(refusal.m);
  }
  return engine::json::write(reply);
}

template <class Record>
PlatformService::Reply okReply(const Record& record) {
  return {200, engine::json::write(record)};
}

// Handlers that decide the status themselves.
PlatformService::Reply okReply(PlatformService::Reply reply) { return reply; }

// Preferred to the plain record overload as the more specialised template, so an empty optional
// becomes a 404 instead of being written as JSON.
template <class Record>
PlatformService::Reply okReply(const std::optional<Record>& record) {
  if (!record) return {404, ""};
  return okReply(*record);
}

// A row whose handler gives `Record` (or none, for 404).
template <class Record, class Run>
PlatformService::Route routeOf(const Endpoints::Endpoint& endpoint, Refusal missing, Refusal empty, Run run,
                               std::string_view pickField = {}, std::string_view pickValue = {}) {
  // The values follow the member order of Route. Record shapes only the refusals: a success is
  // written from whatever type run returns, through the okReply overload that fits it.
  return {endpoint,
          missing,
          empty,
          [run](PlatformService& service, const PlatformService::Call& call) { return okReply(run(service, call)); },
          refusalOf<Record>,
          pickField,
          pickValue};
}

}  // namespace

const std::vector<PlatformService::Route>& PlatformService::routes() {
  using S = PlatformService;
  using C = const Call&;
  // These refusals are copied into the table when it is first built. Later calls make the locals
  // again but leave the table as it was.
  const Refusal loginMissing{resultOf(RouteTypes::EUserSessionResult::IncompleteURL), RouteKeys::ERROR_INCOMPLETE_URL};
  const Refusal loginEmpty{resultOf(RouteTypes::EUserSessionResult::NotEnoughData), RouteKeys::ERROR_NOT_ENOUGH_DATA};
  const Refusal registration{resultOf(RouteTypes::EUserRegistrationResult::NotEnoughData),
                             RouteKeys::ERROR_NOT_ENOUGH_DATA};
  const Refusal recoveryMissing{resultOf(RouteTypes::ERecoverProcessResult::MissingParameters),
                                RouteKeys::ERROR_MISSING_PARAMETERS};
  // The start of recovery answers an empty field as a missing user, while both of its ends answer
  // one as not enough data.
  const Refusal recoveryNoUser{resultOf(RouteTypes::ERecoverProcessResult::MissingUser), RouteKeys::ERROR_MISSING_USER};
  const Refusal recoveryEmpty{resultOf(RouteTypes::ERecoverProcessResult::NotEnoughData),
                              RouteKeys::ERROR_NOT_ENOUGH_DATA};
  const Refusal reset{resultOf(RouteTypes::EResetPasswordResult::MissingParameters),
                      RouteKeys::ERROR_MISSING_PARAMETERS};
  const Refusal recommendations{resultOf(RouteTypes::ERecommendationsResult::IncompleteURL),
                                RouteKeys::ERROR_INCOMPLETE_URL};
  // These replies have no result code of their own: only the message key tells.
  const Refusal noCode{0, RouteKeys::ERROR_MISSING_PARAMETERS};
  const Refusal reports{resultOf(RouteTypes::EReportSessionsResult::MissingParameters),
                        RouteKeys::ERROR_MISSING_PARAMETERS};
  const Refusal none{};
  // A view of a literal, so the copies kept in the table stay valid after this function returns.
  constexpr std::string_view tq = "tq";

  // Initialised once, even when several threads arrive first together. Order matters only among
  // rows with the same path and method, where the first one the form fits gives the reply.
  static const std::vector<Route> table{
      routeOf<RouteTypes::UserLoginData>(Endpoints::USER_LOGIN, loginMissing, loginEmpty,
                                         [](S& s, C c) { return s.login(c.form); }),
      routeOf<RouteTypes::UserLoginData>(Endpoints::DELETE_USER, loginMissing, loginEmpty,
                                         [](S& s, C c) { return s.deleteUser(c.form); }),
      routeOf<RouteTypes::UserRegistrationData>(Endpoints::USER_REGISTRATION, registration, registration,
                                                [](S& s, C c) { return s.registerUser(c.form); }),
      routeOf<RouteTypes::RecoverProcessBeginData>(Endpoints::PASSWORD_RESET_START, recoveryMissing, recoveryNoUser,
                                                   [](S& s, C c) { return s.recoverBegin(c.form); }),
      routeOf<RouteTypes::RecoverProcessEndData>(
          Endpoints::PASSWORD_RESET_END_METHOD1, recoveryMissing, recoveryEmpty,
          [](S& s, C c) { return s.recoverEnd(c.form); }, tq, "1"),
      routeOf<RouteTypes::RecoverProcessEndData>(
          Endpoints::PASSWORD_RESET_END_METHOD2, recoveryMissing, recoveryEmpty,
          [](S& s, C c) { return s.recoverEnd(c.form); }, tq, "2"),
      routeOf<RouteTypes::PasswordResetData>(Endpoints::PASSWORD_RESET, reset, reset,
                                             [](S& s, C c) { return s.resetPassword(c.form, c.credential); }),
      routeOf<RouteTypes::SecurityCuestionData>(Endpoints::GET_SECURITY_QUESTIONS, none, none,
                                                [](S& s, C) { return s.questions(); }),
      routeOf<RouteTypes::TermsData>(Endpoints::GET_TERMS, none, none, [](S& s, C) { return s.terms(); }),
      routeOf<RouteTypes::PrivacyData>(Endpoints::GET_PRIVACY_POLICY, none, none, [](S& s, C) { return s.privacy(); }),
      routeOf<RouteTypes::AppData>(Endpoints::GET_APP_INFO, none, none,
                                   [](S& s, C c) { return s.appInfo(c.argument, c.site); }),
      routeOf<RouteTypes::RecommendationsOnlineData>(Endpoints::RECOMMENDATIONS, recommendations, recommendations,
                                                     [](S& s, C c) { return s.recommendations(c.form, c.site); }),
      routeOf<RouteTypes::TrophiesData>(Endpoints::TROPHIES, noCode, noCode, [](S& s, C c) { return s.trophies(c); }),
      routeOf<RouteTypes::GameVersionUpdateData>(Endpoints::VALIDATE_VERSION, noCode, noCode,
                                                 [](S& s, C c) { return s.validateVersion(c.form); }),
      routeOf<RouteTypes::GameData>(Endpoints::LOAD_GAME, noCode, noCode, [](S& s, C c) { return s.loadGame(c); }),
      routeOf<RouteTypes::ReportSessionsResultData>(Endpoints::REPORT_SESSIONS, reports, reports,
                                                    [](S& s, C c) { return s.reportSessions(c); }),
  };
  return table;
}

// Gives 0 when some row has this path and method, 405 when the path exists only under the other
// method, and 404 otherwise. Pick values and fields are not looked at, so handle may still refuse
// the form after a 0.
int PlatformService::statusOfPath(bool isPost, const std::string& path) {
  const auto method = isPost ? Endpoints::Method::POST : Endpoints::Method::GET;
  bool pathKnown = false;
  for (const auto& route : routes()) {
    if (!matchPath(route.endpoint, path)) continue;
    if (route.endpoint.method == method) return 0;
    // The search goes on, since a later row may have the same path under the wanted method.
    pathKnown = true;
  }
  return pathKnown ? 405 : 404;
}

PlatformService::Reply PlatformService::handle(bool isPost, const std::string& path, const FormFields& form,
                                               const std::string& site, const std::optional<std::string>& credential) {
  const auto method = isPost ? Endpoints::Method::POST : Endpoints::Method::GET;
  bool pathKnown = false;
  const Route* refusing = nullptr;
  for (const auto& route : routes()) {
    auto argument = matchPath(route.endpoint, path);
    if (!argument) continue;
    pathKnown = true;
    if (route.endpoint.method != method) continue;
    refusing = &route;
    // An absent field never equals the pick value. On the shared recovery path, "2" skips the
    // first row and reaches the second; "3" skips both, and the loop ends with refusing set to the
    // last of them.
    if (!route.pickField.empty() && form.get(route.pickField) != route.pickValue) continue;
    bool anyEmpty = false;
    for (auto field : route.endpoint.fields) {
      auto value = form.get(field);
      // A missing field ends the check at once, while an empty one is only noted, so missing wins
      // whatever the field order: an empty first field and an absent second one give the missing
      // reply.
      if (!value) return {200, route.refuse(route.missing)};
      anyEmpty = anyEmpty || value->empty();
    }
    // Refusals go out with status 200; the body alone tells them from a success.
    if (anyEmpty) return {200, route.refuse(route.empty)};
    return route.answer(*this, Call{form, std::move(*argument), site, credential});
  }
  // Rows of this path and method exist, but the form picks none of them.
  if (refusing) return {200, refusing->refuse(refusing->missing)};
  return {pathKnown ? 405 : 404, ""};
}

}  // namespace vum::server
