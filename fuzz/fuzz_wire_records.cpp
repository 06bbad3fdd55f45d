// Every wire record read from arbitrary text: a read either gives a record, none (empty text) or a
// ReadError; nothing else escapes, and what was read writes and reads back to the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/json/Json.h"
#include "platform/VumAppTypes.h"

namespace {

using R = Qerto::Framework::Managers::VumAppTypes;

template <class T>
void readRecord(std::string_view text) {
  std::optional<T> record;
  try {
    record = engine::json::read<T>(text);
  } catch (const engine::json::ReadError&) {
    return;
  }
  if (!record) return;
  std::string once = engine::json::write(*record);
  std::optional<T> again = engine::json::read<T>(once);
  if (!again || engine::json::write(*again) != once) std::abort();
}

template <class... T>
void readAll(std::string_view text) {
  (readRecord<T>(text), ...);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  readAll<R::PlayerData, R::GameData, R::GameSessionData, R::LoggedUserData, R::UserLoginData, R::UserRegistrationData,
          R::TermsData, R::PrivacyData, R::QuestionData, R::AnswerData, R::SecurityCuestionData,
          R::RecoverProcessBeginData, R::RecoverProcessEndData, R::PasswordResetData, R::AppData,
          R::GameRecommendationsData, R::VersionData, R::GameVersionUpdateData, R::RecommendationsOnline,
          R::RecommendationsOnlineData, R::TrophiesData, R::ReportSessionsData, R::ReportSessionsResultData>(text);
  return 0;
}
