// The catalog operations of VumApp: security questions, terms of use and privacy policy. The last
// readable reply of each is kept in the content cache, so the account panels work offline.
#include <string>
#include <utility>

#include "engine/core/Log.h"
#include "framework/QertoSerialization.h"
#include "platform/VumApp.h"
#include "platform/VumCache.h"
#include "platform/VumEndpoints.h"
#include "platform/VumRequestFlow.h"

namespace Qerto::Framework::Managers {

namespace {

struct Catalog {
  const char* cacheKey;
  const char* label;  // as the log lines name the catalog
  bool logsFailure;   // the terms request notes every failed request
};

constexpr Catalog QUESTIONS{"SecurityQuestion", "Security questions", false};
constexpr Catalog TERMS{"Terms", "Terms", true};
constexpr Catalog PRIVACY{"PrivacyPolicy", "Privacy Policy", false};

void debugInfo(const std::string& line) {
  if (VumApp::isDebugOn()) engine::Log::info(line);
}

// Offline: the cached reply, or an empty record when nothing (readable) is cached.
template <class R>
R cachedRecord(const Catalog& catalog) {
  const std::string cached = VumCache::GetString(catalog.cacheKey, "");
  if (!cached.empty()) {
    try {
      if (auto record = QertoSerialization::FromJson<R>(cached)) {
        debugInfo(std::string("Using cached version for ") + catalog.label + ".");
        return *record;
      }
    } catch (const engine::json::ReadError& e) {
      engine::Log::error(std::string("The cached ") + catalog.label + " cannot be read: " + e.what());
    }
  }
  debugInfo(std::string("Using a clear version for ") + catalog.label + ".");
  return R{};
}

// Online: the reply as the server sent it, kept in the cache once it has been read. An empty or
// unreadable reply gives no record and leaves the cached copy as it was.
template <class R>
std::optional<R> serverRecord(const Catalog& catalog, VumRequestFlow::Reply<R> reply) {
  if (reply.readError) {
    engine::Log::error(std::string("Wrong string coming from the server for ") + catalog.label + ": " +
                       *reply.readError);
    return std::nullopt;
  }
  if (!reply.record) {
    engine::Log::warning(std::string("Empty reply for ") + catalog.label + "; the cached copy is kept");
    return std::nullopt;
  }
  debugInfo(std::string(catalog.label) + " updated from server.");
  VumCache::SetString(catalog.cacheKey, reply.text);
  return std::move(reply.record);
}

template <class R>
engine::Task catalogTask(VumEndpoints::Request request, Catalog catalog,
                         Qerto::Framework::Delegates::SimpleDelegate<std::optional<R>> callback) {
  return VumRequestFlow::Run<R>(std::move(request), VumRequestFlow::FAILED_IS_NONE,
                                [catalog, callback = std::move(callback)](VumRequestFlow::Reply<R> reply) {
                                  std::optional<R> result;
                                  if (reply.failed) {
                                    if (catalog.logsFailure) engine::Log::info("Entra en error != null");
                                    result = cachedRecord<R>(catalog);
                                  } else {
                                    result = serverRecord<R>(catalog, std::move(reply));
                                  }
                                  if (callback) callback(result);
                                });
}

}  // namespace

void VumApp::GetSecurityQuestions(SecurityQuestionsDelegate securityQuestionDelegate) {
  startTask(catalogTask<SecurityCuestionData>(VumEndpoints::GetSecurityQuestions(), QUESTIONS,
                                              std::move(securityQuestionDelegate)));
}

void VumApp::GetTerms(TermsDelegate termsDelegate) {
  startTask(catalogTask<TermsData>(VumEndpoints::GetTerms(), TERMS, std::move(termsDelegate)));
}

void VumApp::GetPrivacyPolicy(PrivacyPolicyDelegate privacyPolicyDelegate) {
  startTask(catalogTask<PrivacyData>(VumEndpoints::GetPrivacyPolicy(), PRIVACY, std::move(privacyPolicyDelegate)));
}

}  // namespace Qerto::Framework::Managers
