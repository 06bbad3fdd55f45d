#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Task.h"
#include "engine/device/Device.h"
#include "framework/QertoMonoSingleton.h"
#include "framework/SimpleDelegate.h"
#include "platform/VumAppTypes.h"

namespace Qerto::Framework::Managers {

// The platform manager: brings the platform up (splash, connectivity, version check, choice of
// player or offline mode), knows the current player, and counts play sessions from
// initialization or resume to the next pause. It hosts every server request of the platform as a
// frame task on its own object, which survives scene loads.
//
// Its operations are grouped by feature across the files of the platform library: lifecycle and
// sessions (VumApp.cpp), the version check (VumAppVersion.cpp), game saves and reports
// (VumAppSaves.cpp), the account, catalog and recommendation requests (VumAppAccounts.cpp,
// VumAppCatalogs.cpp, VumAppRecommendations.cpp). Every request goes through VumRequestFlow; the
// panels of the features above are reached through the UI root.
class VumApp : public Qerto::Framework::Utils::QertoMonoSingleton<VumApp>, public VumAppTypes {
 public:
  template <class... A>
  using SimpleDelegate = Qerto::Framework::Delegates::SimpleDelegate<A...>;

  VumApp();

  // fields set in the scene
  int gameID = 0;
  bool debug = false;
  std::string icon;  // sprite name of the app's icon, shown by the update prompt

  // class state
  static inline std::shared_ptr<GameSessionData> currentGameSesion;
  static inline std::optional<std::vector<std::string>> gameInfoStrings;
  static inline bool internetAvailable = false;
  static constexpr const char* VERSION_INFO = "v3.1";

  // properties
  static std::shared_ptr<PlayerData> playerData();
  static std::string userName();
  static std::string userAvatar();
  static std::string userAge();
  static std::string OperativeSystem();
  static bool isInitialized() { return _isInitialized; }

  void Init() override;
  void Initialize(bool isInternetAvailable);
  void InternetConnectionOKDelegate();
  void InternetConnectionFailedDelegate();
  void StartUpdated();
  void OnLevelFinishedLoading(int scene, int mode);

  static void SetPlayerData(std::shared_ptr<PlayerData> playerData);
  static void SetGameInfo(const std::string& gameInfoString);
  static void StartGameSession(int gameID);
  static void EndGameSession();

  // Local time as "2019-03-07 09:05:00" (the year unpadded).
  static std::string DateTimeToPHPString(const engine::device::LocalDateTime& d);
  // Reads a date text back; none gives the earliest date. Throws std::invalid_argument for a text
  // that is not a date and time.
  static engine::device::LocalDateTime PHPStringToDateTime(const std::optional<std::string>& phpString);
  static std::string Now();

  // version check
  void CheckVersionInternetConnectionOKDelegate();
  void CheckVersionInternetConnectionFailedDelegate();
  void GameVersionUpdate(SimpleDelegate<GameVersionUpdateData> gameVersionUpdateDataDelegate);
  void DownloadVersionDelegate(GameVersionUpdateData loadedData);

  // game saves and the sessions report (VumAppSaves.cpp)
  using LoadGameDelegate = SimpleDelegate<std::optional<std::string>>;
  using ReportSessionsResultDelegate = SimpleDelegate<std::optional<ReportSessionsResultData>, int>;
  static void SaveGameData(const std::string& serializedGameData);
  // Delivers the save text (or none) to the callback, from the server or the local save.
  static void LoadGameData(LoadGameDelegate appGameLoadDelegate);
  // Starts the report task on this object; the handle tells when the task has ended.
  engine::TaskHandle ReportSessions(const std::string& serializedReportSessions,
                                    ReportSessionsResultDelegate reportSessionsResultDelegate, int dataSize);
  // `debug` of the manager in the scene, read without creating one.
  static bool isDebugOn();

  // account requests (VumAppAccounts.cpp): each posts one form and calls back once with
  // the reply record, or with none when no readable reply came
  using UserLoginDelegate = SimpleDelegate<std::optional<UserLoginData>>;
  using UserRegistrationDelegate = SimpleDelegate<std::optional<UserRegistrationData>>;
  using RecoverProcessBeginDelegate = SimpleDelegate<std::optional<RecoverProcessBeginData>>;
  using RecoverProcessEndDelegate = SimpleDelegate<std::optional<RecoverProcessEndData>>;
  using PasswordResetDelegate = SimpleDelegate<std::optional<PasswordResetData>>;
  void UserLogin(const std::string& userName, const std::string& password, UserLoginDelegate userSessionResultDelegate);
  void DeleteUser(const std::string& userName, const std::string& password,
                  UserLoginDelegate userSessionResultDelegate);
  void UserRegistration(const std::string& userName, const std::string& passwordA, const std::string& passwordB,
                        int questionIndex, const std::string& answer, int gender, const std::string& age,
                        bool acceptedPrivacyPolicy, UserRegistrationDelegate userRegistrationResultDelegate);
  void PasswordResetStart(const std::string& userName, RecoverProcessBeginDelegate passwordResetStartDelegate);
  void PasswordResetEndMethod1(const std::string& userName, int questionID, const std::string& answer,
                               RecoverProcessEndDelegate passwordResetEndDelegate);
  void PasswordResetEndMethod2(const std::string& userName, const std::string& answer1, const std::string& answer2,
                               const std::string& answer3, RecoverProcessEndDelegate passwordResetEndDelegate);
  void PasswordReset(const std::string& userID, const std::string& passwordA, const std::string& passwordB,
                     PasswordResetDelegate passwordResetDelegate);

  // catalog requests (VumAppCatalogs.cpp): the last readable reply is kept in VumCache
  // and stands in for the server when it cannot be reached
  using SecurityQuestionsDelegate = SimpleDelegate<std::optional<SecurityCuestionData>>;
  using TermsDelegate = SimpleDelegate<std::optional<TermsData>>;
  using PrivacyPolicyDelegate = SimpleDelegate<std::optional<PrivacyData>>;
  void GetSecurityQuestions(SecurityQuestionsDelegate securityQuestionDelegate);
  void GetTerms(TermsDelegate termsDelegate);
  void GetPrivacyPolicy(PrivacyPolicyDelegate privacyPolicyDelegate);

  // recommendations, trophies and app information (VumAppRecommendations.cpp)
  using AppInfoDelegate = SimpleDelegate<std::optional<AppData>>;
  void GetAppInfo(int appID, AppInfoDelegate getAppInfoDelegate);
  void GetGameRecommendationsOnline();
  void GetRecommendationsOffline();
  // Reading it has effects: it may show the online slots, scan the device and start a request.
  static bool RecommendationsAvailable();
  static void ShowRecommendations();
  static bool ishowingRecommendations();
  void getTrophies();
  static void ShowTrophies();
  static bool isShowingTrophies();

  // Writes a line to the on-screen debug console (and nothing else).
  static void DebugLine(const std::string& text);
  // Shows or hides the access icon of the UI root, when there is one.
  static void SetAccessIcon(bool enabled);

 protected:
  void onEnable() override;
  void onDisable() override;
  void onFirstActivation() override;
  void onAppPause(bool pauseStatus) override;

 private:
  engine::Task StartTask();
  engine::Task GameVersionUpdateTask(std::string so, int gameId, SimpleDelegate<GameVersionUpdateData> callback);
  void storeCurrentSession();
  engine::Task LoadGameTask(std::string playerId, int gameId, LoadGameDelegate appGameLoadDelegate);
  engine::Task GetAppInfoTask(int appID, AppInfoDelegate getAppInfoDelegate);
  engine::Task GetGameRecommendationsOnlineTask();
  engine::Task GetTrophiesTask(std::string gameId, std::string playerId);
  engine::Task ReportSessionsTask(std::string serializedReportSessions,
                                  ReportSessionsResultDelegate reportSessionsResultDelegate, int dataSize);

  static inline std::shared_ptr<PlayerData> _playerData;
  static inline bool _isInitialized = false;
  // The current session was ended and stored (by a pause); it is not stored again.
  static inline bool currentSessionStored_ = false;
  int sceneLoadedSubscription_ = 0;

  static const bool stateResetRegistered_;
};

}  // namespace Qerto::Framework::Managers
