/*
 * Turns a folder of JSON files into one in-memory catalog, and can fill such a folder with a
 * default set that the same code reads back. Loading passes each file through a reader that tells
 * a missing file from a broken one, then through a converter that builds typed records and puts
 * the file's name into errors. Writing goes the other way: it fills the same record types,
 * converts them to JSON and saves them, so the field names of both directions come from one
 * definition. Nothing is shared between calls except the files themselves.
 */
#include "server/PlatformCatalog.h"

#include <stdexcept>

#include "engine/json/Json.h"
#include "server/SitePictures.h"
#include "server/TextFiles.h"

namespace vum::server {

namespace {

using Value = engine::json::Value;
using Types = PlatformCatalog::Types;

// An empty result means the file does not exist, which callers treat as nothing to load. Malformed
// JSON throws instead, so a damaged file is never taken for an absent one.
std::optional<Value> readJson(const std::filesystem::path& file) {
  if (!std::filesystem::exists(file)) return std::nullopt;
  try {
    return Value::parse(readTextFile(file));
  } catch (const nlohmann::json::exception& e) {
    // The parser's message gives a position but not the file, so the name is added here.
    throw std::runtime_error("unreadable catalog file " + file.string() + ": " + e.what());
  }
}

// Converts a JSON array element by element, keeping its order. The first bad element throws, so a
// caller never gets a partial list; an empty array gives an empty vector.
template <class T>
std::vector<T> recordsOf(const Value& list, const std::filesystem::path& file) {
  // Checked before the loop because the JSON library also iterates over an object's values, and
  // would take a single record for a list of its fields.
  if (!list.is_array()) throw std::runtime_error("catalog file " + file.string() + ": a list was expected");
  std::vector<T> out;
  for (const auto& item : list) {
    try {
      out.push_back(engine::json::fromValue<T>(item));
    } catch (const engine::json::ReadError& e) {
      throw std::runtime_error("catalog file " + file.string() + ": " + e.what());
    }
  }
  return out;
}

// Indents by two spaces; accented letters are written as UTF-8, not as escapes.
void write(const std::filesystem::path& file, const Value& v) { writeTextFile(file, v.dump(2) + "\n"); }

}  // namespace

// Any failure throws and discards what was filled so far, so the caller gets a complete catalog or
// none.
PlatformCatalog PlatformCatalog::load(const std::filesystem::path& folder) {
  PlatformCatalog c;
  if (auto j = readJson(folder / "questions.json"))
    c.questions = recordsOf<Types::QuestionData>(*j, folder / "questions.json");
  try {
    if (auto j = readJson(folder / "terms.json")) c.terms = engine::json::fromValue<Types::TermsData>(*j);
    if (auto j = readJson(folder / "privacy.json")) c.privacy = engine::json::fromValue<Types::PrivacyData>(*j);
  } catch (const engine::json::ReadError& e) {
    throw std::runtime_error(std::string("catalog terms or privacy: ") + e.what());
  }
  if (auto j = readJson(folder / "recovery.json")) {
    auto file = folder / "recovery.json";
    // Catches wrong shapes met by the library's own accessors. Errors from recordsOf are of
    // another type and pass through, already carrying the file's name.
    try {
      if (j->contains("decoys")) c.decoys = j->at("decoys").get<std::vector<std::vector<std::string>>>();
      if (j->contains("three_answer_lists"))
        for (const auto& list : j->at("three_answer_lists"))
          c.threeAnswerLists.push_back(recordsOf<Types::AnswerData>(list, file));
    } catch (const nlohmann::json::exception& e) {
      throw std::runtime_error("catalog file " + file.string() + ": " + e.what());
    }
    // No lists at all is accepted, as when the key is absent; otherwise there must be exactly
    // three, so two or four stop the load.
    if (!c.threeAnswerLists.empty() && c.threeAnswerLists.size() != 3)
      throw std::runtime_error("catalog file " + file.string() + ": three answer lists are needed");
  }
  if (auto j = readJson(folder / "recommendations.json")) {
    if (!j->is_object()) throw std::runtime_error("recommendations.json: an object by system was expected");
    // An explicit iterator is used because the key, the system's name, is needed beside the value.
    for (auto it = j->begin(); it != j->end(); ++it)
      c.recommendations[it.key()] =
          recordsOf<Types::RecommendationsOnline>(it.value(), folder / "recommendations.json");
  }
  if (auto j = readJson(folder / "apps.json")) c.apps = recordsOf<Types::AppData>(*j, folder / "apps.json");
  return c;
}

void PlatformCatalog::writeDefaults(const std::filesystem::path& folder, const std::filesystem::path& pictures) {
  std::filesystem::create_directories(folder);
  std::filesystem::create_directories(pictures);
  const char* questions[] = {"What is your mom's name?", "What is your dad's name?", "How would you name your pet?",
                             "What's the name of your school?"};
  Value qs = Value::array();
  for (int i = 0; i < 4; ++i) {
    Types::QuestionData q;
    q.id = std::to_string(i + 1);
    q.question = questions[i];
    q.status = "1";
    qs.push_back(engine::json::toValue(q));
  }
  write(folder / "questions.json", qs);

  Types::TermsData terms;
  terms.terms = "Términos de uso: esta aplicación es para niños y se usa con un adulto.";
  terms.terms_en = "Terms of use: this app is for children and is used together with an adult.";
  terms.terms_fr = "Conditions d'utilisation : cette application est pour les enfants, avec un adulte.";
  Value t = engine::json::toValue(terms);
  // Leaves only the text keys in the file; erasing a key that is not there does nothing.
  t.erase("s");
  t.erase("m");
  write(folder / "terms.json", t);

  Types::PrivacyData privacy;
  privacy.privacy = "Aviso de privacidad: guardamos solo el nombre de usuario, la edad y el tiempo de juego.";
  privacy.privacy_en = "Privacy notice: we keep only the user name, the age and the play time.";
  privacy.privacy_fr = "Avis de confidentialité : nous gardons seulement le nom, l'âge et le temps de jeu.";
  Value p = engine::json::toValue(privacy);
  p.erase("s");
  p.erase("m");
  write(folder / "privacy.json", p);

  Value recovery;
  // One list per default question, in the same order as the questions above: the third holds pet
  // names for the third question. Reorder both together.
  recovery["decoys"] =
      Value::array({Value::array({"Ana", "María", "Lucía", "Sofía", "Carmen"}),
                    Value::array({"Juan", "Pedro", "Luis", "Carlos", "Jorge"}),
                    Value::array({"Firulais", "Manchas", "Bolita", "Pelusa", "Rocky"}),
                    Value::array({"Benito Juárez", "Miguel Hidalgo", "Sor Juana", "Montessori", "Nezahualcóyotl"})});
  const char* lists[3][4] = {
      {"Red", "Blue", "Green", "Yellow"}, {"Dog", "Cat", "Horse", "Fish"}, {"Apple", "Banana", "Mango", "Grape"}};
  Value three = Value::array();
  for (int l = 0; l < 3; ++l) {
    Value list = Value::array();
    for (int i = 0; i < 4; ++i) {
      Types::AnswerData a;
      // The hundreds give the list and the rest the position, so ids never repeat across lists: l
      // = 1, i = 2 gives "203", Horse.
      a.id = std::to_string((l + 1) * 100 + i + 1);
      a.answer = lists[l][i];
      a.status = "1";
      list.push_back(engine::json::toValue(a));
    }
    three.push_back(list);
  }
  recovery["three_answer_lists"] = three;
  write(folder / "recovery.json", recovery);

  Value recommendations;
  struct App {
    const char* id;
    const char* title;
  } apps[] = {{"2", "Vum Colores"}, {"3", "Vum Números"}, {"4", "Vum Animales"}, {"5", "Vum Letras"}};
  // One picture per app, for its recommendation and its icon, on the server's own site.
  auto picture = [](const App& app) { return std::string(SITE_PLACEHOLDER) + "/images/" + app.id + ".png"; };
  // The file name must match the address built by picture(): app "2" is saved as 2.png and
  // addressed as /images/2.png.
  for (std::size_t i = 0; i < std::size(apps); ++i)
    writeDefaultPicture(pictures / (std::string(apps[i].id) + ".png"), static_cast<int>(i));
  // Each system gets the same four apps; only the download link differs, ending in /android/3 or
  // /ios/3 for app "3".
  for (const char* so : {"android", "ios", "windows"}) {
    Value list = Value::array();
    for (const auto& app : apps) {
      Types::RecommendationsOnline r;
      r.id = app.id;
      r.title = app.title;
      r.icon = picture(app);
      r.mobile_icon = r.icon;
      r.imagename = picture(app);
      r.link_descarga = std::string("https://127.0.0.1/download/") + so + "/" + app.id;
      list.push_back(engine::json::toValue(r));
    }
    recommendations[so] = list;
  }
  write(folder / "recommendations.json", recommendations);

  Value appList = Value::array();
  for (const auto& app : apps) {
    Types::AppData a;
    a.id = app.id;
    a.slug = std::string("app-") + app.id;
    a.title = app.title;
    a.brief = std::string("Juego educativo ") + app.title;
    a.imagename = picture(app);
    a.appstore = std::string("https://127.0.0.1/store/ios/") + app.id;
    a.googleplay = std::string("https://127.0.0.1/store/android/") + app.id;
    a.windows_store = std::string("https://127.0.0.1/store/windows/") + app.id;
    a.apk = "";
    a.icon = picture(app);
    a.ios_version = "1.0";
    a.android_version = "1.0";
    a.windows_version = "1.0";
    appList.push_back(engine::json::toValue(a));
  }
  write(folder / "apps.json", appList);
}

}  // namespace vum::server
