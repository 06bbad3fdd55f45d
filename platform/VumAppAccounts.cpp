// The account operations of VumApp: log-in, deletion, registration, the two steps of password
// recovery and the new password. Each posts one form, reads the reply into its record and calls
// back once; the panels judge the result codes.
#include <memory>
#include <utility>

#include "engine/core/Log.h"
#include "framework/QertoSerialization.h"
#include "platform/PlayerCredentials.h"
#include "platform/VumApp.h"
#include "platform/VumAppPluginBridge.h"
#include "platform/VumEndpoints.h"
#include "platform/VumRequestFlow.h"

namespace Qerto::Framework::Managers {

namespace {

using Request = VumEndpoints::Request;
template <class R>
using ResultDelegate = Qerto::Framework::Delegates::SimpleDelegate<std::optional<R>>;
using PlayerData = VumApp::PlayerData;

// Every reply body is read, that of an error status too: an empty one (no answer, time-out) gives
// no record, one that is not the record is logged and gives none. Nothing of the text goes to the
// log (the reader's message quotes it), since a reply may echo what was sent. `handle` updates the
// manager's state before the callback, so the caller already sees that state.
// `playerId` names the player whose credential goes with the request (none when empty).
template <class R, class Handle>
engine::Task requestTask(Request request, ResultDelegate<R> callback, Handle handle, std::string playerId = {}) {
  return VumRequestFlow::RunFor<R>(std::move(request), std::move(playerId), VumRequestFlow::READS_FAILED_REPLY,
                                   [callback = std::move(callback), handle](VumRequestFlow::Reply<R> reply) {
                                     if (reply.readError) engine::Log::error("Wrong string coming from the server");
                                     handle(reply.record);
                                     if (callback) callback(reply.record);
                                   });
}

template <class R>
engine::Task requestTask(Request request, ResultDelegate<R> callback) {
  return requestTask<R>(std::move(request), std::move(callback), [](const std::optional<R>&) {});
}

bool hasId(const PlayerData& player) { return !player.id.value_or("").empty(); }

// The player as the client keeps it: without the password the server may have sent.
PlayerData withoutPassword(PlayerData player) {
  player.password = std::string();
  return player;
}

// The credential a successful reply carries, kept for its player.
template <class R>
void keepCredential(const std::optional<R>& reply, int ok) {
  if (!reply || reply->s != ok || !reply->player_data || !hasId(*reply->player_data) || !reply->credential) return;
  PlayerCredentials::Keep(*reply->player_data->id, *reply->credential);
}

// A successful log-in makes its player current and publishes it as the device's active session,
// with the player's credential so that another of the maker's apps confirming it can report.
void takeLoggedInPlayer(const std::optional<VumApp::UserLoginData>& reply) {
  if (!reply || reply->s != static_cast<int>(VumApp::EUserSessionResult::Ok)) return;
  if (!reply->player_data || !hasId(*reply->player_data)) return;
  keepCredential(reply, static_cast<int>(VumApp::EUserSessionResult::Ok));
  auto player = std::make_shared<PlayerData>(withoutPassword(*reply->player_data));
  VumApp::SetPlayerData(player);
  VumApp::LoggedUserData session(*player, VumApp::Now());
  session.credential = PlayerCredentials::Of(*player->id);
  VumAppPluginBridge::SetLoggedUserInfo(QertoSerialization::ToJson(session));
}

// Whether the player is the deleted account: the same id, or the same user name.
bool isDeleted(const PlayerData& player, const std::string& deletedId, const std::string& deletedName) {
  if (player.id.value_or("") == "0") return false;
  if (!deletedId.empty() && player.id.value_or("") == deletedId) return true;
  return !deletedName.empty() && player.username.value_or("") == deletedName;
}

// After a deletion the deleted account is neither the current player nor the active session.
void forgetDeletedPlayer(const std::optional<VumApp::UserLoginData>& reply, const std::string& userName) {
  if (!reply || reply->s != static_cast<int>(VumApp::EUserSessionResult::Ok)) return;
  const std::string deletedId = reply->player_data ? reply->player_data->id.value_or("") : "";
  if (isDeleted(*VumApp::playerData(), deletedId, userName)) {
    PlayerCredentials::Forget(VumApp::playerData()->id.value_or(""));
    VumApp::SetPlayerData(nullptr);
  }
  std::optional<std::string> stored = VumAppPluginBridge::GetLoggedUserInfo();
  if (!stored || stored->empty()) return;
  std::optional<VumApp::LoggedUserData> session;
  try {
    session = QertoSerialization::FromJson<VumApp::LoggedUserData>(*stored);
  } catch (const engine::json::ReadError&) {
    return;  // not a session of this platform's form: it names nobody
  }
  if (session && session->playerData && isDeleted(*session->playerData, deletedId, userName))
    VumAppPluginBridge::SetLoggedUserInfo("");
}

void keepRecoveredCredential(const std::optional<VumApp::RecoverProcessEndData>& reply) {
  keepCredential(reply, static_cast<int>(VumApp::ERecoverProcessResult::Ok));
}

}  // namespace

void VumApp::UserLogin(const std::string& userName, const std::string& password,
                       UserLoginDelegate userSessionResultDelegate) {
  startTask(requestTask<UserLoginData>(VumEndpoints::UserLogin(userName, password),
                                       std::move(userSessionResultDelegate), takeLoggedInPlayer));
}

void VumApp::DeleteUser(const std::string& userName, const std::string& password,
                        UserLoginDelegate userSessionResultDelegate) {
  startTask(requestTask<UserLoginData>(
      VumEndpoints::DeleteUser(userName, password), std::move(userSessionResultDelegate),
      [userName](const std::optional<UserLoginData>& reply) { forgetDeletedPlayer(reply, userName); }));
}

void VumApp::UserRegistration(const std::string& userName, const std::string& passwordA, const std::string& passwordB,
                              int questionIndex, const std::string& answer, int gender, const std::string& age,
                              bool acceptedPrivacyPolicy, UserRegistrationDelegate userRegistrationResultDelegate) {
  auto request = VumEndpoints::UserRegistration(userName, passwordA, passwordB, std::to_string(questionIndex), answer,
                                                std::to_string(gender), age, acceptedPrivacyPolicy);
  startTask(requestTask<UserRegistrationData>(std::move(request), std::move(userRegistrationResultDelegate),
                                              [](const std::optional<UserRegistrationData>& reply) {
                                                keepCredential(reply, static_cast<int>(EUserRegistrationResult::Ok));
                                              }));
}

void VumApp::PasswordResetStart(const std::string& userName, RecoverProcessBeginDelegate passwordResetStartDelegate) {
  startTask(requestTask<RecoverProcessBeginData>(VumEndpoints::PasswordResetStart(userName),
                                                 std::move(passwordResetStartDelegate)));
}

void VumApp::PasswordResetEndMethod1(const std::string& userName, int questionID, const std::string& answer,
                                     RecoverProcessEndDelegate passwordResetEndDelegate) {
  startTask(requestTask<RecoverProcessEndData>(
      VumEndpoints::PasswordResetEndMethod1(userName, std::to_string(questionID), answer),
      std::move(passwordResetEndDelegate), keepRecoveredCredential));
}

void VumApp::PasswordResetEndMethod2(const std::string& userName, const std::string& answer1,
                                     const std::string& answer2, const std::string& answer3,
                                     RecoverProcessEndDelegate passwordResetEndDelegate) {
  startTask(
      requestTask<RecoverProcessEndData>(VumEndpoints::PasswordResetEndMethod2(userName, answer1, answer2, answer3),
                                         std::move(passwordResetEndDelegate), keepRecoveredCredential));
}

void VumApp::PasswordReset(const std::string& userID, const std::string& passwordA, const std::string& passwordB,
                           PasswordResetDelegate passwordResetDelegate) {
  // With the recovery's credential: the server revokes all the player's others.
  startTask(requestTask<PasswordResetData>(
      VumEndpoints::PasswordReset(userID, passwordA, passwordB), std::move(passwordResetDelegate),
      [](const std::optional<PasswordResetData>&) {}, userID));
}

}  // namespace Qerto::Framework::Managers
