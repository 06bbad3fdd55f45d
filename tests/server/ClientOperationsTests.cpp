#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "accounts/RegisterPanel.h"
#include "engine/canvas/Button.h"
#include "engine/canvas/Graphic.h"
#include "engine/canvas/Text.h"
#include "engine/core/Log.h"
#include "engine/core/StaticState.h"
#include "engine/core/World.h"
#include "engine/device/Device.h"
#include "engine/json/Json.h"
#include "engine/storage/Storage.h"
#include "framework/QertoSerialization.h"
#include "localization/QertoLanguage.h"
#include "platform/PlatformConfig.h"
#include "platform/ServerMessageKeys.h"
#include "platform/VersionUpdatePanel.h"
#include "platform/VumApp.h"
#include "platform/VumAppPluginBridge.h"
#include "platform/VumCache.h"
#include "platform/VumSaveCache.h"
#include "recommendations/GameRecommendationsReceived.h"
#include "recommendations/TrophiesPanel.h"
#include "server/PlatformCatalog.h"
#include "server/PlayerCredential.h"
#include "server/SitePictures.h"
#include "tests/server/ServerFixture.h"
#include "tests/support/PlatformWorld.h"
#include "tests/support/WorldFixture.h"
#include "ui/VumAppUI.h"

namespace server_tests {
namespace {

using engine::device::Device;
using engine::device::PlatformKind;
using Qerto::Framework::Localization::QertoLanguage;
using Qerto::Framework::Managers::PlatformConfig;
using Qerto::Framework::Managers::VumApp;
using Qerto::Framework::Managers::VumCache;
using Qerto::Framework::Managers::VumSaveCache;
using Qerto::Framework::UI::GameRecommendationsReceived;
using Qerto::Framework::UI::TrophiesPanel;
using Qerto::Framework::UI::VersionUpdatePanel;
using Qerto::Framework::UI::VumAppUI;
namespace Keys = Qerto::Framework::Localization::ServerMessageKeys;
template <class R>
using Callback = Qerto::Framework::Delegates::SimpleDelegate<std::optional<R>>;

// What a panel judges in a reply: the code and the text it shows for the key.
struct Verdict {
  int s = -1;
  std::string m;
};
template <class R>
Verdict verdict(const std::optional<R>& r) {
  return r ? Verdict{r->s, r->m.value_or("")} : Verdict{};
}

// VumApp's own operations, sent by the client's whole stack (VumComunications, libcurl with the
// server's certificate as the only authority, the app token of the configuration) to a real
// server on loopback. The manager hosts the requests without running its start-up; the UI root
// carries what the replies land in: the trophies panel, the online recommendation slots and the
// update prompt. The recommendations' pictures come from the server's own site, as seeded.
class ClientOperations : public ServerTest {
 protected:
  void SetUp() override {
    ServerTest::SetUp();
    if (IsSkipped()) return;

    engine::StaticState::resetAll();
    log_ = std::make_unique<engine::LogCapture>();
    world_ = std::make_unique<engine::World>();
    engine::World::setCurrent(world_.get());
    engine::storage::DataFolder::setPath(clientData_.path());
    engine::storage::Resources::useDefaultRoot();
    VumAppPluginBridge::setSessionFile(clientData_ / "shared" / "active-session");
    Device::setSystemLanguage(engine::device::SystemLanguage::English);
    Device::setOpenMode(engine::device::OpenMode::Record);
    Device::setPlatform(PlatformKind::Android);

    useServer();

    app = &testing_support::addPlatformManager(*world_);

    auto& root = world_->create("UI");
    ui = &root.addComponent<VumAppUI>();
    ui->accessIcon = &world_->create("AccessIcon", &root);
    auto& trophiesObject = world_->create("TrophiesPanel", &root);
    trophies = &trophiesObject.addComponent<TrophiesPanel>();
    trophies->panelTrophies = &world_->create("Content", &trophiesObject);
    trophies->trophiesAmount =
        &world_->create("Amount", trophies->panelTrophies.get()).addComponent<engine::canvas::Text>();
    ui->trophiesPanel = trophies;
    auto& prompt = world_->create("VersionUpdatePanel", &root);
    ui->versionUpdatePanel = &prompt.addComponent<VersionUpdatePanel>();
    auto& slots = world_->create("Recommendations", &root);
    online = &slots.addComponent<GameRecommendationsReceived>();
    for (int i = 0; i < 3; ++i) {
      auto& o = world_->create("Online" + std::to_string(i), &slots);
      GameRecommendationsReceived::Game g;
      g.go = &o;
      g.name = &world_->create("Name", &o).addComponent<engine::canvas::Text>();
      g.image = &world_->create("Image", &o).addComponent<engine::canvas::Image>();
      g.button = &world_->create("Button", &o).addComponent<engine::canvas::Button>();
      online->game.push_back(g);
    }
    ui->gameRecommendationsReceived = online;
    world_->step(1.0 / 60.0);  // the panels hide themselves on their first frame
  }

  void TearDown() override {
    world_.reset();
    engine::World::setCurrent(nullptr);
    engine::StaticState::resetAll();
    log_.reset();
    ServerTest::TearDown();
  }

  // The client's settings for the running server (its ports change on every restart).
  void useServer() {
    PlatformConfig client;
    client.developmentURL = "https://localhost:" + std::to_string(server_->httpsPort()) + "/wsmobile/v1";
    client.productionURL = client.developmentURL;
    client.siteURL = "http://127.0.0.1:" + std::to_string(server_->probePort());
    client.appToken = TOKEN;
    client.gameID = 7;
    client.debug = true;
    client.caFile = config_.certPath().string();
    PlatformConfig::setCurrent(client);
  }

  // Frames paced to the wall clock, so the requests' 5 s frame-time watchdog means real seconds.
  bool runUntil(const std::function<bool()>& condition, double realSeconds = 20) {
    return testing_support::runPaced(*world_, condition, realSeconds);
  }

  // Starts an operation with a callback and runs frames until it was called; it must be called
  // exactly once.
  template <class R>
  std::optional<R> ask(const std::function<void(Callback<R>)>& start) {
    auto calls = std::make_shared<int>(0);
    auto record = std::make_shared<std::optional<R>>();
    start(Callback<R>([calls, record](std::optional<R> r) {
      ++*calls;
      *record = std::move(r);
    }));
    EXPECT_TRUE(runUntil([&] { return *calls > 0; })) << "no callback";
    world_->runFrames(3);
    EXPECT_EQ(*calls, 1) << "called back once";
    return *record;
  }

  std::optional<Types::UserLoginData> login(const std::string& user, const std::string& password) {
    return ask<Types::UserLoginData>([&](auto cb) { app->UserLogin(user, password, cb); });
  }
  std::optional<Types::UserLoginData> deleteUser(const std::string& user, const std::string& password) {
    return ask<Types::UserLoginData>([&](auto cb) { app->DeleteUser(user, password, cb); });
  }
  std::optional<Types::UserRegistrationData> registration(const std::string& user, const std::string& a,
                                                          const std::string& b, int question = 3,
                                                          const std::string& answer = "Toby", bool privacy = true,
                                                          const std::string& age = "7") {
    return ask<Types::UserRegistrationData>(
        [&](auto cb) { app->UserRegistration(user, a, b, question, answer, 1, age, privacy, cb); });
  }
  std::optional<Types::RecoverProcessBeginData> recoverBegin(const std::string& user) {
    return ask<Types::RecoverProcessBeginData>([&](auto cb) { app->PasswordResetStart(user, cb); });
  }
  std::optional<Types::RecoverProcessEndData> recoverEnd1(const std::string& user, int question,
                                                          const std::string& answer) {
    return ask<Types::RecoverProcessEndData>(
        [&](auto cb) { app->PasswordResetEndMethod1(user, question, answer, cb); });
  }
  std::optional<Types::PasswordResetData> reset(const std::string& id, const std::string& a, const std::string& b) {
    return ask<Types::PasswordResetData>([&](auto cb) { app->PasswordReset(id, a, b, cb); });
  }

  // The panel shows the text of the key from its sheet: the language files must have it.
  static void expectShownText(const Verdict& v, const std::string& sheet) {
    EXPECT_TRUE(QertoLanguage::Has(v.m, sheet)) << v.m << " has no text in " << sheet;
  }

  std::string currentPlayerId() const { return VumApp::playerData()->id.value_or(""); }

  testing_support::TempFolder clientData_;
  std::unique_ptr<engine::LogCapture> log_;
  std::unique_ptr<engine::World> world_;
  VumApp* app = nullptr;
  VumAppUI* ui = nullptr;
  TrophiesPanel* trophies = nullptr;
  GameRecommendationsReceived* online = nullptr;
};

// Registration, log-in and deletion one after the other, as a child and the panels meet them:
// every reply with the code the panel judges and a key that has a text in the panel's sheet,
// and the current player and the active session as the replies leave them. The user name and
// password hold form and SQL metacharacters and non-ASCII letters.
TEST_P(ClientOperations, AccountRepliesCarryThePanelsCodesKeysAndPlayer) {
  const std::string user = "ana o'brien; DROP TABLE accounts;--";
  const std::string password = "p&s=1 +%20ñ\"";
  struct Step {
    const char* what;
    std::function<Verdict()> run;
    int s;
    std::string_view m;
    std::string_view sheet;
  };
  const Step steps[] = {
      {"registration", [&] { return verdict(registration(user, password, password)); }, 300, Keys::REGISTER_OK,
       Keys::REGISTER_SHEET},
      {"same name again", [&] { return verdict(registration(user, "x", "x")); }, 301, Keys::ERROR_USER_ALREADY_EXISTS,
       Keys::REGISTER_SHEET},
      {"passwords differ", [&] { return verdict(registration("bea", "a1", "a2")); }, 302,
       Keys::ERROR_NO_MATCHING_PASSWORDS, Keys::REGISTER_SHEET},
      {"privacy not accepted", [&] { return verdict(registration("bea", "a1", "a1", 3, "Toby", false)); }, 303,
       Keys::ERROR_PRIVACY_NOT_ACCEPTED, Keys::REGISTER_SHEET},
      // Ages the registration panel takes as whole numbers without a warning.
      {"age with a sign", [&] { return verdict(registration("cai", "a1", "a1", 3, "Toby", true, "+5")); }, 300,
       Keys::REGISTER_OK, Keys::REGISTER_SHEET},
      {"age between blanks", [&] { return verdict(registration("dan", "a1", "a1", 3, "Toby", true, "\t9 ")); }, 300,
       Keys::REGISTER_OK, Keys::REGISTER_SHEET},
      {"age that is no number", [&] { return verdict(registration("eli", "a1", "a1", 3, "Toby", true, "nine")); }, 304,
       Keys::ERROR_CAPTURING, Keys::REGISTER_SHEET},
      {"no such question", [&] { return verdict(registration("bea", "a1", "a1", 9)); }, 304, Keys::ERROR_CAPTURING,
       Keys::REGISTER_SHEET},
      {"wrong password", [&] { return verdict(login(user, password + "x")); }, 203, Keys::ERROR_WRONG_USER_PASSWORD,
       Keys::LOGIN_SHEET},
      {"unknown user", [&] { return verdict(login("nobody", password)); }, 203, Keys::ERROR_WRONG_USER_PASSWORD,
       Keys::LOGIN_SHEET},
      {"empty fields", [&] { return verdict(login("", "")); }, 203, Keys::ERROR_NOT_ENOUGH_DATA, Keys::LOGIN_SHEET},
      {"log-in", [&] { return verdict(login(user, password)); }, 200, Keys::LOGIN_OK, Keys::LOGIN_SHEET},
      {"deletion with a wrong password", [&] { return verdict(deleteUser(user, "nope")); }, 203,
       Keys::ERROR_WRONG_USER_PASSWORD, Keys::DELETE_SHEET},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    Verdict v = step.run();
    EXPECT_EQ(v.s, step.s);
    EXPECT_EQ(v.m, step.m);
    expectShownText(v, std::string(step.sheet));
  }

  // After the log-in (and the failed deletion) the player is current and published without the
  // password.
  auto logged = login(user, password);
  ASSERT_TRUE(logged && logged->player_data && logged->player_data->id);
  const std::string id = *logged->player_data->id;
  EXPECT_EQ(currentPlayerId(), id);
  EXPECT_EQ(VumApp::userName(), user);
  auto session =
      QertoSerialization::FromJson<Types::LoggedUserData>(VumAppPluginBridge::GetLoggedUserInfo().value_or(""));
  ASSERT_TRUE(session && session->playerData);
  EXPECT_EQ(session->playerData->id, id);
  EXPECT_EQ(session->playerData->password.value_or(""), "");

  // A failed log-in leaves the current player as it was.
  EXPECT_EQ(verdict(login(user, "wrong")).s, 203);
  EXPECT_EQ(currentPlayerId(), id);

  Verdict deleted = verdict(deleteUser(user, password));
  EXPECT_EQ(deleted.s, 200);
  EXPECT_EQ(deleted.m, Keys::DELETE_USER_OK);
  expectShownText(deleted, std::string(Keys::DELETE_SHEET));
  EXPECT_EQ(currentPlayerId(), "0") << "the default player plays on";
  EXPECT_EQ(VumAppPluginBridge::GetLoggedUserInfo().value_or("?"), "") << "the active session is gone";
  EXPECT_EQ(verdict(login(user, password)).s, 203) << "the account is gone";
}

TEST_P(ClientOperations, RepeatedWrongPasswordsBlockTheLogInUntilTheLockExpires) {
  ASSERT_EQ(verdict(registration("kim", "right", "right")).s, 300);
  for (int i = 1; i < config_.maxFailedLogins; ++i) ASSERT_EQ(verdict(login("kim", "wrong")).s, 203) << i;
  Verdict blocked = verdict(login("kim", "wrong"));
  EXPECT_EQ(blocked.s, 201);
  EXPECT_EQ(blocked.m, Keys::ERROR_BLOCKED_USER);
  expectShownText(blocked, std::string(Keys::LOGIN_SHEET));
  EXPECT_EQ(verdict(login("kim", "right")).s, 201) << "blocked even with the right password";
  EXPECT_EQ(currentPlayerId(), "0");
  now_ += config_.lockoutSeconds + 1;
  EXPECT_EQ(verdict(login("kim", "right")).s, 200);
}

// Method 1 as the panel uses the start reply: it offers the questions of `qs` whose status is 1
// and, for the question at position p of `qs`, the answers of n(p+1) whose status is 1; it sends
// p + 1 and the chosen answer's text.
TEST_P(ClientOperations, RecoveryByOneQuestionThenANewPassword) {
  auto reg = registration("lia", "old-pw", "old-pw", 3, "Toby");
  ASSERT_TRUE(reg && reg->player_data && reg->player_data->id);
  const std::string id = *reg->player_data->id;

  // A new password without a passed recovery is refused.
  Verdict early = verdict(reset(id, "new-pw", "new-pw"));
  EXPECT_EQ(early.s, 901);
  expectShownText(early, std::string(Keys::RECOVERY_SHEET));

  auto begin = recoverBegin("lia");
  ASSERT_TRUE(begin);
  EXPECT_EQ(begin->s, 800);
  EXPECT_EQ(begin->m, Keys::RECOVER_USER_FOUND);
  EXPECT_EQ(begin->tq, 1);
  ASSERT_TRUE(begin->qs);
  ASSERT_EQ(begin->qs->size(), 4u);
  const Types::RecordList<Types::AnswerData>* lists[] = {&begin->n1, &begin->n2, &begin->n3, &begin->n4};
  std::vector<std::vector<std::string>> offered;
  for (std::size_t q = 0; q < 4; ++q) {
    ASSERT_TRUE((*begin->qs)[q]);
    EXPECT_EQ((*begin->qs)[q]->status, "1");
    ASSERT_TRUE(*lists[q]) << "question " << q + 1 << " has its answer list";
    auto& answers = offered.emplace_back();
    for (const auto& a : **lists[q])
      if (a && a->status == "1") answers.push_back(a->answer.value_or(""));
    EXPECT_GE(answers.size(), 2u);
  }
  EXPECT_EQ(std::count(offered[2].begin(), offered[2].end(), "Toby"), 1) << "the real answer is offered once";
  for (std::size_t q : {0u, 1u, 3u})
    EXPECT_EQ(std::count(offered[q].begin(), offered[q].end(), "Toby"), 0) << "question " << q + 1;

  struct Wrong {
    const char* what;
    std::string user;
    int question;
    std::string answer;
    int s;
    std::string_view m;
  };
  const Wrong wrong[] = {
      {"a decoy of the right question", "lia", 3, offered[2][offered[2][0] == "Toby" ? 1 : 0], 807,
       Keys::ERROR_WRONG_ANSWER},
      {"the right answer to another question", "lia", 2, "Toby", 807, Keys::ERROR_WRONG_ANSWER},
      {"another case", "lia", 3, "toby", 807, Keys::ERROR_WRONG_ANSWER},
      {"no such user", "nobody", 3, "Toby", 806, Keys::ERROR_NON_EXISTING_USER},
      {"no answer", "lia", 3, "", 801, Keys::ERROR_NOT_ENOUGH_DATA},
  };
  for (const auto& w : wrong) {
    SCOPED_TRACE(w.what);
    auto end = recoverEnd1(w.user, w.question, w.answer);
    Verdict v = verdict(end);
    EXPECT_EQ(v.s, w.s);
    EXPECT_EQ(v.m, w.m);
    expectShownText(v, std::string(Keys::RECOVERY_SHEET));
    EXPECT_FALSE(end && end->player_data && end->player_data->id) << "no account for a failed answer";
  }
  Verdict stillRefused = verdict(reset(id, "new-pw", "new-pw"));
  EXPECT_EQ(stillRefused.s, 901) << "wrong answers do not unlock the reset";

  auto end = recoverEnd1("lia", 3, "Toby");
  ASSERT_TRUE(end && end->player_data);
  EXPECT_EQ(end->s, 800);
  EXPECT_EQ(end->m, Keys::RECOVER_ANSWER_OK);
  EXPECT_EQ(end->player_data->id, id) << "the panel resets the password of this id";

  Verdict differ = verdict(reset(id, "new-pw", "new-pw2"));
  EXPECT_EQ(differ.s, 902);
  EXPECT_EQ(differ.m, Keys::ERROR_NO_MATCHING_PASSWORDS);
  Verdict done = verdict(reset(id, "new-pw", "new-pw"));
  EXPECT_EQ(done.s, 900);
  EXPECT_EQ(done.m, Keys::PASSWORD_RESET_OK);
  expectShownText(done, std::string(Keys::RECOVERY_SHEET));
  EXPECT_EQ(verdict(reset(id, "third", "third")).s, 901) << "one reset per passed recovery";
  EXPECT_EQ(verdict(login("lia", "old-pw")).s, 203);
  EXPECT_EQ(verdict(login("lia", "new-pw")).s, 200);

  // A passed recovery unlocks the reset for a limited time only.
  ASSERT_EQ(verdict(recoverEnd1("lia", 3, "Toby")).s, 800);
  now_ += config_.resetWindowSeconds + 1;
  EXPECT_EQ(verdict(reset(id, "late", "late")).s, 901);
}

// Method 2 as the panel uses the start reply: three lists offered whatever their status; it
// sends the `id` of the entry chosen in each.
TEST_P(ClientOperations, RecoveryByThreeAnswersThenANewPassword) {
  const std::string id = std::to_string(service_->addThreeAnswerAccount("teo", "old-pw", {"102", "203", "304"}));
  auto begin = recoverBegin("teo");
  ASSERT_TRUE(begin);
  EXPECT_EQ(begin->s, 800);
  EXPECT_EQ(begin->tq, 2);
  ASSERT_TRUE(begin->a1 && begin->a2 && begin->a3);
  // The ids of the entries whose text the child picks.
  auto pick = [](const Types::RecordList<Types::AnswerData>& list, const std::string& text) {
    for (const auto& a : *list)
      if (a && a->answer == text) return a->id.value_or("");
    ADD_FAILURE() << text << " is not offered";
    return std::string();
  };
  const std::string blue = pick(begin->a1, "Blue"), horse = pick(begin->a2, "Horse"), grape = pick(begin->a3, "Grape"),
                    red = pick(begin->a1, "Red");

  struct Case {
    const char* what;
    std::string a1, a2, a3;
    int s;
  };
  const Case cases[] = {
      {"one answer wrong", red, horse, grape, 807},
      {"answers in another order", horse, blue, grape, 807},
      {"an answer missing", blue, "", grape, 801},
      {"all right", blue, horse, grape, 800},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto end =
        ask<Types::RecoverProcessEndData>([&](auto cb) { app->PasswordResetEndMethod2("teo", c.a1, c.a2, c.a3, cb); });
    Verdict v = verdict(end);
    EXPECT_EQ(v.s, c.s);
    expectShownText(v, std::string(Keys::RECOVERY_SHEET));
    if (c.s == 800) {
      ASSERT_TRUE(end->player_data);
      EXPECT_EQ(end->player_data->id, id);
    }
  }
  EXPECT_EQ(verdict(reset(id, "new-pw", "new-pw")).s, 900);
  EXPECT_EQ(verdict(login("teo", "new-pw")).s, 200);
  EXPECT_EQ(currentPlayerId(), id);
}

// The three catalogs as the registration and terms panels read them, kept in the content cache,
// and served from that cache once the server is gone.
TEST_P(ClientOperations, CatalogsAreReadCachedAndServedOffline) {
  auto questions = ask<Types::SecurityCuestionData>([&](auto cb) { app->GetSecurityQuestions(cb); });
  ASSERT_TRUE(questions && questions->cat_question);
  EXPECT_EQ(questions->s, 400);
  ASSERT_EQ(questions->cat_question->size(), service_->catalog().questions.size());
  for (const auto& q : *questions->cat_question) EXPECT_TRUE(q && q->status == "1" && q->question);
  // The registration panel shows its own texts for the offered positions; the recovery shows the
  // server's text for the position the account was registered with: they must be one question.
  const auto& shown = world_->create("RegisterPanel").addComponent<Qerto::Framework::UI::RegisterPanel>().QuestionEn;
  ASSERT_GE(shown.size(), questions->cat_question->size());
  for (std::size_t i = 0; i < questions->cat_question->size(); ++i)
    EXPECT_EQ((*questions->cat_question)[i]->question, shown[i]) << "question " << i + 1;
  auto terms = ask<Types::TermsData>([&](auto cb) { app->GetTerms(cb); });
  ASSERT_TRUE(terms);
  EXPECT_EQ(terms->s, 400);
  EXPECT_EQ(terms->terms, service_->catalog().terms.terms);
  EXPECT_EQ(terms->terms_en, service_->catalog().terms.terms_en);
  EXPECT_EQ(terms->terms_fr, service_->catalog().terms.terms_fr);
  auto privacy = ask<Types::PrivacyData>([&](auto cb) { app->GetPrivacyPolicy(cb); });
  ASSERT_TRUE(privacy);
  EXPECT_EQ(privacy->s, 400);
  EXPECT_EQ(privacy->privacy_fr, service_->catalog().privacy.privacy_fr);
  EXPECT_FALSE(VumCache::GetString("SecurityQuestion", "").empty());

  server_->stop();
  auto cachedTerms = ask<Types::TermsData>([&](auto cb) { app->GetTerms(cb); });
  ASSERT_TRUE(cachedTerms);
  EXPECT_EQ(cachedTerms->terms_en, terms->terms_en);
  auto cachedQuestions = ask<Types::SecurityCuestionData>([&](auto cb) { app->GetSecurityQuestions(cb); });
  ASSERT_TRUE(cachedQuestions && cachedQuestions->cat_question);
  EXPECT_EQ(cachedQuestions->cat_question->size(), questions->cat_question->size());
  auto cachedPrivacy = ask<Types::PrivacyData>([&](auto cb) { app->GetPrivacyPolicy(cb); });
  ASSERT_TRUE(cachedPrivacy);
  EXPECT_EQ(cachedPrivacy->privacy, privacy->privacy);
}

// The sessions report as the sessions cache sends it and as a game calls it, then the trophies
// and the game load that the stored sessions decide.
TEST_P(ClientOperations, ReportedSessionsGiveTrophiesAndTheNewestSave) {
  ASSERT_EQ(verdict(registration("max", "pw", "pw")).s, 300);
  ASSERT_EQ(verdict(login("max", "pw")).s, 200);
  const std::string id = currentPlayerId();
  auto session = [&](const std::string& start, const std::string& end, std::optional<std::string> save) {
    Types::GameSessionData s;
    s.player_id = id;
    s.game_id = 7;
    s.game_info = std::vector<std::string>{"level 1"};
    s.game_data = std::move(save);
    s.date_start = start;
    s.date_end = end;
    s.user_agent = "Android OS 13";
    return s;
  };
  // 25 + 10 minutes played: three trophies; the later session carries the newer save.
  VumSaveCache::SaveGameSession(session("2026-08-01 09:00:00", "2026-08-01 09:25:00", "{\"level\":1}"));
  VumSaveCache::SaveGameSession(session("2026-08-02 10:00:00", "2026-08-02 10:10:00", "{\"level\":2}"));
  VumSaveCache::FlushCache();
  ASSERT_TRUE(runUntil([] {
    return !VumSaveCache::isFlushing() &&
           VumSaveCache::sessionsCache().game_sessions.value_or(std::vector<Types::GameSessionData>{}).empty();
  }));
  EXPECT_TRUE(VumSaveCache::sessionsCache().game_sessions.value_or(std::vector<Types::GameSessionData>{}).empty())
      << "a confirmed report empties the cache";
  std::vector<vum::server::SessionRow> stored;
  storage_->transact([&](vum::server::StorageTransaction& tx) { stored = tx.sessionsOf(std::stoll(id)); });
  EXPECT_EQ(stored.size(), 2u);

  // The game's own report: the reply the cache acts on, for a new, a repeated and a bad batch,
  // and none for a batch with a session of another player (refused: the player's credential does
  // not prove it).
  struct Case {
    const char* what;
    std::string text;
    int s, processed, noprocessed, trophies;
    bool answered = true;
  };
  const std::string third = engine::json::write(session("2026-08-03 08:00:00", "2026-08-03 08:05:00", std::nullopt));
  const Case cases[] = {
      {"a new session", batch({third}), 1000, 1, 0, 4},
      {"the same again", batch({third}), 1000, 1, 0, 4},
      {"a session of another player", batch({sessionJson("999999", "2026-08-03 08:00:00", "2026-08-03 08:05:00")}), 0,
       0, 0, 0, false},
      {"not a batch", "[1,2", 1001, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto calls = std::make_shared<int>(0);
    auto reply = std::make_shared<std::optional<Types::ReportSessionsResultData>>();
    auto size = std::make_shared<int>(-1);
    auto handle = app->ReportSessions(
        c.text, VumApp::ReportSessionsResultDelegate([=](std::optional<Types::ReportSessionsResultData> r, int n) {
          ++*calls;
          *reply = std::move(r);
          *size = n;
        }),
        42);
    ASSERT_TRUE(runUntil([&] { return *calls > 0; }));
    EXPECT_EQ(*calls, 1);
    EXPECT_EQ(*size, 42);
    if (!c.answered) {
      EXPECT_FALSE(*reply);
      continue;
    }
    ASSERT_TRUE(*reply);
    EXPECT_EQ((*reply)->s, c.s);
    if (c.s != 1000) continue;
    EXPECT_EQ((*reply)->m, Keys::SESSIONS_REPORTED);
    EXPECT_EQ((*reply)->processed, c.processed);
    EXPECT_EQ((*reply)->noprocessed, c.noprocessed);
    if (c.processed) {
      EXPECT_EQ((*reply)->trophies, c.trophies);
    }
  }
  storage_->transact([&](vum::server::StorageTransaction& tx) { stored = tx.sessionsOf(std::stoll(id)); });
  EXPECT_EQ(stored.size(), 3u) << "a repeated report is stored once";

  // Trophies: 40 minutes in all, shown by the trophies panel.
  app->getTrophies();
  ASSERT_TRUE(runUntil([&] { return trophies->object().activeSelf(); }));
  EXPECT_EQ(trophies->trophiesToShow, 4);
  EXPECT_EQ(trophies->trophiesAmount->text, "4");

  // Game load: the server's save is newer than no local save, and than an older local one; a
  // newer local one wins.
  VumApp::internetAvailable = true;
  auto load = [&] { return ask<std::string>([](auto cb) { VumApp::LoadGameData(cb); }); };
  EXPECT_EQ(load(), "{\"level\":2}");
  VumSaveCache::SaveGameData(Types::GameData("{\"level\":0}", "2026-08-02 09:00:00"));
  EXPECT_EQ(load(), "{\"level\":2}");
  ASSERT_TRUE(VumSaveCache::gameSaveData());
  EXPECT_EQ(VumSaveCache::gameSaveData()->date_end, "2026-08-02 10:10:00") << "the server's save is kept";
  VumSaveCache::SaveGameData(Types::GameData("{\"level\":9}", "2026-08-05 09:00:00"));
  EXPECT_EQ(load(), "{\"level\":9}");
}

// The sessions cache holds up to its bound of text measured in UTF-16 code units, and a flush
// sends all of it in one form. Caches of a child who played offline for a while must be taken by
// a server with its default settings: many ordinary sessions, and a save of accented text (one
// code unit of it takes six bytes once form-encoded). The widest report fits the default bound:
// every unit of the cache at most 9 bytes once form-encoded (3 UTF-8 bytes as "%XX" each).
// The credential of each account reply is kept in a file of the user's alone and in the active
// session, never logged; it goes with the reports, and without it (a stale or lost one) the
// sessions stay in the cache until the next log-in brings a new one.
TEST_P(ClientOperations, TheCredentialStaysPrivateAndCarriesTheReports) {
  ASSERT_EQ(verdict(registration("ida", "pw", "pw")).s, 300);
  ASSERT_EQ(verdict(login("ida", "pw")).s, 200);
  const std::string id = currentPlayerId();
  const auto file = clientData_ / ("credential_" + id + ".txt");
  auto credential = engine::storage::readFile(file);
  ASSERT_TRUE(credential);
  EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  std::optional<std::int64_t> owner;
  storage_->transact([&](vum::server::StorageTransaction& tx) {
    owner = tx.credentialOwner(vum::server::PlayerCredential::hashOf(*credential), now_);
  });
  EXPECT_EQ(owner, std::stoll(id)) << "the log-in's own";
  auto shared = QertoSerialization::FromJson<Types::LoggedUserData>(*VumAppPluginBridge::GetLoggedUserInfo());
  ASSERT_TRUE(shared);
  EXPECT_EQ(shared->credential, credential);

  auto cached = [] {
    return VumSaveCache::sessionsCache().game_sessions.value_or(std::vector<Types::GameSessionData>{}).size();
  };
  auto flush = [&] {
    VumSaveCache::FlushCache();
    EXPECT_TRUE(runUntil([] { return !VumSaveCache::isFlushing(); }));
  };
  Types::GameSessionData session;
  session.player_id = id;
  session.game_id = 7;
  session.date_start = "2026-08-04 09:00:00";
  session.date_end = "2026-08-04 09:30:00";
  VumSaveCache::SaveGameSession(session);
  flush();
  EXPECT_EQ(cached(), 0u);

  std::filesystem::remove(file);
  session.date_start = "2026-08-05 09:00:00";
  session.date_end = "2026-08-05 09:30:00";
  VumSaveCache::SaveGameSession(session);
  flush();
  EXPECT_EQ(cached(), 1u) << "refused without the credential: kept";
  ASSERT_EQ(verdict(login("ida", "pw")).s, 200);
  flush();
  EXPECT_EQ(cached(), 0u);
  std::vector<vum::server::SessionRow> stored;
  storage_->transact([&](vum::server::StorageTransaction& tx) { stored = tx.sessionsOf(std::stoll(id)); });
  EXPECT_EQ(stored.size(), 2u);

  auto latest = engine::storage::readFile(file);
  ASSERT_TRUE(latest);
  EXPECT_NE(latest, credential);
  for (const auto& line : log_->lines()) {
    EXPECT_EQ(line.text.find(*credential), std::string::npos) << line.text;
    EXPECT_EQ(line.text.find(*latest), std::string::npos) << line.text;
  }
}

TEST_P(ClientOperations, SessionsCachesWithinTheirBoundAreReportedInOneRequest) {
  const std::size_t widestReport =
      std::string_view("game_sessions=").size() + 9 * static_cast<std::size_t>(VumSaveCache::CACHE_SIZE_LIMIT / 2);
  EXPECT_GE(vum::server::ServerConfig{}.maxBodyBytes, widestReport);
  config_.maxBodyBytes = vum::server::ServerConfig{}.maxBodyBytes;
  restartServer();
  useServer();
  ASSERT_EQ(verdict(registration("zoe", "pw", "pw")).s, 300);
  ASSERT_EQ(verdict(login("zoe", "pw")).s, 200);
  const std::string id = currentPlayerId();
  std::string accented = "{\"name\":\"";
  for (int i = 0; i < 400'000; ++i) accented += "\xc3\xb1";  // "ñ"
  accented += "\"}";
  struct Case {
    const char* what;
    int sessions;
    std::string save;
  };
  const Case cases[] = {{"sixty sessions of play", 60, "{\"level\":3}"}, {"a large accented save", 1, accented}};
  std::size_t stored = 0;
  int day = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string date = "2026-08-0" + std::to_string(++day);
    for (int i = 0; i < c.sessions; ++i) {
      Types::GameSessionData s;
      s.player_id = id;
      s.game_id = 7;
      s.game_info = std::vector<std::string>{"level 3", "stars 2"};
      s.game_data = c.save;
      s.date_start = date + " 10:" + (i < 10 ? "0" : "") + std::to_string(i) + ":00";
      s.date_end = date + " 11:00:00";
      s.user_agent = "Android OS 13";
      VumSaveCache::SaveGameSession(s);
    }
    ASSERT_LT(VumSaveCache::sessionsCacheSize(), VumSaveCache::CACHE_SIZE_LIMIT) << "within the bound";
    VumSaveCache::FlushCache();
    ASSERT_TRUE(runUntil([] {
      return !VumSaveCache::isFlushing() &&
             VumSaveCache::sessionsCache().game_sessions.value_or(std::vector<Types::GameSessionData>{}).empty();
    })) << "the report was confirmed";
    stored += static_cast<std::size_t>(c.sessions);
    std::vector<vum::server::SessionRow> rows;
    storage_->transact([&](vum::server::StorageTransaction& tx) { rows = tx.sessionsOf(std::stoll(id)); });
    EXPECT_EQ(rows.size(), stored);
  }
  VumApp::internetAvailable = true;
  VumSaveCache::ClearCache();
  auto loaded = ask<std::string>([](auto cb) { VumApp::LoadGameData(cb); });
  EXPECT_TRUE(loaded && *loaded == accented) << "the server keeps the whole save";
}

// A player without sessions: no trophies, so the platform comes up at once; no save on the server.
TEST_P(ClientOperations, APlayerWithoutSessionsHasNoTrophiesAndNoServerSave) {
  ASSERT_EQ(verdict(registration("new", "pw", "pw")).s, 300);
  ASSERT_EQ(verdict(login("new", "pw")).s, 200);
  VumApp::internetAvailable = true;
  app->getTrophies();
  ASSERT_TRUE(runUntil([] { return VumApp::isInitialized(); }));
  EXPECT_FALSE(trophies->object().activeSelf());
  auto save = ask<std::string>([](auto cb) { VumApp::LoadGameData(cb); });
  EXPECT_FALSE(save) << "no save text";
}

// The version check per operating system: "No hay version nueva" while the installed version is
// current; a newer one brings the prompt with this system's store link.
TEST_P(ClientOperations, VersionCheckAnswersPerSystem) {
  const std::pair<const char*, const char*> latest[] = {{"android", "https://play.example/vum"},
                                                        {"ios", "https://apps.example/vum"},
                                                        {"windows", "https://ms.example/vum"}};
  storage_->transact([&](vum::server::StorageTransaction& tx) {
    for (auto [so, link] : latest) tx.setLatestVersion({7, so, "3.10", link});
  });
  struct Case {
    PlatformKind platform;
    const char* installed;
    const char* link;  // none when the installed version is current
  };
  const Case cases[] = {
      {PlatformKind::Android, "3.10", nullptr},
      {PlatformKind::Android, "3.10.1", nullptr},
      {PlatformKind::Android, "3.9", "https://play.example/vum"},
      {PlatformKind::IPhone, "3.2", "https://apps.example/vum"},
      {PlatformKind::WindowsPlayer, "2", "https://ms.example/vum"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(VumApp::OperativeSystem()) + " " + c.installed);
    Device::setPlatform(c.platform);
    Device::setBuildVersion(c.installed);
    auto reply = ask<Types::GameVersionUpdateData>([&](auto cb) {
      app->GameVersionUpdate(Qerto::Framework::Delegates::SimpleDelegate<Types::GameVersionUpdateData>(
          [cb](Types::GameVersionUpdateData d) { cb(std::move(d)); }));
    });
    ASSERT_TRUE(reply);
    if (!c.link) {
      EXPECT_EQ(reply->m, Keys::NO_NEW_VERSION);
      EXPECT_FALSE(reply->version && !reply->version->empty());
      continue;
    }
    ASSERT_TRUE(reply->version && !reply->version->empty() && reply->version->front());
    ui->versionUpdatePanel->link.clear();
    app->DownloadVersionDelegate(*reply);
    EXPECT_EQ(ui->versionUpdatePanel->link, c.link);
    EXPECT_TRUE(runUntil([&] { return ui->versionUpdatePanel->object().activeSelf(); })) << "the prompt shows";
  }
}

// Online recommendations fill the slots with the other apps of this system (the running game
// left out) and fetch their pictures from the server's site, as the catalog was seeded; app
// information comes by id.
TEST_P(ClientOperations, RecommendationsFillTheSlotsAndAppInformationComesById) {
  app->gameID = 3;
  app->GetGameRecommendationsOnline();
  ASSERT_TRUE(runUntil([&] { return online->available; }));
  ASSERT_TRUE(runUntil([&] {
    for (const auto& slot : online->game)
      if (!slot.image->texture) return false;
    return true;
  }));
  const auto& expected = service_->catalog().recommendations.at("android");
  std::vector<std::string> titles, links;
  for (const auto& r : expected)
    if (r.id != "3") {
      titles.push_back(r.title.value_or(""));
      links.push_back(r.link_descarga.value_or(""));
    }
  ASSERT_GE(titles.size(), online->game.size());
  for (std::size_t i = 0; i < online->game.size(); ++i) {
    EXPECT_EQ(online->game[i].name->text, titles[i]) << i;
    EXPECT_EQ(online->downloadLink[i], links[i]) << i;
    EXPECT_EQ(online->game[i].image->texture->width, vum::server::DEFAULT_PICTURE_SIZE);
  }
  EXPECT_FALSE(log_->contains("Error deserializing data"));

  auto info = ask<Types::AppData>([&](auto cb) { app->GetAppInfo(2, cb); });
  ASSERT_TRUE(info);
  EXPECT_EQ(info->id, "2");
  EXPECT_EQ(info->title, service_->catalog().apps.front().title);
  EXPECT_EQ(info->googleplay, service_->catalog().apps.front().googleplay);
  EXPECT_FALSE(ask<Types::AppData>([&](auto cb) { app->GetAppInfo(99, cb); })) << "an unknown app gives no record";
}

INSTANTIATE_TEST_SUITE_P(Storage, ClientOperations, testing::Values(Backend::Sqlite, Backend::Postgres), backendName);

}  // namespace
}  // namespace server_tests
