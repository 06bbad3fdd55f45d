/*
 * Loads packaged atlases, pictures and sounds by name and keeps them in one process-wide cache, so
 * a second request for a name returns the same shared object. A getter looks in the cache, reads
 * and checks the resource, and stores it as its last step, so a failed load leaves no entry behind
 * and is tried again next time. The catalog check goes through these getters, which means that it
 * also fills the cache for the scenes that follow. The cache has no lock, so calls have to come
 * from one thread at a time.
 */
#include "app/AssetLibrary.h"

#include <sstream>
#include <vector>

#include "app/AssetCatalog.h"
#include "engine/core/StaticState.h"
#include "engine/storage/Storage.h"

namespace app {

namespace {

// The keys are the bare names passed to the getters, without folder or ending. One name may stand
// in all three maps without a clash.
struct Cache {
  std::map<std::string, engine::AtlasPtr> atlases;
  std::map<std::string, engine::TexturePtr> textures;
  std::map<std::string, engine::SoundClipPtr> clips;
};

// A local static is built at the first call, so the cache exists even when another file's static
// initialiser asks for it.
Cache& cache() {
  static Cache c;
  return c;
}

// The variable is there for its initialiser, which registers the reset while the program's statics
// are set up; the value itself carries nothing.
const bool assetsRegistered = [] {
  engine::StaticState::registerReset([] { AssetLibrary::clear(); });
  return true;
}();

std::string where(const std::string& path) {
  return "missing asset: " + path + " (looked under " + engine::storage::Resources::root().string() + ")";
}

// Width and height from a PNG's header chunk.
bool pngSize(const std::vector<unsigned char>& bytes, int& w, int& h) {
  static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a};
  // The 24 bytes are the 8 of the signature, 4 of chunk length, 4 of chunk type, and 4 each for
  // width and height. A shorter file is refused before be() could index past its end.
  if (bytes.size() < 24 || !std::equal(signature, signature + 8, bytes.begin())) return false;
  // PNG stores numbers with the highest byte first: 00 00 01 40 gives 1 * 256 + 64 = 320. A first
  // byte of 0x80 or more gives a negative number, which the check for sizes above zero refuses.
  auto be = [&](size_t at) {
    return static_cast<int>((bytes[at] << 24) | (bytes[at + 1] << 16) | (bytes[at + 2] << 8) | bytes[at + 3]);
  };
  w = be(16);
  h = be(20);
  return w > 0 && h > 0;
}

}  // namespace

engine::AtlasPtr AssetLibrary::atlas(const std::string& name) {
  auto& all = cache().atlases;
  if (auto it = all.find(name); it != all.end()) return it->second;
  const std::string tablePath = "Atlases/" + name + ".txt";
  auto text = engine::storage::Resources::loadText("Atlases/" + name + ".txt");
  if (!text) throw MissingAsset(where(tablePath));
  // The picture is tested for presence only; the atlas size comes from the table's size line, not
  // from the PNG.
  if (!engine::storage::Resources::exists("Atlases/" + name + ".png"))
    throw MissingAsset(where("Atlases/" + name + ".png"));
  std::istringstream in(*text);
  std::string line;
  int width = 0, height = 0;
  std::vector<std::pair<std::string, engine::AtlasSprite>> sprites;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    if (line[0] == '#') {
      std::istringstream header(line.substr(1));
      std::string word;
      // Other lines that start with # are skipped as remarks. A size that does not parse leaves a
      // zero, which the check after the loop reports.
      if (header >> word && word == "size") header >> width >> height;
      continue;
    }
    // The name may hold spaces: the last four words are the numbers.
    std::istringstream row(line);
    std::vector<std::string> words;
    for (std::string w; row >> w;) words.push_back(w);
    // One word of name and four numbers are the least a row can have. "Big Drum 0 128 64 32" has
    // six words: the name is "Big Drum", x 0, y 128, width 64, height 32.
    if (words.size() < 5) throw MissingAsset("unreadable sprite table " + tablePath + ": \"" + line + "\"");
    engine::AtlasSprite s;
    try {
      s.x = std::stoi(words[words.size() - 4]);
      s.y = std::stoi(words[words.size() - 3]);
      s.width = std::stoi(words[words.size() - 2]);
      s.height = std::stoi(words[words.size() - 1]);
    } catch (const std::exception&) {
      // std::stoi throws for a word without a number and for one beyond int; both end here, with
      // the whole row in the message.
      throw MissingAsset("unreadable sprite table " + tablePath + ": \"" + line + "\"");
    }
    std::string spriteName = words[0];
    // Written as i + 4 < size rather than with a subtraction, since sizes are unsigned. The words
    // are joined by one space, however many the table had.
    for (size_t i = 1; i + 4 < words.size(); ++i) spriteName += " " + words[i];
    // Rows are collected first because the atlas needs its size when it is built, and the size
    // line may stand anywhere in the table.
    sprites.emplace_back(spriteName, s);
  }
  if (width <= 0 || height <= 0) throw MissingAsset("sprite table " + tablePath + " has no \"# size W H\" line");
  auto atlas = std::make_shared<engine::Atlas>(name, width, height);
  // addSprite takes the size before the position, the reverse of the table's order.
  for (auto& [n, s] : sprites) atlas->addSprite(n, s.width, s.height, s.x, s.y);
  atlas->setTexture(
      std::make_shared<engine::Texture>(engine::Texture{name, width, height, "Atlases/" + name + ".png"}));
  all[name] = atlas;
  return atlas;
}

engine::TexturePtr AssetLibrary::texture(const std::string& name) {
  auto& all = cache().textures;
  if (auto it = all.find(name); it != all.end()) return it->second;
  const std::string path = "Textures/" + name;
  auto bytes = engine::storage::Resources::loadBytes(path);
  if (!bytes) throw MissingAsset(where(path + ".png"));
  int w = 0, h = 0;
  if (!pngSize(*bytes, w, h)) throw MissingAsset("unreadable picture " + path + ".png (not a PNG)");
  auto t = std::make_shared<engine::Texture>(engine::Texture{name, w, h, path});
  all[name] = t;
  return t;
}

engine::SoundClipPtr AssetLibrary::clip(const std::string& name) {
  auto& all = cache().clips;
  if (auto it = all.find(name); it != all.end()) return it->second;
  const std::string path = "Sounds/" + name;
  // Asking first keeps an absent sound apart from one that is there but cannot be decoded, so each
  // gets its own message.
  if (!engine::storage::Resources::exists(path)) throw MissingAsset(where(path + ".wav"));
  auto c = engine::SoundClip::loadResource(path);
  if (!c) throw MissingAsset("unreadable sound " + path + ".wav");
  all[name] = c;
  return c;
}

void AssetLibrary::verifyCatalog() {
  using namespace assets;
  for (const char* a : {"Figures", "Shapes", "Controls"}) atlas(a);
  for (const auto& f : kFigures) {
    // Five cells per figure, for Drum: Drum_rec and Drum_0 to Drum_3.
    std::vector<std::string> sprites{figureRecordingSprite(f.name)};
    for (int i = 0; i < kFigureFrames; ++i) sprites.push_back(figureSprite(f.name, i));
    for (const auto& s : sprites)
      if (!atlas("Figures")->sprite(s)) throw MissingAsset("missing asset: sprite " + s + " in Atlases/Figures.txt");
    for (const char* kind : {"normal", "orchestral", "sample"}) clip(figureSound(f.name, kind));
  }
  for (const auto& s : kShapes)
    for (const auto& form : kForms) {
      // One name serves both the sprite and the clip: Circle with "_a" needs a sprite Circle_a and
      // a sound Circle_a. Eight shapes in five forms make 40 of each.
      std::string n = std::string(s.name) + std::string(form.suffix);
      if (!atlas("Shapes")->sprite(n)) throw MissingAsset("missing asset: sprite " + n + " in Atlases/Shapes.txt");
      clip(n);
    }
  for (const auto& c : kControls)
    if (!atlas("Controls")->sprite(std::string(c.name)))
      throw MissingAsset("missing asset: sprite " + std::string(c.name) + " in Atlases/Controls.txt");
  for (const auto& t : kTextures) texture(std::string(t.name));
  for (const auto& s : kUiSprites)
    if (!engine::storage::Resources::exists("Sprites/" + std::string(s.name)))
      throw MissingAsset(where("Sprites/" + std::string(s.name) + ".png"));
  for (auto s : kUiSounds) clip(std::string(s));
}

// Drops the cache's own references; an asset that a scene still holds lives on, and the next
// request for its name loads a new object.
void AssetLibrary::clear() {
  cache().atlases.clear();
  cache().textures.clear();
  cache().clips.clear();
}

}  // namespace app
