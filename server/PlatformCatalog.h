#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/VumAppTypes.h"

namespace vum::server {

// The read-only data the server hands out, from the JSON files of the data folder's "catalog"
// folder (written by the admin command "seed"):
//   questions.json        list of QuestionData: the security questions, in catalog order
//   terms.json            {"terms", "terms_en", "terms_fr"}
//   privacy.json          {"privacy", "privacy_en", "privacy_fr"}
//   recovery.json         {"decoys": [[text ...] per question], "three_answer_lists": [[AnswerData ...] x 3]}
//   recommendations.json  {"android": [RecommendationsOnline ...], "ios": [...], "windows": [...]}
//   apps.json             list of AppData
// Picture addresses of recommendations and apps ("imagename", "icon", "mobile_icon") may begin
// with "{site}", completed in each reply with the address of the server's own site, which serves
// the data folder's "images" folder (see SitePictures.h).
// A missing file leaves its catalog empty; an unreadable one stops the start with its name.
struct PlatformCatalog {
  using Types = Qerto::Framework::Managers::VumAppTypes;

  std::vector<Types::QuestionData> questions;
  Types::TermsData terms;
  Types::PrivacyData privacy;
  std::vector<std::vector<std::string>> decoys;  // per question position
  std::vector<std::vector<Types::AnswerData>> threeAnswerLists;
  std::map<std::string, std::vector<Types::RecommendationsOnline>> recommendations;  // by "so"
  std::vector<Types::AppData> apps;

  // The recovery of one question offers at most this many questions (n1 to n4).
  static constexpr std::size_t RECOVERY_QUESTIONS = 4;

  static PlatformCatalog load(const std::filesystem::path& folder);
  // Writes the default catalog files into the folder, replacing those that are there, and the
  // pictures they name into `pictures` (the data folder's "images").
  static void writeDefaults(const std::filesystem::path& folder, const std::filesystem::path& pictures);
};

}  // namespace vum::server
