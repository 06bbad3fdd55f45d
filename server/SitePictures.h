#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vum::server {

// The pictures of the recommendations and apps, served from the data folder's "images" folder on
// the plain HTTP site (the probe's listener) below "/images/". The catalog names them with the
// site's address left open, "{site}/images/2.png": the listener's port may be picked at start, so
// the address is completed for each reply with the site as the asking client reaches it.
inline constexpr std::string_view SITE_PLACEHOLDER = "{site}";

struct SitePicture {
  std::filesystem::path file;
  const char* contentType = "";
};

// The file a request below "/images/" names: a plain file name of letters, digits, '.', '_' and
// '-' (no folders, no "..", not hidden) ending in .png, .jpg or .jpeg, of a regular file in the
// folder. None for anything else.
std::optional<SitePicture> findSitePicture(const std::filesystem::path& folder, std::string_view name);

// The site's base address, "http://HOST:PORT", for a request that came with this Host header:
// its host with the site's port, or `fallbackHost` when the header has no usable host name.
std::string siteAddress(std::string_view hostHeader, const std::string& fallbackHost, int sitePort);

// The address with a leading placeholder replaced by the site; others unchanged.
std::string expandSite(const std::string& address, const std::string& site);

// Writes a small square PNG for the default catalog, the same bytes for the same index.
void writeDefaultPicture(const std::filesystem::path& file, int index);
inline constexpr int DEFAULT_PICTURE_SIZE = 64;

}  // namespace vum::server
