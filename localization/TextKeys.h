/*
 * Names the sheet titles and keys of the language files as compile-time text, so that a mistyped
 * constant fails to compile instead of missing its text at run time. Each constant holds the exact
 * text that is searched for, and the groups follow the sheets: alerts in the panels' sheets,
 * Labels in GENERAL and Parents in PARENTS. REQUIRED pairs the keys with their sheets, so a new
 * key needs both a constant and a row there. The look-ups of QertoLanguage take std::string, so a
 * view must be converted explicitly before the call.
 */
#pragma once

#include <array>
#include <string_view>

namespace Qerto::Framework::Localization {

// The sheets of the shipped language files and the keys the app looks up in them. The server's
// message keys are in ServerMessageKeys.h.
namespace TextKeys {

// Sheet titles, in load order; the first is the default sheet of the fixed labels.
inline constexpr std::string_view GENERAL = "GENERAL";
// REQUIRED asks two keys of this sheet, LOGING_IN_POPUP_MESSAGE and ERROR_NO_INTERNET; the fixed
// labels of logging in are in GENERAL.
inline constexpr std::string_view LOGIN_PANEL = "LOGIN_PANEL";
// Six keys are required here, all of them errors; the labels of the form itself, from
// REGISTER_TITLE on, are in GENERAL.
inline constexpr std::string_view REGISTER_PANEL = "REGISTER_PANEL";
// Holds alerts only: the recovery labels, RECOVER_TITLE to SAVE_PASSWORD, are required in GENERAL.
inline constexpr std::string_view PASSWORD_RESET_PANEL = "PASSWORD_RESET_PANEL";
// Requires the same two keys as LOGIN_PANEL, but as entries of its own, so the two panels can word
// them differently.
inline constexpr std::string_view DELETE_USER_PANEL = "DELETE_USER_PANEL";
// The parent gate and the parents' corner.
inline constexpr std::string_view PARENTS = "PARENTS";
// The size is deduced from the list, so a new title needs no count. The settings record has its
// own list, sheetTitles, whose first title is the default sheet; GENERAL has to be first there
// too, or look-ups without a sheet would miss the fixed labels.
inline constexpr std::array SHEETS = {GENERAL,           LOGIN_PANEL, REGISTER_PANEL, PASSWORD_RESET_PANEL,
                                      DELETE_USER_PANEL, PARENTS};

// Alerts of the panels, each in the panel's own sheet.
inline constexpr std::string_view LOGING_IN_POPUP_MESSAGE = "LOGING_IN_POPUP_MESSAGE";
// One key in four sheets: the log-in, deletion, registration and reset panels each need their own
// entry, and changing the text in one sheet leaves the other three as they were.
inline constexpr std::string_view ERROR_NO_INTERNET = "ERROR_NO_INTERNET";
// From here to ERROR_NO_MATCHING_PASSWORDS the keys are required in REGISTER_PANEL only.
inline constexpr std::string_view ERROR_SAME_NAME_PASSWORD = "ERROR_SAME_NAME_PASSWORD";
// The three age errors are separate keys with a row each, so a language file has to supply all
// three.
inline constexpr std::string_view ERROR_VALID_INT_AGE = "ERROR_VALID_INT_AGE";
inline constexpr std::string_view ERROR_LENGTH_AGE = "ERROR_LENGTH_AGE";
inline constexpr std::string_view ERROR_RANGE_AGE = "ERROR_RANGE_AGE";
// The registration panel's own warning when the two passwords differ (the server's key, too).
inline constexpr std::string_view ERROR_NO_MATCHING_PASSWORDS = "ERROR_NO_MATCHING_PASSWORDS";
// This key and the next three are required in PASSWORD_RESET_PANEL only.
inline constexpr std::string_view POPUP_MESSAGE_FIND_USER = "POPUP_MESSAGE_FIND_USER";
inline constexpr std::string_view POPUP_MESSAGE_VERIFYING = "POPUP_MESSAGE_VERIFYING";
inline constexpr std::string_view POPUP_MESSAGE_SENDING_NEW_PASSWORD = "POPUP_MESSAGE_SENDING_NEW_PASSWORD";
inline constexpr std::string_view ERROR_806 = "ERROR_806";

// Fixed labels of the platform panels, in the default sheet.
namespace Labels {
// log-in and active session
inline constexpr std::string_view LOGIN_TITLE = "LOGIN_TITLE";
inline constexpr std::string_view USER_NAME = "USER_NAME";
// The registration panel reads this label to tell the language of its built-in lists, so its
// texts are exactly "Contraseña", "Mot de passe" and "Senha" in those languages.
inline constexpr std::string_view PASSWORD = "PASSWORD";
inline constexpr std::string_view LOGIN_BUTTON = "LOGIN_BUTTON";
inline constexpr std::string_view FORGOT_PASSWORD = "FORGOT_PASSWORD";
inline constexpr std::string_view CREATE_ACCOUNT = "CREATE_ACCOUNT";
inline constexpr std::string_view DELETE_ACCOUNT = "DELETE_ACCOUNT";
inline constexpr std::string_view PLAY_WITHOUT_ACCOUNT = "PLAY_WITHOUT_ACCOUNT";
inline constexpr std::string_view ACTIVE_SESSION_QUESTION = "ACTIVE_SESSION_QUESTION";
inline constexpr std::string_view YES = "YES";
inline constexpr std::string_view NO = "NO";
// deletion
inline constexpr std::string_view DELETE_ACCOUNT_TITLE = "DELETE_ACCOUNT_TITLE";
// The deletion group has its own title, question and button keys; DELETE_ACCOUNT above is a
// further entry, in the log-in group, and is not reused here.
inline constexpr std::string_view DELETE_ACCOUNT_CONFIRM = "DELETE_ACCOUNT_CONFIRM";
inline constexpr std::string_view DELETE_BUTTON = "DELETE_BUTTON";
inline constexpr std::string_view CANCEL = "CANCEL";
// registration
inline constexpr std::string_view REGISTER_TITLE = "REGISTER_TITLE";
// Not the same entry as CONFIRM_NEW_PASSWORD in the recovery group: a new wording has to be made
// in both.
inline constexpr std::string_view CONFIRM_PASSWORD = "CONFIRM_PASSWORD";
inline constexpr std::string_view SECURITY_QUESTION = "SECURITY_QUESTION";
inline constexpr std::string_view SECURITY_ANSWER = "SECURITY_ANSWER";
inline constexpr std::string_view GENDER = "GENDER";
inline constexpr std::string_view AGE = "AGE";
inline constexpr std::string_view ACCEPT_PRIVACY = "ACCEPT_PRIVACY";
inline constexpr std::string_view READ_TERMS = "READ_TERMS";
inline constexpr std::string_view REGISTER_BUTTON = "REGISTER_BUTTON";
// recovery
inline constexpr std::string_view RECOVER_TITLE = "RECOVER_TITLE";
inline constexpr std::string_view RECOVER_HINT = "RECOVER_HINT";
inline constexpr std::string_view FIND_USER_BUTTON = "FIND_USER_BUTTON";
inline constexpr std::string_view CHOOSE_QUESTION = "CHOOSE_QUESTION";
inline constexpr std::string_view CHOOSE_ANSWER = "CHOOSE_ANSWER";
// Differs from CHOOSE_ANSWER by one letter, yet both are required keys with their own rows; mixing
// them up still compiles and simply shows the other text.
inline constexpr std::string_view CHOOSE_ANSWERS = "CHOOSE_ANSWERS";
inline constexpr std::string_view CONTINUE = "CONTINUE";
// A key apart from PASSWORD, so its wording is not tied to the exact texts that PASSWORD has to
// keep.
inline constexpr std::string_view NEW_PASSWORD = "NEW_PASSWORD";
inline constexpr std::string_view CONFIRM_NEW_PASSWORD = "CONFIRM_NEW_PASSWORD";
inline constexpr std::string_view SAVE_PASSWORD = "SAVE_PASSWORD";
// terms and privacy
inline constexpr std::string_view TERMS_TITLE = "TERMS_TITLE";
inline constexpr std::string_view PRIVACY_TITLE = "PRIVACY_TITLE";
inline constexpr std::string_view OPEN_FULL_TERMS = "OPEN_FULL_TERMS";
inline constexpr std::string_view OPEN_FULL_PRIVACY = "OPEN_FULL_PRIVACY";
// A single key, where the title and the full-text label each come in one version for the terms and
// one for privacy.
inline constexpr std::string_view OPEN_IN_BROWSER = "OPEN_IN_BROWSER";
// trophies
inline constexpr std::string_view TROPHIES_TITLE = "TROPHIES_TITLE";
inline constexpr std::string_view TROPHIES_TEXT = "TROPHIES_TEXT";
// recommendations
inline constexpr std::string_view RECOMMENDATIONS_TITLE = "RECOMMENDATIONS_TITLE";
inline constexpr std::string_view RECOMMENDATIONS_GET = "RECOMMENDATIONS_GET";
inline constexpr std::string_view NO_APPS_INSTALLED = "NO_APPS_INSTALLED";
// update prompt
inline constexpr std::string_view UPDATE_TITLE = "UPDATE_TITLE";
inline constexpr std::string_view UPDATE_TEXT = "UPDATE_TEXT";
inline constexpr std::string_view UPDATE_BUTTON = "UPDATE_BUTTON";
inline constexpr std::string_view UPDATE_READY = "UPDATE_READY";
// shared
inline constexpr std::string_view CLOSE = "CLOSE";
inline constexpr std::string_view BACK = "BACK";
inline constexpr std::string_view LOADING = "LOADING";
}  // namespace Labels

// Labels of the parent gate and the parents' corner, in their own sheet.
namespace Parents {
// A look-up of these keys must name the PARENTS sheet: Get with the key alone searches the default
// sheet, where REQUIRED does not ask for them.
inline constexpr std::string_view GATE_TITLE = "GATE_TITLE";
inline constexpr std::string_view GATE_WRONG = "GATE_WRONG";
inline constexpr std::string_view GATE_OK = "GATE_OK";
inline constexpr std::string_view CORNER_TITLE = "CORNER_TITLE";
inline constexpr std::string_view CORNER_VOLUME = "CORNER_VOLUME";
inline constexpr std::string_view CORNER_MUTE = "CORNER_MUTE";
inline constexpr std::string_view CORNER_LANGUAGE = "CORNER_LANGUAGE";
inline constexpr std::string_view CORNER_DEVICE_LANGUAGE = "CORNER_DEVICE_LANGUAGE";
// This and CORNER_DELETE are entries of the PARENTS sheet, independent of LOGIN_BUTTON and
// DELETE_ACCOUNT in GENERAL.
inline constexpr std::string_view CORNER_LOGIN = "CORNER_LOGIN";
inline constexpr std::string_view CORNER_DELETE = "CORNER_DELETE";
}  // namespace Parents

// Identifies one text, which a key alone cannot do: LOGIN_PANEL with ERROR_NO_INTERNET and
// REGISTER_PANEL with ERROR_NO_INTERNET are two entries. The views own nothing; here they point at
// string literals, which live as long as the program, while text built at run time would have to
// outlive the pair. The rows of REQUIRED spell out this type because the array deduces its element
// type and size from them.
struct SheetKey {
  // Stays first: the rows are filled by position and both fields have the same type, so swapped
  // values would compile without a word.
  std::string_view sheet;
  // Unique only within its sheet.
  std::string_view key;
};

// Every key the app's code and layouts look up, with its sheet (server message keys aside).
inline constexpr std::array REQUIRED = {
    SheetKey{LOGIN_PANEL, LOGING_IN_POPUP_MESSAGE},
    SheetKey{LOGIN_PANEL, ERROR_NO_INTERNET},
    SheetKey{DELETE_USER_PANEL, LOGING_IN_POPUP_MESSAGE},
    SheetKey{DELETE_USER_PANEL, ERROR_NO_INTERNET},
    SheetKey{REGISTER_PANEL, ERROR_SAME_NAME_PASSWORD},
    SheetKey{REGISTER_PANEL, ERROR_VALID_INT_AGE},
    SheetKey{REGISTER_PANEL, ERROR_LENGTH_AGE},
    SheetKey{REGISTER_PANEL, ERROR_RANGE_AGE},
    SheetKey{REGISTER_PANEL, ERROR_NO_MATCHING_PASSWORDS},
    SheetKey{REGISTER_PANEL, ERROR_NO_INTERNET},
    SheetKey{PASSWORD_RESET_PANEL, POPUP_MESSAGE_FIND_USER},
    SheetKey{PASSWORD_RESET_PANEL, POPUP_MESSAGE_VERIFYING},
    SheetKey{PASSWORD_RESET_PANEL, POPUP_MESSAGE_SENDING_NEW_PASSWORD},
    SheetKey{PASSWORD_RESET_PANEL, ERROR_806},
    SheetKey{PASSWORD_RESET_PANEL, ERROR_NO_INTERNET},
    SheetKey{GENERAL, Labels::LOGIN_TITLE},
    SheetKey{GENERAL, Labels::USER_NAME},
    SheetKey{GENERAL, Labels::PASSWORD},
    SheetKey{GENERAL, Labels::LOGIN_BUTTON},
    SheetKey{GENERAL, Labels::FORGOT_PASSWORD},
    SheetKey{GENERAL, Labels::CREATE_ACCOUNT},
    SheetKey{GENERAL, Labels::DELETE_ACCOUNT},
    SheetKey{GENERAL, Labels::PLAY_WITHOUT_ACCOUNT},
    SheetKey{GENERAL, Labels::ACTIVE_SESSION_QUESTION},
    SheetKey{GENERAL, Labels::YES},
    SheetKey{GENERAL, Labels::NO},
    SheetKey{GENERAL, Labels::DELETE_ACCOUNT_TITLE},
    SheetKey{GENERAL, Labels::DELETE_ACCOUNT_CONFIRM},
    SheetKey{GENERAL, Labels::DELETE_BUTTON},
    SheetKey{GENERAL, Labels::CANCEL},
    SheetKey{GENERAL, Labels::REGISTER_TITLE},
    SheetKey{GENERAL, Labels::CONFIRM_PASSWORD},
    SheetKey{GENERAL, Labels::SECURITY_QUESTION},
    SheetKey{GENERAL, Labels::SECURITY_ANSWER},
    SheetKey{GENERAL, Labels::GENDER},
    SheetKey{GENERAL, Labels::AGE},
    SheetKey{GENERAL, Labels::ACCEPT_PRIVACY},
    SheetKey{GENERAL, Labels::READ_TERMS},
    SheetKey{GENERAL, Labels::REGISTER_BUTTON},
    SheetKey{GENERAL, Labels::RECOVER_TITLE},
    SheetKey{GENERAL, Labels::RECOVER_HINT},
    SheetKey{GENERAL, Labels::FIND_USER_BUTTON},
    SheetKey{GENERAL, Labels::CHOOSE_QUESTION},
    SheetKey{GENERAL, Labels::CHOOSE_ANSWER},
    SheetKey{GENERAL, Labels::CHOOSE_ANSWERS},
    SheetKey{GENERAL, Labels::CONTINUE},
    SheetKey{GENERAL, Labels::NEW_PASSWORD},
    SheetKey{GENERAL, Labels::CONFIRM_NEW_PASSWORD},
    SheetKey{GENERAL, Labels::SAVE_PASSWORD},
    SheetKey{GENERAL, Labels::TERMS_TITLE},
    SheetKey{GENERAL, Labels::PRIVACY_TITLE},
    SheetKey{GENERAL, Labels::OPEN_FULL_TERMS},
    SheetKey{GENERAL, Labels::OPEN_FULL_PRIVACY},
    SheetKey{GENERAL, Labels::OPEN_IN_BROWSER},
    SheetKey{GENERAL, Labels::TROPHIES_TITLE},
    SheetKey{GENERAL, Labels::TROPHIES_TEXT},
    SheetKey{GENERAL, Labels::RECOMMENDATIONS_TITLE},
    SheetKey{GENERAL, Labels::RECOMMENDATIONS_GET},
    SheetKey{GENERAL, Labels::NO_APPS_INSTALLED},
    SheetKey{GENERAL, Labels::UPDATE_TITLE},
    SheetKey{GENERAL, Labels::UPDATE_TEXT},
    SheetKey{GENERAL, Labels::UPDATE_BUTTON},
    SheetKey{GENERAL, Labels::UPDATE_READY},
    SheetKey{GENERAL, Labels::CLOSE},
    SheetKey{GENERAL, Labels::BACK},
    SheetKey{GENERAL, Labels::LOADING},
    SheetKey{PARENTS, Parents::GATE_TITLE},
    SheetKey{PARENTS, Parents::GATE_WRONG},
    SheetKey{PARENTS, Parents::GATE_OK},
    SheetKey{PARENTS, Parents::CORNER_TITLE},
    SheetKey{PARENTS, Parents::CORNER_VOLUME},
    SheetKey{PARENTS, Parents::CORNER_MUTE},
    SheetKey{PARENTS, Parents::CORNER_LANGUAGE},
    SheetKey{PARENTS, Parents::CORNER_DEVICE_LANGUAGE},
    SheetKey{PARENTS, Parents::CORNER_LOGIN},
    SheetKey{PARENTS, Parents::CORNER_DELETE},
};

}  // namespace TextKeys
}  // namespace Qerto::Framework::Localization
