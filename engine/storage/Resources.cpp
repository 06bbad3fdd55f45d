/*
 * Turns an extensionless resource path into a packaged file and reads it. The work sits in locate:
 * insideRoot vets the text, root() gives the folder, the exact name is tried, then an index of the
 * folder's files by stem. loadText, loadBytes and exists all go through it. The configured root
 * and the indexes are shared static state, which resets registered with StaticState clear.
 */
#include <algorithm>
#include <map>
#include <system_error>

#include "engine/core/StaticState.h"
#include "engine/storage/Storage.h"

#ifndef VUM_SOURCE_RESOURCES
#define VUM_SOURCE_RESOURCES ""
#endif

namespace engine::storage {
namespace {

// An empty path means that no root was set, so clearing it and choosing the default are the same
// thing.
std::filesystem::path& configuredRoot() {
  static std::filesystem::path folder;
  return folder;
}

// The constant exists to run the lambda during static initialisation; its value carries no
// information.
const bool resourcesResetRegistered = [] {
  StaticState::registerReset([] { configuredRoot().clear(); });
  return true;
}();

std::filesystem::path executableFolder() {
  std::error_code ec;
  // On Linux this link points at the running program. When it can't be read, the empty result
  // makes defaultRoot go straight to its fallback.
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : exe.parent_path();
}

std::filesystem::path defaultRoot() {
  std::error_code ec;
  auto exeFolder = executableFolder();
  if (!exeFolder.empty() && std::filesystem::is_directory(exeFolder / "resources", ec)) return exeFolder / "resources";
  return std::filesystem::path(VUM_SOURCE_RESOURCES);
}

// The relative path inside the root, or none when the path would leave it.
std::optional<std::filesystem::path> insideRoot(std::string_view text) {
  std::filesystem::path p(text);
  // Joining an absolute path to the root would replace the root altogether, so such paths are
  // refused before locate joins them.
  if (text.empty() || p.is_absolute() || p.has_root_name()) return std::nullopt;
  // Any ".." is refused, even in "a/../b", which would stay inside the root.
  for (auto& part : p)
    if (part == "..") return std::nullopt;
  // A path that ends in a slash names a folder and leaves no stem to look up.
  if (!p.has_filename()) return std::nullopt;
  return p;
}

// The files of one folder by stem (the smallest name first), read again when the folder changes.
// Packaged folders are looked up many times (a language table checks 205 codes), and a scan per
// look-up would dominate.
struct FolderIndex {
  // The folder's own write time when it was scanned. It moves when entries are added, removed or
  // renamed, which is all the index depends on; editing a file's content needs no new scan.
  std::filesystem::file_time_type stamp;
  std::map<std::string, std::filesystem::path> byStem;
};

std::map<std::string, FolderIndex>& indexes() {
  static std::map<std::string, FolderIndex> m;
  return m;
}

const bool indexResetRegistered = [] {
  StaticState::registerReset([] { indexes().clear(); });
  return true;
}();

const FolderIndex* folderIndex(const std::filesystem::path& folder) {
  std::error_code ec;
  // Taken before the scan, so that a change made during the scan leaves an older stamp behind and
  // the next look-up scans again.
  auto stamp = std::filesystem::last_write_time(folder, ec);
  if (ec) return nullptr;
  auto& all = indexes();
  auto it = all.find(folder.string());
  if (it != all.end() && it->second.stamp == stamp) return &it->second;
  FolderIndex index{stamp, {}};
  for (auto dir = std::filesystem::directory_iterator(folder, ec); !ec && dir != std::filesystem::directory_iterator();
       dir.increment(ec)) {
    const auto& p = dir->path();
    // Files without an extension are left out, because the exact match in locate already finds
    // them.
    if (!p.has_extension() || !dir->is_regular_file(ec)) continue;
    auto [slot, added] = index.byStem.emplace(p.stem().string(), p);
    // Directory order is unspecified, so the smaller path wins whatever comes first: with
    // "logo.png" and "logo.jpg", the stem "logo" gives "logo.jpg".
    if (!added && p < slot->second) slot->second = p;
  }
  // Overwrites an outdated index in place. The pointer stays good until the indexes are cleared,
  // but a later rescan changes what it points to.
  return &(all[folder.string()] = std::move(index));
}

}  // namespace

std::filesystem::path Resources::root() {
  (void)resourcesResetRegistered;
  // The default is worked out on each call and not stored.
  return configuredRoot().empty() ? defaultRoot() : configuredRoot();
}

void Resources::setRoot(std::filesystem::path folder) { configuredRoot() = std::move(folder); }

void Resources::useDefaultRoot() { configuredRoot().clear(); }

std::optional<std::filesystem::path> Resources::locate(std::string_view pathWithoutExtension) {
  auto relative = insideRoot(pathWithoutExtension);
  if (!relative) return std::nullopt;
  std::filesystem::path exact = root() / *relative;
  std::error_code ec;
  if (std::filesystem::is_regular_file(exact, ec)) return exact;

  (void)indexResetRegistered;
  const FolderIndex* index = folderIndex(exact.parent_path());
  if (!index) return std::nullopt;
  // The whole last part is the key, not its stem: "icon.v2" finds "icon.v2.png", whose stem is
  // "icon.v2".
  auto found = index->byStem.find(exact.filename().string());
  if (found == index->byStem.end()) return std::nullopt;
  return found->second;
}

std::optional<std::string> Resources::loadText(std::string_view pathWithoutExtension) {
  auto file = locate(pathWithoutExtension);
  // A file that is found but can't be read gives none, just like one that isn't there.
  return file ? readFile(*file) : std::nullopt;
}

std::optional<std::vector<unsigned char>> Resources::loadBytes(std::string_view pathWithoutExtension) {
  auto text = loadText(pathWithoutExtension);
  if (!text) return std::nullopt;
  return std::vector<unsigned char>(text->begin(), text->end());
}

// Only looks for the file without opening it, so loadText can still give none after this was true.
bool Resources::exists(std::string_view pathWithoutExtension) { return locate(pathWithoutExtension).has_value(); }

}  // namespace engine::storage
