#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Qerto::Framework::Managers {

// The server's endpoints and the exact form of every request: the path below the base address
// and the form fields in the order they are sent. The client builds its requests with the
// functions below; the local platform server reads them with the same table.
namespace VumEndpoints {

// Path of the API below a server's origin; base addresses end with it.
inline constexpr std::string_view API_PATH = "/wsmobile/v1";
// Header carrying the app token on every API request (never on the connectivity probe).
inline constexpr std::string_view APP_TOKEN_HEADER = "X-vumvumvum-app-token";
// Header carrying the player's credential (from the log-in, registration or recovery reply) on
// every request about a player's data: sessions reports, save loads, trophies.
inline constexpr std::string_view PLAYER_CREDENTIAL_HEADER = "X-vumvumvum-player-credential";

// Ordered form fields, name to value; every value is text.
using FormFields = std::vector<std::pair<std::string, std::string>>;

enum class Method { GET, POST };

// One row of the endpoint table. An endpoint with an argument in its path (the app information)
// has a path prefix and suffix around the argument.
struct Endpoint {
  std::string_view name;  // the client operation that sends it
  Method method;
  std::string_view path;
  std::vector<std::string_view> fields;
  std::string_view pathSuffix = {};
};

struct Request {
  Method method;
  std::string path;
  FormFields form;
};

// The table, in the order of the operations. The two ends of password recovery share a path and
// differ in their fields ("tq" "1" or "2").
inline const Endpoint USER_LOGIN{"UserLogin", Method::POST, "/user/session", {"us", "ps"}};
inline const Endpoint DELETE_USER{"DeleteUser", Method::POST, "/user/delete", {"us", "ps"}};
inline const Endpoint USER_REGISTRATION{
    "UserRegistration", Method::POST, "/user/register", {"us", "psa", "psb", "qs", "aw", "gn", "ed", "pp"}};
inline const Endpoint PASSWORD_RESET_START{"PasswordResetStart", Method::POST, "/user/recover/begin", {"us"}};
inline const Endpoint PASSWORD_RESET_END_METHOD1{
    "PasswordResetEndMethod1", Method::POST, "/user/recover/end", {"us", "tq", "qs", "aw"}};
inline const Endpoint PASSWORD_RESET_END_METHOD2{
    "PasswordResetEndMethod2", Method::POST, "/user/recover/end", {"us", "tq", "a1", "a2", "a3"}};
inline const Endpoint PASSWORD_RESET{"PasswordReset", Method::POST, "/user/reset", {"pi", "psa", "psb"}};
inline const Endpoint GET_SECURITY_QUESTIONS{"GetSecurityQuestions", Method::GET, "/catalog/question", {}};
inline const Endpoint GET_TERMS{"GetTerms", Method::GET, "/catalog/terms", {}};
inline const Endpoint GET_PRIVACY_POLICY{"GetPrivacyPolicy", Method::GET, "/catalog/privacy", {}};
inline const Endpoint GET_APP_INFO{"GetAppInfo", Method::GET, "/appinfo/", {}, "/summary"};
inline const Endpoint RECOMMENDATIONS{"Recommendations", Method::POST, "/game/recomendations", {"so", "game_id"}};
inline const Endpoint TROPHIES{"Trophies", Method::POST, "/game/trophies", {"game_id", "player_id"}};
inline const Endpoint VALIDATE_VERSION{
    "ValidateVersion", Method::POST, "/game/validate_version", {"so", "game_id", "version"}};
inline const Endpoint LOAD_GAME{"LoadGame", Method::POST, "/game/loadgame", {"player_id", "game_id"}};
inline const Endpoint REPORT_SESSIONS{"ReportSessions", Method::POST, "/game/reportsessions", {"game_sessions"}};

inline const std::vector<const Endpoint*>& All() {
  static const std::vector<const Endpoint*> all{&USER_LOGIN,
                                                &DELETE_USER,
                                                &USER_REGISTRATION,
                                                &PASSWORD_RESET_START,
                                                &PASSWORD_RESET_END_METHOD1,
                                                &PASSWORD_RESET_END_METHOD2,
                                                &PASSWORD_RESET,
                                                &GET_SECURITY_QUESTIONS,
                                                &GET_TERMS,
                                                &GET_PRIVACY_POLICY,
                                                &GET_APP_INFO,
                                                &RECOMMENDATIONS,
                                                &TROPHIES,
                                                &VALIDATE_VERSION,
                                                &LOAD_GAME,
                                                &REPORT_SESSIONS};
  return all;
}

// Pairs the endpoint's field names with the values, in order.
inline Request make(const Endpoint& endpoint, std::vector<std::string> values, std::string path = {}) {
  if (values.size() != endpoint.fields.size())
    throw std::logic_error(std::string(endpoint.name) + ": wrong number of form fields");
  Request request{endpoint.method, path.empty() ? std::string(endpoint.path) : std::move(path), {}};
  request.form.reserve(values.size());
  for (size_t i = 0; i < values.size(); ++i)
    request.form.emplace_back(std::string(endpoint.fields[i]), std::move(values[i]));
  return request;
}

inline std::string boolText(bool value) { return value ? "True" : "False"; }

inline Request UserLogin(std::string us, std::string ps) { return make(USER_LOGIN, {std::move(us), std::move(ps)}); }
inline Request DeleteUser(std::string us, std::string ps) { return make(DELETE_USER, {std::move(us), std::move(ps)}); }
// qs: the chosen question's index as text; gn: the gender number; ed: the age text.
inline Request UserRegistration(std::string us, std::string psa, std::string psb, std::string qs, std::string aw,
                                std::string gn, std::string ed, bool pp) {
  return make(USER_REGISTRATION, {std::move(us), std::move(psa), std::move(psb), std::move(qs), std::move(aw),
                                  std::move(gn), std::move(ed), boolText(pp)});
}
inline Request PasswordResetStart(std::string us) { return make(PASSWORD_RESET_START, {std::move(us)}); }
inline Request PasswordResetEndMethod1(std::string us, std::string qs, std::string aw) {
  return make(PASSWORD_RESET_END_METHOD1, {std::move(us), "1", std::move(qs), std::move(aw)});
}
inline Request PasswordResetEndMethod2(std::string us, std::string a1, std::string a2, std::string a3) {
  return make(PASSWORD_RESET_END_METHOD2, {std::move(us), "2", std::move(a1), std::move(a2), std::move(a3)});
}
inline Request PasswordReset(std::string pi, std::string psa, std::string psb) {
  return make(PASSWORD_RESET, {std::move(pi), std::move(psa), std::move(psb)});
}
inline Request GetSecurityQuestions() { return make(GET_SECURITY_QUESTIONS, {}); }
inline Request GetTerms() { return make(GET_TERMS, {}); }
inline Request GetPrivacyPolicy() { return make(GET_PRIVACY_POLICY, {}); }
inline Request GetAppInfo(const std::string& appId) {
  return make(GET_APP_INFO, {}, std::string(GET_APP_INFO.path) + appId + std::string(GET_APP_INFO.pathSuffix));
}
inline Request Recommendations(std::string so, int game_id) {
  return make(RECOMMENDATIONS, {std::move(so), std::to_string(game_id)});
}
inline Request Trophies(int game_id, std::string player_id) {
  return make(TROPHIES, {std::to_string(game_id), std::move(player_id)});
}
inline Request ValidateVersion(std::string so, int game_id, std::string version) {
  return make(VALIDATE_VERSION, {std::move(so), std::to_string(game_id), std::move(version)});
}
inline Request LoadGame(std::string player_id, int game_id) {
  return make(LOAD_GAME, {std::move(player_id), std::to_string(game_id)});
}
// game_sessions: the JSON text of a ReportSessionsData.
inline Request ReportSessions(std::string game_sessions) { return make(REPORT_SESSIONS, {std::move(game_sessions)}); }

}  // namespace VumEndpoints

}  // namespace Qerto::Framework::Managers
