/*
 * Takes the app from launch to a counted play session and keeps that session's record across
 * pauses. StartTask waits for the splash and checks the connection; StartUpdated then shows the
 * active-session panel for a stored user, or checks again and leads to the log-in panel or an
 * offline start. Initialize opens a session, a pause ends and stores it, and a resume opens a new
 * one. The player, the session and its flags are static, so they outlive any one instance, and
 * currentSessionStored_ keeps a session from being stored twice.
 */
#include "platform/VumApp.h"

#include <cstdio>
#include <stdexcept>

#include "engine/canvas/Text.h"
#include "engine/core/Log.h"
#include "engine/core/StaticState.h"
#include "platform/VumAppPluginBridge.h"
#include "platform/VumAppSplash.h"
#include "platform/VumAppViews.h"
#include "platform/VumComunications.h"
#include "platform/VumDebug.h"
#include "platform/VumSaveCache.h"
#include "ui/PanelBase.h"
#include "ui/VumAppUI.h"

namespace Qerto::Framework::Managers {

using engine::device::Device;
using engine::device::LocalDateTime;
using engine::device::PlatformKind;
using Qerto::Framework::UI::PanelBase;
using Qerto::Framework::UI::VumAppUI;

// Static state would otherwise carry over a reset: a leftover _isInitialized, for example, would
// make StartTask stop early.
const bool VumApp::stateResetRegistered_ = [] {
  engine::StaticState::registerReset([] {
    currentGameSesion.reset();
    gameInfoStrings.reset();
    internetAvailable = false;
    _playerData.reset();
    _isInitialized = false;
    currentSessionStored_ = false;
  });
  return true;
}();

VumApp::VumApp() = default;

// properties -------------------------------------------------------------------------------------

std::shared_ptr<VumApp::PlayerData> VumApp::playerData() {
  // The default player is made on first use, so callers never get null. Its id "0" marks a player
  // who has not logged in, which Initialize and onAppPause test for. Setting a null player brings
  // the default back on the next call.
  if (!_playerData) _playerData = std::make_shared<PlayerData>("0", "Default");
  return _playerData;
}

std::string VumApp::userName() { return playerData()->username.value_or(""); }
std::string VumApp::userAvatar() { return playerData()->avatar.value_or(""); }
std::string VumApp::userAge() { return playerData()->edad.value_or(""); }

std::string VumApp::OperativeSystem() {
  switch (Device::platform()) {
    case PlatformKind::IPhone:
    case PlatformKind::IPad:
      return "ios";
    case PlatformKind::WindowsPlayer:
      return "windows";
    default:
      return "android";
  }
}

void VumApp::SetPlayerData(std::shared_ptr<PlayerData> player) { _playerData = std::move(player); }

// diagnostics ------------------------------------------------------------------------------------

void VumApp::DebugLine(const std::string& text) { VumDebug::Log(text); }

void VumApp::SetAccessIcon(bool enabled) {
  if (auto* ui = VumAppUI::Instance()) ui->SetAccessIconEnabled(enabled);
}

// lifecycle --------------------------------------------------------------------------------------

void VumApp::Init() {
  object().keepAcrossLoads();
  // Init runs again when the instance is looked up after it registered itself; a session that is
  // already being counted stays.
  if (!_isInitialized) currentGameSesion.reset();
}

void VumApp::onEnable() {
  sceneLoadedSubscription_ =
      world().sceneLoaded().subscribe(weak_from_this(), [this](int scene) { OnLevelFinishedLoading(scene, 0); });
}

void VumApp::onDisable() {
  world().sceneLoaded().unsubscribe(sceneLoadedSubscription_);
  // The id is cleared so that it no longer refers to a subscription that has ended.
  sceneLoadedSubscription_ = 0;
}

void VumApp::OnLevelFinishedLoading(int, int) {
  // A duplicate instance must not reorder itself; only the registered one moves behind its
  // siblings.
  if (!isRegisteredInstance()) return;
  object().setAsLastSibling();
}

void VumApp::onFirstActivation() { startTask(StartTask()); }

engine::Task VumApp::StartTask() {
  VumAppUI* ui = VumAppUI::Instance();
  if (auto* login = ui ? ui->loginPanel.as<VersionLabelView>() : nullptr) login->ShowVersion(VERSION_INFO);
  // The static flag shows that an earlier instance finished the start, so the splash wait and
  // connection check are not repeated.
  if (_isInitialized) {
    co_await engine::NextFrame{};
    co_return;
  }
  co_await engine::WaitSeconds{0.25};
  co_await engine::WaitUntil{[] {
    // The root is looked up again on each poll, so the wait does not depend on the pointer taken
    // before the delay.
    VumAppUI* root = VumAppUI::Instance();
    // A layout without a splash has nothing to wait for.
    return !root || !root->splashScreen || root->splashScreen->donePlaying;
  }};
  startTask(VumComunications::CheckInternetConnection(
      SimpleDelegate<>(this, &VumApp::CheckVersionInternetConnectionOKDelegate),
      SimpleDelegate<>(this, &VumApp::CheckVersionInternetConnectionFailedDelegate)));
}

void VumApp::StartUpdated() {
  std::optional<std::string> logged = VumAppPluginBridge::GetLoggedUserInfo();
  // A stored user skips the connection check, but only if there is a panel to show; otherwise the
  // start goes on as if nobody were logged in.
  if (logged && !logged->empty()) {
    VumAppUI* ui = VumAppUI::Instance();
    if (PanelBase* panel = ui ? ui->activeSessionPanel.panel() : nullptr) {
      panel->Show(0);
      return;
    }
    engine::Log::error("An active session is stored but the layout has no active-session panel");
  }
  startTask(
      VumComunications::CheckInternetConnection(SimpleDelegate<>(this, &VumApp::InternetConnectionOKDelegate),
                                                SimpleDelegate<>(this, &VumApp::InternetConnectionFailedDelegate)));
}

void VumApp::InternetConnectionOKDelegate() {
  DebugLine("Internet available, initialized in online mode");
  internetAvailable = true;
  VumAppUI* ui = VumAppUI::Instance();
  // With a log-in panel, no session starts here. Only the fallback below calls Initialize
  // directly.
  if (PanelBase* panel = ui ? ui->loginPanel.panel() : nullptr) {
    panel->Show(0);
    return;
  }
  engine::Log::error("The layout has no log-in panel; starting with the default player");
  Initialize(true);
}

void VumApp::InternetConnectionFailedDelegate() {
  if (debug) DebugLine("No Internet available, initialized in offline mode");
  internetAvailable = false;
  Initialize(false);
}

void VumApp::Initialize(bool isInternetAvailable) {
  internetAvailable = isInternetAvailable;
  // A session already running is ended and kept, as a pause would, so its play time is not lost.
  if (_isInitialized && currentGameSesion && !currentSessionStored_) storeCurrentSession();
  // The running session was stored above, before the claim and the flush, and before
  // StartGameSession replaces it. The default id "0" has no account to claim sessions for, so both
  // calls are skipped.
  const std::string id = playerData()->id.value_or("");
  if (id != "0") {
    VumSaveCache::ClaimDefaultUserSessions(id);
    VumSaveCache::FlushCache();
  }
  StartGameSession(gameID);
  _isInitialized = true;
}

// Needs a current session: EndGameSession returns quietly on null, but the next line dereferences
// it. The flag is set last, so it stays false if saving throws.
void VumApp::storeCurrentSession() {
  EndGameSession();
  VumSaveCache::SaveGameSession(*currentGameSesion);
  currentSessionStored_ = true;
}

void VumApp::onAppPause(bool pauseStatus) {
  if (!_isInitialized) return;
  // Only the registered manager counts sessions; a duplicate would store each one twice.
  if (!isRegisteredInstance()) return;
  if (debug) DebugLine(std::string("<color=cyan>Application pause ") + (pauseStatus ? "True" : "False") + "</color>");
  if (pauseStatus) {
    // A second pause without a resume between them finds the flag set and stores nothing more.
    if (!currentGameSesion || currentSessionStored_) return;
    storeCurrentSession();
  } else {
    if (!currentGameSesion) return;
    // The id is copied first because StartGameSession replaces the record it is read from. The new
    // session counts the same game, so time spent paused belongs to neither session.
    int id = currentGameSesion->game_id;
    if (playerData()->id.value_or("") != "0") VumSaveCache::FlushCache();
    StartGameSession(id);
  }
}

// sessions ---------------------------------------------------------------------------------------

void VumApp::StartGameSession(int id) {
  auto session = std::make_shared<GameSessionData>();
  session->game_id = id;
  session->player_id = playerData()->id;
  std::string now = Now();
  session->date_start = now;
  // Start and end are equal until EndGameSession runs, so an unfinished session has zero length.
  session->date_end = now;
  currentGameSesion = session;
  currentSessionStored_ = false;
  // An empty list rather than none: SetGameInfo drops its text while the optional is empty, that
  // is, before the first session.
  gameInfoStrings = std::vector<std::string>{};
  VumApp* app = Instance();
  if (app && app->debug) {
    DebugLine("Session started: " + now);
    DebugLine("Game ID: " + std::to_string(id));
    DebugLine("Player ID: " + playerData()->id.value_or(""));
  }
}

void VumApp::SetGameInfo(const std::string& gameInfoString) {
  if (!gameInfoStrings) return;
  gameInfoStrings->push_back(gameInfoString);
}

void VumApp::EndGameSession() {
  if (!currentGameSesion) return;
  GameSessionData& s = *currentGameSesion;
  // The fields are overwritten, not appended to, so ending the same session again only refreshes
  // them.
  s.game_info = gameInfoStrings.value_or(std::vector<std::string>{});
  s.user_agent = Device::operatingSystem();
  auto save = VumSaveCache::gameSaveData();
  s.game_data = save ? save->game_data : std::nullopt;
  s.date_end = Now();
  DebugLine("Session ended: " + *s.date_end);
}

// date text ----------------------------------------------------------------------------------------

std::string VumApp::DateTimeToPHPString(const LocalDateTime& d) {
  char buf[64];
  // Every part but the year is padded to two digits: year 5, month 3, day 9 at 7:04:02 gives
  // "5-03-09 07:04:02".
  std::snprintf(buf, sizeof buf, "%d-%02d-%02d %02d:%02d:%02d", d.year, d.month, d.day, d.hour, d.minute, d.second);
  return buf;
}

std::string VumApp::Now() { return DateTimeToPHPString(Device::localNow()); }

namespace {

// Century years are leap only when divisible by 400: 2000 is, 1900 is not.
bool isLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// The month must be 1 to 12, since it indexes the table; the caller tests that first.
int daysInMonth(int y, int m) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && isLeap(y) ? 29 : days[m - 1];
}

}  // namespace

LocalDateTime VumApp::PHPStringToDateTime(const std::optional<std::string>& text) {
  LocalDateTime d;
  if (!text) {
    // Absent text gives year 1 instead of an error; the other fields keep their defaults.
    d.year = 1;
    return d;
  }
  // Accepts "Y-M-D", "Y-M-D h:m", "Y-M-D h:m:s" with "-" or "/" between the date's parts and a
  // space or "T" before the time; surrounding spaces are ignored.
  const std::string& s = *text;
  int y = 0, mo = 0, day = 0, h = 0, mi = 0, sec = 0;
  char sep1 = 0, sep2 = 0, t = 0;
  int used = 0;
  size_t start = s.find_first_not_of(' ');
  if (start == std::string::npos)
    throw std::invalid_argument("String '" + s + "' was not recognized as a valid DateTime.");
  const char* p = s.c_str() + start;
  // %n is not counted in the result, so a full match gives 5. For "5-3-9 7:04" the date parts are
  // 5, 3 and 9, used is 5, and p moves on to the space. "5-3/9" fails because its separators
  // differ.
  int n = std::sscanf(p, "%d%c%d%c%d%n", &y, &sep1, &mo, &sep2, &day, &used);
  bool ok = n == 5 && sep1 == sep2 && (sep1 == '-' || sep1 == '/');
  p += ok ? used : 0;
  if (ok && *p != '\0' && *p != ' ') {
    ok = *p == 'T';
  }
  if (ok && (*p == ' ' || *p == 'T')) {
    while (*p == ' ' || *p == 'T') {
      // Remembers a "T" so that "5-3-9T" with no time is rejected, while "5-3-9" followed by
      // spaces is accepted.
      if (*p == 'T') t = 'T';
      ++p;
    }
    if (*p != '\0') {
      int used2 = 0;
      char c1 = 0;
      int m2 = std::sscanf(p, "%d%c%d%n", &h, &c1, &mi, &used2);
      ok = m2 == 3 && c1 == ':';
      p += ok ? used2 : 0;
      // Seconds are optional: "7:04" leaves sec at 0, but a colon after the minutes must be
      // followed by a number.
      if (ok && *p == ':') {
        int used3 = 0;
        ok = std::sscanf(p + 1, "%d%n", &sec, &used3) == 1;
        p += 1 + used3;
      }
    } else if (t == 'T') {
      ok = false;
    }
  }
  while (ok && *p == ' ') ++p;
  // Leftover text fails the whole parse, so "5-3-9 7:04 PM" is rejected rather than read as
  // morning.
  ok = ok && *p == '\0';
  // The order matters: the month's range is tested before daysInMonth uses it as an index. Signed
  // numbers that sscanf accepts, such as a month of -3, are also stopped here.
  ok = ok && y >= 1 && y <= 9999 && mo >= 1 && mo <= 12 && day >= 1 && day <= daysInMonth(y, mo) && h >= 0 && h <= 23 &&
       mi >= 0 && mi <= 59 && sec >= 0 && sec <= 59;
  if (!ok) throw std::invalid_argument("String '" + s + "' was not recognized as a valid DateTime.");
  d.year = y;
  d.month = mo;
  d.day = day;
  d.hour = h;
  d.minute = mi;
  d.second = sec;
  return d;
}

}  // namespace Qerto::Framework::Managers
