/*
 * Turns the platform's records into JSON and back. PlayerData has hand-written functions because
 * its password must not be written out as it was read; each other record is defined by one macro
 * line that lists its fields. Records that nest a player, such as LoggedUserData and the log-in
 * reply, rely on PlayerData's own functions for that part, so the password rule holds inside them
 * too. The aliases at the top let the functions and macro lines name the nested types directly.
 */
#include "platform/VumAppTypes.h"

#include "engine/json/Json.h"

namespace Qerto::Framework::Managers {

// The field lists of the records: the JSON member order.

using PlayerData = VumAppTypes::PlayerData;
using GameData = VumAppTypes::GameData;
using GameSessionData = VumAppTypes::GameSessionData;
using LoggedUserData = VumAppTypes::LoggedUserData;
using UserLoginData = VumAppTypes::UserLoginData;
using UserRegistrationData = VumAppTypes::UserRegistrationData;
using TermsData = VumAppTypes::TermsData;
using PrivacyData = VumAppTypes::PrivacyData;
using QuestionData = VumAppTypes::QuestionData;
using AnswerData = VumAppTypes::AnswerData;
using SecurityCuestionData = VumAppTypes::SecurityCuestionData;
using RecoverProcessBeginData = VumAppTypes::RecoverProcessBeginData;
using RecoverProcessEndData = VumAppTypes::RecoverProcessEndData;
using PasswordResetData = VumAppTypes::PasswordResetData;
using AppData = VumAppTypes::AppData;
using GameRecommendationsData = VumAppTypes::GameRecommendationsData;
using VersionData = VumAppTypes::VersionData;
using GameVersionUpdateData = VumAppTypes::GameVersionUpdateData;
using RecommendationsOnline = VumAppTypes::RecommendationsOnline;
using RecommendationsOnlineData = VumAppTypes::RecommendationsOnlineData;
using TrophiesData = VumAppTypes::TrophiesData;
using ReportSessionsData = VumAppTypes::ReportSessionsData;
using ReportSessionsResultData = VumAppTypes::ReportSessionsResultData;

// The password is written as an empty text, whatever was read.
void to_json(::engine::json::Value& v, const PlayerData& r) {
  // Starting from a new object drops anything v held before. For PlayerData("0", "Guest") the
  // result has id "0", username "Guest", an empty password, and null for avatar, edad and status.
  v = ::engine::json::Value::object();
  v["id"] = r.id;
  v["username"] = r.username;
  // A literal on purpose: writing r.password here would put it into every text and file that
  // contains a player. A player read back from such output has an empty password, not a missing
  // one.
  v["password"] = "";
  v["avatar"] = r.avatar;
  v["edad"] = r.edad;
  v["status"] = r.status;
}
// Unlike writing, reading takes the password as it comes, so a player in memory can hold one until
// it is written and read again.
void from_json(const ::engine::json::Value& v, PlayerData& r) {
  // Checked before r is touched, so a wrong kind of value leaves r as it was. A JSON null is
  // refused as well; where a player may be null, the optional around it has to deal with that
  // first.
  if (!v.is_object()) throw ::engine::json::ReadError("PlayerData is not an object");
  ::engine::json::readField(v, "id", r.id);
  ::engine::json::readField(v, "username", r.username);
  ::engine::json::readField(v, "password", r.password);
  ::engine::json::readField(v, "avatar", r.avatar);
  ::engine::json::readField(v, "edad", r.edad);
  ::engine::json::readField(v, "status", r.status);
}
// This form takes no field list, since the two functions above already name the fields. A field
// added to PlayerData must therefore be added to both by hand.
VUM_RECORD_DEF_TEXT(PlayerData)

VUM_RECORD_DEF(GameData, s, m, game_data, date_end)
VUM_RECORD_DEF(GameSessionData, player_id, game_id, game_info, game_data, date_start, date_end, user_agent)
VUM_RECORD_DEF(LoggedUserData, playerData, date_lastLogin, credential)
VUM_RECORD_DEF(UserLoginData, s, m, player_data, credential)
VUM_RECORD_DEF(UserRegistrationData, s, m, player_data, credential)
VUM_RECORD_DEF(TermsData, s, m, terms, terms_en, terms_fr)
VUM_RECORD_DEF(PrivacyData, s, m, privacy, privacy_en, privacy_fr)
VUM_RECORD_DEF(QuestionData, id, question, status)
VUM_RECORD_DEF(AnswerData, id, answer, status)
VUM_RECORD_DEF(SecurityCuestionData, s, m, cat_question)
VUM_RECORD_DEF(RecoverProcessBeginData, s, m, qs, n1, n2, n3, n4, a1, a2, a3, tq)
VUM_RECORD_DEF(RecoverProcessEndData, s, m, player_data, credential)
VUM_RECORD_DEF(PasswordResetData, s, m)
VUM_RECORD_DEF(AppData, id, slug, title, brief, imagename, appstore, googleplay, windows_store, apk, icon, ios_version,
               android_version, windows_version)
VUM_RECORD_DEF(GameRecommendationsData, s, m, list_recom)
VUM_RECORD_DEF(VersionData, appstore, ios_version, googleplay, android_version, windows_store, windows_version)
VUM_RECORD_DEF(GameVersionUpdateData, s, m, version)
VUM_RECORD_DEF(RecommendationsOnline, icon, id, imagename, link_descarga, mobile_icon, title)
VUM_RECORD_DEF(RecommendationsOnlineData, s, m, list_recom)
VUM_RECORD_DEF(TrophiesData, s, m, trophies)
VUM_RECORD_DEF(ReportSessionsData, game_sessions)
VUM_RECORD_DEF(ReportSessionsResultData, s, m, processed, noprocessed, trophies)

}  // namespace Qerto::Framework::Managers
