/*
 * Converts between language codes and their code texts by means of two parallel tables, one of
 * texts and one of values, both in the order of the enumeration. Going from value to text is a
 * plain index into the first table; going from text to value uses a hash map built from both
 * tables on the first lookup. The tables are constant and the map is not changed once built, so
 * the functions share no state that a caller could alter. A new code has to go into the
 * enumeration, both tables and the count at the same position.
 */
#include "localization/LanguageCode.h"

#include <unordered_map>

namespace Qerto::Framework::Localization {
namespace {

// clang-format off
constexpr std::array<std::string_view, LANGUAGE_CODE_COUNT> kNames = {
  "N", "AA", "AB", "AF", "AM", "AR", "AR_SA", "AR_EG", "AR_DZ", "AR_YE",
  "AR_JO", "AR_KW", "AR_BH", "AR_IQ", "AR_MA", "AR_LY", "AR_OM", "AR_SY", "AR_LB", "AR_AE",
  "AR_QA", "AS", "AY", "AZ", "BA", "BE", "BG", "BH", "BI", "BN",
  "BO", "BR", "CA", "CO", "CS", "CY", "DA", "DE", "DE_AT", "DE_LI",
  "DE_CH", "DE_LU", "DZ", "EL", "EN", "EN_US", "EN_AU", "EN_NZ", "EN_ZA", "EN_CB",
  "EN_TT", "EN_GB", "EN_CA", "EN_IE", "EN_JM", "EN_BZ", "EO", "ES", "ES_MX", "ES_CR",
  "ES_DO", "ES_CO", "ES_AR", "ES_CL", "ES_PY", "ES_SV", "ES_NI", "ES_GT", "ES_PA", "ES_VE",
  "ES_PE", "ES_EC", "ES_UY", "ES_BO", "ES_HN", "ES_PR", "ET", "EU", "FA", "FI",
  "FJ", "FO", "FR", "FR_BE", "FR_CH", "FR_CA", "FR_LU", "FY", "GA", "GD",
  "GL", "GN", "GU", "HA", "HI", "HE", "HR", "HU", "HY", "IA",
  "ID", "IE", "IK", "IN", "IS", "IT", "IT_CH", "IU", "IW", "JA",
  "JI", "JW", "KA", "KK", "KL", "KM", "KN", "KO", "KS", "KU",
  "KY", "LA", "LN", "LO", "LT", "LV", "MG", "MI", "MK", "ML",
  "MN", "MO", "MR", "MS", "MT", "MY", "NA", "NE", "NL", "NL_BE",
  "NO", "OC", "OM", "OR", "PA", "PL", "PS", "PT", "PT_BR", "QU",
  "RM", "RN", "RO", "RO_MO", "RU", "RU_MO", "RW", "SA", "SD", "SG",
  "SH", "SI", "SK", "SL", "SM", "SN", "SO", "SQ", "SR", "SS",
  "ST", "SU", "SV", "SV_FI", "SW", "TA", "TE", "TG", "TH", "TI",
  "TK", "TL", "TN", "TO", "TR", "TS", "TT", "TW", "UG", "UK",
  "UR", "UZ", "VI", "VO", "WO", "XH", "YI", "YO", "ZA", "ZH",
  "ZH_TW", "ZH_HK", "ZH_CN", "ZH_SG", "ZU",
};

// Entry i must be the value i and belong to the text kNames[i]; for example, EN is 44 and stands
// at index 44 in both tables. The compiler only rejects too many entries: with one too few, the
// last element would silently become zero, which is N, and an entry out of place would pair a text
// with the wrong value.
constexpr std::array<LanguageCode, LANGUAGE_CODE_COUNT> kValues = {
  LanguageCode::N, LanguageCode::AA, LanguageCode::AB, LanguageCode::AF, LanguageCode::AM, LanguageCode::AR,
  LanguageCode::AR_SA, LanguageCode::AR_EG, LanguageCode::AR_DZ, LanguageCode::AR_YE, LanguageCode::AR_JO, LanguageCode::AR_KW,
  LanguageCode::AR_BH, LanguageCode::AR_IQ, LanguageCode::AR_MA, LanguageCode::AR_LY, LanguageCode::AR_OM, LanguageCode::AR_SY,
  LanguageCode::AR_LB, LanguageCode::AR_AE, LanguageCode::AR_QA, LanguageCode::AS, LanguageCode::AY, LanguageCode::AZ,
  LanguageCode::BA, LanguageCode::BE, LanguageCode::BG, LanguageCode::BH, LanguageCode::BI, LanguageCode::BN,
  LanguageCode::BO, LanguageCode::BR, LanguageCode::CA, LanguageCode::CO, LanguageCode::CS, LanguageCode::CY,
  LanguageCode::DA, LanguageCode::DE, LanguageCode::DE_AT, LanguageCode::DE_LI, LanguageCode::DE_CH, LanguageCode::DE_LU,
  LanguageCode::DZ, LanguageCode::EL, LanguageCode::EN, LanguageCode::EN_US, LanguageCode::EN_AU, LanguageCode::EN_NZ,
  LanguageCode::EN_ZA, LanguageCode::EN_CB, LanguageCode::EN_TT, LanguageCode::EN_GB, LanguageCode::EN_CA, LanguageCode::EN_IE,
  LanguageCode::EN_JM, LanguageCode::EN_BZ, LanguageCode::EO, LanguageCode::ES, LanguageCode::ES_MX, LanguageCode::ES_CR,
  LanguageCode::ES_DO, LanguageCode::ES_CO, LanguageCode::ES_AR, LanguageCode::ES_CL, LanguageCode::ES_PY, LanguageCode::ES_SV,
  LanguageCode::ES_NI, LanguageCode::ES_GT, LanguageCode::ES_PA, LanguageCode::ES_VE, LanguageCode::ES_PE, LanguageCode::ES_EC,
  LanguageCode::ES_UY, LanguageCode::ES_BO, LanguageCode::ES_HN, LanguageCode::ES_PR, LanguageCode::ET, LanguageCode::EU,
  LanguageCode::FA, LanguageCode::FI, LanguageCode::FJ, LanguageCode::FO, LanguageCode::FR, LanguageCode::FR_BE,
  LanguageCode::FR_CH, LanguageCode::FR_CA, LanguageCode::FR_LU, LanguageCode::FY, LanguageCode::GA, LanguageCode::GD,
  LanguageCode::GL, LanguageCode::GN, LanguageCode::GU, LanguageCode::HA, LanguageCode::HI, LanguageCode::HE,
  LanguageCode::HR, LanguageCode::HU, LanguageCode::HY, LanguageCode::IA, LanguageCode::ID, LanguageCode::IE,
  LanguageCode::IK, LanguageCode::IN, LanguageCode::IS, LanguageCode::IT, LanguageCode::IT_CH, LanguageCode::IU,
  LanguageCode::IW, LanguageCode::JA, LanguageCode::JI, LanguageCode::JW, LanguageCode::KA, LanguageCode::KK,
  LanguageCode::KL, LanguageCode::KM, LanguageCode::KN, LanguageCode::KO, LanguageCode::KS, LanguageCode::KU,
  LanguageCode::KY, LanguageCode::LA, LanguageCode::LN, LanguageCode::LO, LanguageCode::LT, LanguageCode::LV,
  LanguageCode::MG, LanguageCode::MI, LanguageCode::MK, LanguageCode::ML, LanguageCode::MN, LanguageCode::MO,
  LanguageCode::MR, LanguageCode::MS, LanguageCode::MT, LanguageCode::MY, LanguageCode::NA, LanguageCode::NE,
  LanguageCode::NL, LanguageCode::NL_BE, LanguageCode::NO, LanguageCode::OC, LanguageCode::OM, LanguageCode::OR,
  LanguageCode::PA, LanguageCode::PL, LanguageCode::PS, LanguageCode::PT, LanguageCode::PT_BR, LanguageCode::QU,
  LanguageCode::RM, LanguageCode::RN, LanguageCode::RO, LanguageCode::RO_MO, LanguageCode::RU, LanguageCode::RU_MO,
  LanguageCode::RW, LanguageCode::SA, LanguageCode::SD, LanguageCode::SG, LanguageCode::SH, LanguageCode::SI,
  LanguageCode::SK, LanguageCode::SL, LanguageCode::SM, LanguageCode::SN, LanguageCode::SO, LanguageCode::SQ,
  LanguageCode::SR, LanguageCode::SS, LanguageCode::ST, LanguageCode::SU, LanguageCode::SV, LanguageCode::SV_FI,
  LanguageCode::SW, LanguageCode::TA, LanguageCode::TE, LanguageCode::TG, LanguageCode::TH, LanguageCode::TI,
  LanguageCode::TK, LanguageCode::TL, LanguageCode::TN, LanguageCode::TO, LanguageCode::TR, LanguageCode::TS,
  LanguageCode::TT, LanguageCode::TW, LanguageCode::UG, LanguageCode::UK, LanguageCode::UR, LanguageCode::UZ,
  LanguageCode::VI, LanguageCode::VO, LanguageCode::WO, LanguageCode::XH, LanguageCode::YI, LanguageCode::YO,
  LanguageCode::ZA, LanguageCode::ZH, LanguageCode::ZH_TW, LanguageCode::ZH_HK, LanguageCode::ZH_CN, LanguageCode::ZH_SG,
  LanguageCode::ZU,
};
// clang-format on

}  // namespace

// The value itself is the index, which works because the enumeration starts at 0 and has no gaps:
// EN_GB is 51 and kNames[51] is "EN_GB". The view points to a string literal, so it stays valid
// for the whole program.
std::string_view LanguageCodeName(LanguageCode code) {
  // The cast to an unsigned type turns a negative value into a huge one, so the single comparison
  // below catches values on both sides of the range.
  auto i = static_cast<std::size_t>(code);
  return i < kNames.size() ? kNames[i] : std::string_view{};
}

// The comparison is exact and case-sensitive: "EN_GB" is found, "en_gb" and "EN-GB" are not. The
// text "N" gives the value N, which a caller must keep apart from the empty result for an unknown
// text.
std::optional<LanguageCode> LanguageCodeFromName(std::string_view name) {
  // Built once, on the first call, and then shared by later calls; the language guarantees that
  // this initialization is done by one thread only. The keys are views of the literals in kNames,
  // so the map holds no dangling text.
  static const std::unordered_map<std::string_view, LanguageCode> byName = [] {
    std::unordered_map<std::string_view, LanguageCode> m;
    // emplace keeps the first entry if a text occurs twice, so a repeated name would leave the
    // later value unreachable from its text.
    for (std::size_t i = 0; i < kNames.size(); ++i) m.emplace(kNames[i], kValues[i]);
    return m;
  }();
  auto it = byName.find(name);
  if (it == byName.end()) return std::nullopt;
  return it->second;
}

// Hands out the table itself, not a copy, so the reference can be kept. Loops over it also meet N
// and have to cope with it.
const std::array<LanguageCode, LANGUAGE_CODE_COUNT>& AllLanguageCodes() { return kValues; }

}  // namespace Qerto::Framework::Localization
