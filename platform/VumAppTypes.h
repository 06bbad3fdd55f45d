#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/json/JsonFwd.h"

namespace Qerto::Framework::Managers {

// The records of the platform's wire format and files, and the result codes of the server's
// replies. VumApp derives from this struct, so they are reached as VumApp::PlayerData,
// VumApp::EUserSessionResult ...
//
// Every field keeps the server's member name and its position: the field lists (VumAppTypes.cpp)
// are the JSON member order. Texts, lists and nested records may be none (written as null, left
// none when a member is missing); numbers default to 0. Lists of records hold optional elements
// because the server may send null inside a list.
struct VumAppTypes {
  template <class T>
  using RecordList = std::optional<std::vector<std::optional<T>>>;
  using Text = std::optional<std::string>;

  // result codes ---------------------------------------------------------------------------------

  enum class EUserSessionResult : int { Ok = 200, BlockedUser = 201, IncompleteURL = 202, NotEnoughData = 203 };
  enum class EUserRegistrationResult : int {
    Ok = 300,
    UserAlreadyExists = 301,
    NoMatchingPasswords = 302,
    NotEnoughData = 303,
    CapturingError = 304
  };
  enum class ECatalogResult : int { Ok = 400, IncompleteURL = 401 };
  enum class ERecommendationsResult : int { Ok = 700, IncompleteURL = 701 };
  enum class ERecoverProcessResult : int {
    Ok = 800,
    NotEnoughData = 801,
    MissingUser = 802,
    MissingData = 803,
    NoTypeQuestion = 804,
    MissingParameters = 805,
    NonExistingUser = 806,
    WrongAnswer = 807
  };
  enum class EResetPasswordResult : int { Ok = 900, MissingParameters = 901, NoMatchingPasswords = 902 };
  enum class EReportSessionsResult : int { Ok = 1000, MissingParameters = 1001 };

  // the player and the play session ------------------------------------------------------------

  // The player; id "0" is the default player. The password is never kept by the client: every
  // PlayerData the client writes carries it as an empty text, whatever was read.
  struct PlayerData {
    Text id;
    Text username;
    Text password;
    Text avatar;
    Text edad;
    Text status;

    PlayerData() = default;
    PlayerData(std::string id, std::string username) : id(std::move(id)), username(std::move(username)) {}

    VUM_RECORD_DECL(PlayerData)
  };

  // The reply of the game-save request and the content of the game save file.
  struct GameData {
    int s = 0;
    Text m;
    Text game_data;
    Text date_end;

    GameData() = default;
    GameData(std::optional<std::string> serializedGameData, std::optional<std::string> dateEnd)
        : s(0), m(std::string()), game_data(std::move(serializedGameData)), date_end(std::move(dateEnd)) {}

    VUM_RECORD_DECL(GameData)
  };

  // One play session.
  struct GameSessionData {
    Text player_id;
    int game_id = 0;
    std::optional<std::vector<std::string>> game_info;
    Text game_data;
    Text date_start;
    Text date_end;
    Text user_agent;

    GameData ToGameData() const { return GameData(game_data, date_end); }

    VUM_RECORD_DECL(GameSessionData)
  };

  // accounts -----------------------------------------------------------------------------------

  // The active-session text shared with the maker's other apps.
  struct LoggedUserData {
    std::optional<PlayerData> playerData;
    Text date_lastLogin;
    // The player's credential, so that an app taking the session over can report for the player.
    // Apps that do not know the member ignore it.
    Text credential;

    LoggedUserData() = default;
    LoggedUserData(PlayerData playerData, std::string date_lastLogin)
        : playerData(std::move(playerData)), date_lastLogin(std::move(date_lastLogin)) {}

    VUM_RECORD_DECL(LoggedUserData)
  };

  // Reply of log-in and of account deletion (s: EUserSessionResult).
  struct UserLoginData {
    int s = 0;
    Text m;
    std::optional<PlayerData> player_data;
    Text credential;  // proof of the player for requests about its data; none on failures
    VUM_RECORD_DECL(UserLoginData)
  };

  // Reply of registration (s: EUserRegistrationResult).
  struct UserRegistrationData {
    int s = 0;
    Text m;
    std::optional<PlayerData> player_data;
    Text credential;  // proof of the player for requests about its data; none on failures
    VUM_RECORD_DECL(UserRegistrationData)
  };

  // catalogs -----------------------------------------------------------------------------------

  struct TermsData {
    int s = 0;
    Text m;
    Text terms;
    Text terms_en;
    Text terms_fr;
    VUM_RECORD_DECL(TermsData)
  };

  struct PrivacyData {
    int s = 0;
    Text m;
    Text privacy;
    Text privacy_en;
    Text privacy_fr;
    VUM_RECORD_DECL(PrivacyData)
  };

  // A security question; status "1" means it is offered.
  struct QuestionData {
    Text id;
    Text question;
    Text status;
    VUM_RECORD_DECL(QuestionData)
  };

  // An answer option of password recovery; status "1" means it is offered.
  struct AnswerData {
    Text id;
    Text answer;
    Text status;
    VUM_RECORD_DECL(AnswerData)
  };

  struct SecurityCuestionData {
    int s = 0;
    Text m;
    RecordList<QuestionData> cat_question;
    VUM_RECORD_DECL(SecurityCuestionData)
  };

  // password recovery --------------------------------------------------------------------------

  struct RecoverProcessBeginData {
    int s = 0;
    Text m;
    RecordList<QuestionData> qs;
    RecordList<AnswerData> n1;
    RecordList<AnswerData> n2;
    RecordList<AnswerData> n3;
    RecordList<AnswerData> n4;
    RecordList<AnswerData> a1;
    RecordList<AnswerData> a2;
    RecordList<AnswerData> a3;
    int tq = 0;
    VUM_RECORD_DECL(RecoverProcessBeginData)
  };

  struct RecoverProcessEndData {
    int s = 0;
    Text m;
    std::optional<PlayerData> player_data;
    Text credential;  // proof of the player for requests about its data; none on failures
    VUM_RECORD_DECL(RecoverProcessEndData)
  };

  struct PasswordResetData {
    int s = 0;
    Text m;
    VUM_RECORD_DECL(PasswordResetData)
  };

  // apps, recommendations, versions, trophies --------------------------------------------------

  struct AppData {
    Text id;
    Text slug;
    Text title;
    Text brief;
    Text imagename;
    Text appstore;
    Text googleplay;
    Text windows_store;
    Text apk;
    Text icon;
    Text ios_version;
    Text android_version;
    Text windows_version;
    VUM_RECORD_DECL(AppData)
  };

  struct GameRecommendationsData {
    int s = 0;
    Text m;
    RecordList<AppData> list_recom;
    VUM_RECORD_DECL(GameRecommendationsData)
  };

  // One entry of the version reply: a store link and a version text per system.
  struct VersionData {
    Text appstore;
    Text ios_version;
    Text googleplay;
    Text android_version;
    Text windows_store;
    Text windows_version;
    VUM_RECORD_DECL(VersionData)
  };

  struct GameVersionUpdateData {
    int s = 0;
    Text m;
    RecordList<VersionData> version;
    VUM_RECORD_DECL(GameVersionUpdateData)
  };

  struct RecommendationsOnline {
    Text icon;
    Text id;
    Text imagename;
    Text link_descarga;
    Text mobile_icon;
    Text title;
    VUM_RECORD_DECL(RecommendationsOnline)
  };

  struct RecommendationsOnlineData {
    int s = 0;
    Text m;
    RecordList<RecommendationsOnline> list_recom;
    VUM_RECORD_DECL(RecommendationsOnlineData)
  };

  struct TrophiesData {
    int s = 0;
    Text m;
    int trophies = 0;
    VUM_RECORD_DECL(TrophiesData)
  };

  // sessions report ----------------------------------------------------------------------------

  // A batch of sessions, oldest first: the sessions cache file and the report's form field. A new
  // batch holds an empty list.
  struct ReportSessionsData {
    std::optional<std::vector<GameSessionData>> game_sessions = std::vector<GameSessionData>{};
    VUM_RECORD_DECL(ReportSessionsData)
  };

  struct ReportSessionsResultData {
    int s = 0;
    Text m;
    int processed = 0;
    int noprocessed = 0;
    int trophies = 0;
    VUM_RECORD_DECL(ReportSessionsResultData)
  };
};

}  // namespace Qerto::Framework::Managers
