#pragma once

#include <array>
#include <string_view>

namespace Qerto::Framework::Localization {

// The message keys the platform server sends in `m`, and the sheet in which the client looks
// each one up. The server answers with exactly these keys; the language files hold a text for
// every key under its sheet. The operation tells which reply a key belongs to, and the code is
// the result code the server sends with it. One of the wire records (platform_types) the server
// shares; the namespace is that of the language tables, whose sheets hold the texts.
namespace ServerMessageKeys {

enum class Operation {
  Login,
  DeleteUser,
  Registration,
  RecoverBegin,
  RecoverEnd,
  PasswordReset,
  Catalog,
  Recommendations,
  Trophies,
  VersionCheck,
  LoadGame,
  ReportSessions,
};

struct ServerMessage {
  Operation operation;
  int code;  // 0 where the reply's `s` has no result-code enumeration
  std::string_view key;
  // Where the client looks the key up; empty when the client does not show it.
  std::string_view sheet;
};

inline constexpr std::string_view LOGIN_OK = "LOGIN_OK";
inline constexpr std::string_view DELETE_USER_OK = "DELETE_USER_OK";
inline constexpr std::string_view REGISTER_OK = "REGISTER_OK";
inline constexpr std::string_view RECOVER_USER_FOUND = "RECOVER_USER_FOUND";
inline constexpr std::string_view RECOVER_ANSWER_OK = "RECOVER_ANSWER_OK";
inline constexpr std::string_view PASSWORD_RESET_OK = "PASSWORD_RESET_OK";
inline constexpr std::string_view ERROR_WRONG_USER_PASSWORD = "ERROR_WRONG_USER_PASSWORD";
inline constexpr std::string_view ERROR_BLOCKED_USER = "ERROR_BLOCKED_USER";
inline constexpr std::string_view ERROR_INCOMPLETE_URL = "ERROR_INCOMPLETE_URL";
inline constexpr std::string_view ERROR_NOT_ENOUGH_DATA = "ERROR_NOT_ENOUGH_DATA";
inline constexpr std::string_view ERROR_USER_ALREADY_EXISTS = "ERROR_USER_ALREADY_EXISTS";
inline constexpr std::string_view ERROR_NO_MATCHING_PASSWORDS = "ERROR_NO_MATCHING_PASSWORDS";
inline constexpr std::string_view ERROR_PRIVACY_NOT_ACCEPTED = "ERROR_PRIVACY_NOT_ACCEPTED";
inline constexpr std::string_view ERROR_CAPTURING = "ERROR_CAPTURING";
inline constexpr std::string_view ERROR_MISSING_USER = "ERROR_MISSING_USER";
inline constexpr std::string_view ERROR_MISSING_DATA = "ERROR_MISSING_DATA";
inline constexpr std::string_view ERROR_NO_TYPE_QUESTION = "ERROR_NO_TYPE_QUESTION";
inline constexpr std::string_view ERROR_MISSING_PARAMETERS = "ERROR_MISSING_PARAMETERS";
inline constexpr std::string_view ERROR_NON_EXISTING_USER = "ERROR_NON_EXISTING_USER";
inline constexpr std::string_view ERROR_WRONG_ANSWER = "ERROR_WRONG_ANSWER";
inline constexpr std::string_view ERROR_RESET_NOT_ALLOWED = "ERROR_RESET_NOT_ALLOWED";
inline constexpr std::string_view CATALOG_OK = "CATALOG_OK";
inline constexpr std::string_view RECOMMENDATIONS_OK = "RECOMMENDATIONS_OK";
inline constexpr std::string_view TROPHIES_OK = "TROPHIES_OK";
inline constexpr std::string_view GAME_LOADED = "GAME_LOADED";
inline constexpr std::string_view ERROR_NO_GAME_DATA = "ERROR_NO_GAME_DATA";
inline constexpr std::string_view SESSIONS_REPORTED = "SESSIONS_REPORTED";
// A request about a player's data without a credential of that player.
inline constexpr std::string_view ERROR_PLAYER_CREDENTIAL = "ERROR_PLAYER_CREDENTIAL";
inline constexpr std::string_view NEW_VERSION_AVAILABLE = "NEW_VERSION_AVAILABLE";
// The client compares this one literally: it means the installed version is current.
inline constexpr std::string_view NO_NEW_VERSION = "No hay version nueva";

inline constexpr std::string_view LOGIN_SHEET = "LOGIN_PANEL";
inline constexpr std::string_view DELETE_SHEET = "DELETE_USER_PANEL";
inline constexpr std::string_view REGISTER_SHEET = "REGISTER_PANEL";
inline constexpr std::string_view RECOVERY_SHEET = "PASSWORD_RESET_PANEL";

// The recovery start's `m` is shown as it comes; its keys still have texts in the recovery sheet.
inline constexpr std::array ALL = {
    ServerMessage{Operation::Login, 200, LOGIN_OK, LOGIN_SHEET},
    ServerMessage{Operation::Login, 201, ERROR_BLOCKED_USER, LOGIN_SHEET},
    ServerMessage{Operation::Login, 202, ERROR_INCOMPLETE_URL, LOGIN_SHEET},
    ServerMessage{Operation::Login, 203, ERROR_NOT_ENOUGH_DATA, LOGIN_SHEET},
    ServerMessage{Operation::Login, 203, ERROR_WRONG_USER_PASSWORD, LOGIN_SHEET},

    ServerMessage{Operation::DeleteUser, 200, DELETE_USER_OK, DELETE_SHEET},
    ServerMessage{Operation::DeleteUser, 201, ERROR_BLOCKED_USER, DELETE_SHEET},
    ServerMessage{Operation::DeleteUser, 202, ERROR_INCOMPLETE_URL, DELETE_SHEET},
    ServerMessage{Operation::DeleteUser, 203, ERROR_NOT_ENOUGH_DATA, DELETE_SHEET},
    ServerMessage{Operation::DeleteUser, 203, ERROR_WRONG_USER_PASSWORD, DELETE_SHEET},

    ServerMessage{Operation::Registration, 300, REGISTER_OK, REGISTER_SHEET},
    ServerMessage{Operation::Registration, 301, ERROR_USER_ALREADY_EXISTS, REGISTER_SHEET},
    ServerMessage{Operation::Registration, 302, ERROR_NO_MATCHING_PASSWORDS, REGISTER_SHEET},
    ServerMessage{Operation::Registration, 303, ERROR_NOT_ENOUGH_DATA, REGISTER_SHEET},
    ServerMessage{Operation::Registration, 303, ERROR_PRIVACY_NOT_ACCEPTED, REGISTER_SHEET},
    ServerMessage{Operation::Registration, 304, ERROR_CAPTURING, REGISTER_SHEET},

    ServerMessage{Operation::RecoverBegin, 800, RECOVER_USER_FOUND, RECOVERY_SHEET},
    ServerMessage{Operation::RecoverBegin, 801, ERROR_NOT_ENOUGH_DATA, RECOVERY_SHEET},
    ServerMessage{Operation::RecoverBegin, 802, ERROR_MISSING_USER, RECOVERY_SHEET},
    ServerMessage{Operation::RecoverBegin, 803, ERROR_MISSING_DATA, RECOVERY_SHEET},
    ServerMessage{Operation::RecoverBegin, 804, ERROR_NO_TYPE_QUESTION, RECOVERY_SHEET},
    ServerMessage{Operation::RecoverBegin, 805, ERROR_MISSING_PARAMETERS, RECOVERY_SHEET},
    ServerMessage{Operation::RecoverBegin, 806, ERROR_NON_EXISTING_USER, RECOVERY_SHEET},

    ServerMessage{Operation::RecoverEnd, 800, RECOVER_ANSWER_OK, RECOVERY_SHEET},
    ServerMessage{Operation::RecoverEnd, 801, ERROR_NOT_ENOUGH_DATA, RECOVERY_SHEET},
    ServerMessage{Operation::RecoverEnd, 805, ERROR_MISSING_PARAMETERS, RECOVERY_SHEET},
    ServerMessage{Operation::RecoverEnd, 806, ERROR_NON_EXISTING_USER, RECOVERY_SHEET},
    ServerMessage{Operation::RecoverEnd, 807, ERROR_WRONG_ANSWER, RECOVERY_SHEET},

    ServerMessage{Operation::PasswordReset, 900, PASSWORD_RESET_OK, RECOVERY_SHEET},
    ServerMessage{Operation::PasswordReset, 901, ERROR_MISSING_PARAMETERS, RECOVERY_SHEET},
    ServerMessage{Operation::PasswordReset, 901, ERROR_RESET_NOT_ALLOWED, RECOVERY_SHEET},
    ServerMessage{Operation::PasswordReset, 902, ERROR_NO_MATCHING_PASSWORDS, RECOVERY_SHEET},

    ServerMessage{Operation::Catalog, 400, CATALOG_OK, {}},
    ServerMessage{Operation::Catalog, 401, ERROR_INCOMPLETE_URL, {}},
    ServerMessage{Operation::Recommendations, 700, RECOMMENDATIONS_OK, {}},
    ServerMessage{Operation::Recommendations, 701, ERROR_INCOMPLETE_URL, {}},
    ServerMessage{Operation::Trophies, 0, TROPHIES_OK, {}},
    ServerMessage{Operation::Trophies, 0, ERROR_PLAYER_CREDENTIAL, {}},
    ServerMessage{Operation::VersionCheck, 0, NO_NEW_VERSION, {}},
    ServerMessage{Operation::VersionCheck, 0, NEW_VERSION_AVAILABLE, {}},
    ServerMessage{Operation::LoadGame, 0, GAME_LOADED, {}},
    ServerMessage{Operation::LoadGame, 0, ERROR_NO_GAME_DATA, {}},
    ServerMessage{Operation::LoadGame, 0, ERROR_PLAYER_CREDENTIAL, {}},
    ServerMessage{Operation::ReportSessions, 1000, SESSIONS_REPORTED, {}},
    ServerMessage{Operation::ReportSessions, 1001, ERROR_MISSING_PARAMETERS, {}},
    ServerMessage{Operation::ReportSessions, 1001, ERROR_PLAYER_CREDENTIAL, {}},
};

}  // namespace ServerMessageKeys
}  // namespace Qerto::Framework::Localization
